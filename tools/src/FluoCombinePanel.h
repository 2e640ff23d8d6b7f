// The Image page's "Fluorescence" section: up to four fluorescence pictures, each
// opened from the thumbnail strip into a pane of the frame's multi-image grid, tinted
// with the colour of their dye, shifted to register them, and added pixel by pixel
// into a new picture "combine" beside them, which joins the strip and is shown.
#pragma once

#include "app/ImagePanelRoles.h"

#include "engine/Fluorescence.h"

#include "skin/DyeChooser.h"
#include "skin/DyeControls.h"
#include "skin/PanelDialog.h"

#include "platform/WinCompat.h"

#include <QStringList>
#include <memory>
#include <vector>

class CImageEngine;
class CNumberEdit;
class CSkinButton;
class CSkinComboBox;
class CSkinSlider;
class IImagePaneRole;
class IShellFrame;

// The path unchanged and TRUE when no file has it; otherwise "%s_%d%s" of its base
// and extension with n = 1, 2, ... until no file has that name (TRUE), or the path
// unchanged and FALSE when its file name has no extension.
BOOL MakeUniqueFileName(QString& path);

class CFluoCombinePanel : public CPanelDialog, public IFluoCombineRole {
    Q_OBJECT
public:
    enum {
        IDD = 643,
        // The dye controls' ids: DyeControlId (skin/DyeControls.h).
        IDC_APPLY_COLOR = 1322,
        IDC_OPTIMIZE = 1334,
        IDC_OPTIMIZE_LABEL = 1335,
        IDC_POSITION_LABEL = 1442,
        IDC_COMBINE_ALL = 1444,
        IDC_START = 1462,
        IDC_CLOSE_ALL = 1463,
        IDC_SLOT_FIRST = 1464,  // 1464 .. 1467
        IDC_CLOSE_FIRST = 1468, // 1468 .. 1471
        IDC_OFFSET_X = 1556,
        IDC_OFFSET_Y = 1557,
        IDC_OFFSET_X_LABEL = 1558,
        IDC_OFFSET_Y_LABEL = 1559,
        IDC_APPLY_OFFSET = 1560,
        IDC_OFFSET_X_UP = 1567,
        IDC_OFFSET_X_DOWN = 1568,
        IDC_OFFSET_Y_UP = 1569,
        IDC_OFFSET_Y_DOWN = 1570,
    };
    static constexpr int kSlotCount = 4;
    static constexpr int kOffsetLimit = 50;
    // The library's default dye: its entry in the dye list, and the hue position
    // taken when the slider's names lack it.
    static constexpr int kDefaultDyeEntry = 78;
    static constexpr int kDefaultHuePosition = 40;

    struct SlotOffset {
        int dx = 0;
        int dy = 0;
    };
    struct Margins {
        int maxX = 0;
        int maxY = 0;
        int minX = 0;
        int minY = 0;
    };

    explicit CFluoCombinePanel(IShellFrame* frame, QWidget* parent = nullptr);
    ~CFluoCombinePanel() override;

    // IFluoCombineRole
    void UpdateControlStates() override;
    void FillImageList() override;

    void SyncSlotChecks();
    void ApplyDyeColor(int mode);
    void CloseSlot(int slot);

    // Handlers (callable from tests).
    void OnStart();
    LRESULT OnOpenIntoSlot(WPARAM wParam, LPARAM lParam);
    LRESULT OnSelectImage(WPARAM wParam, LPARAM lParam);
    LRESULT OnImageListChanged(WPARAM wParam, LPARAM lParam);
    void OnSlotCheck(int slot);
    void OnCloseSlot(int slot);
    void OnCloseAll();
    void OnLButtonDown(const QPoint& point);
    void OnDyeSelChange(int id);
    LRESULT OnSliderMoved(int id);
    void OnApplyColor();
    void OnOffsetXUp();
    void OnOffsetXDown();
    void OnOffsetYUp();
    void OnOffsetYDown();
    void OnApplyOffset();
    void OnCombineAll();
    LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    // State, read by tests.
    int CurrentSlot() const { return m_nCurSlot; }
    // The picture a pick named (its path); empty before any pick and after one past
    // the strip's end.
    QString ChosenPicture() const { return m_chosenPath; }
    BOOL IsStarted() const { return m_bStarted; }
    BOOL IsLoaded(int slot) const { return m_bLoaded[slot]; }
    BOOL IsColored(int slot) const { return m_bColored[slot]; }
    SlotOffset GetSlotOffset(int slot) const { return m_offsets[slot]; }
    Margins GetMargins() const { return m_margins; }
    const QStringList& PictureList() const { return m_pictures; }
    const DyeInfo& ColorRecord() const { return m_colors.front(); }
    COLORREF CurrentColor() const { return m_crCurrent; }
    CDyeChooser& Chooser() { return *m_chooser; }
    CSkinComboBox* DyeList() const { return m_list; }
    CSkinSlider* HueSlider() const { return m_hue; }
    CNumberEdit* OffsetEdit(int id) const { return id == IDC_OFFSET_X ? m_editX : m_editY; }
    QString ControlText(int id) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void OnInitDialog();
    // Dialog data exchange: TRUE reads the check boxes and offset fields into the
    // members, FALSE writes the members into them.
    void UpdateData(BOOL save);
    void EnableControl(int id, bool enable);
    // The pane of a slot, fetched afresh; null when the grid has no such pane.
    IImagePaneRole* PaneOf(int slot) const;
    BOOL OpenIntoSlot(int slot);
    void StepOffset(int& value, int step);
    void SelectDefaultDye();
    BOOL SlotSizesMatch() const;
    void RepaintPane(int slot);

    IShellFrame* m_frame;

    BYTE m_nCurSlot = 0;
    // Kept by path, not by the strip's position: pictures inserted before it later (a
    // Save As, a capture, a fusion) must not change which one Start opens.
    QString m_chosenPath;
    bool m_bPicked = false; // before any pick Start opens the strip's first picture
    BOOL m_bStarted = FALSE;
    BOOL m_bLoaded[kSlotCount] = {};
    BOOL m_bColored[kSlotCount] = {};
    CImageEngine* m_slotEngines[kSlotCount] = {};
    SlotOffset m_offsets[kSlotCount];
    Margins m_margins;
    int m_nOffsetX = 0;
    int m_nOffsetY = 0;
    BOOL m_bOptimize = FALSE;
    BOOL m_bSlotCheck[kSlotCount] = {};
    QStringList m_pictures;
    QString m_lastSlotPicture;
    // Only the first record is used; three are kept as the colouring request expects.
    std::vector<DyeInfo> m_colors;
    COLORREF m_crCurrent = RGB(255, 255, 255);

    std::unique_ptr<CDyeChooser> m_chooser;
    CSkinSlider* m_hue = nullptr;
    CSkinComboBox* m_list = nullptr;
    CColorSwatch* m_current = nullptr;
    CSkinButton* m_checkOptimize = nullptr;
    CSkinButton* m_slotChecks[kSlotCount] = {};
    CNumberEdit* m_editX = nullptr;
    CNumberEdit* m_editY = nullptr;
};

// Builds the panel into the Image page's Fluorescence section and links it as the
// receiver of picked pictures (a piece of the tools' creation hook).
void BuildFluoCombinePanel(IShellFrame& frame);
