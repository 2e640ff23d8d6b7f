// The floating measurement palette: chooses the measurement library's tool, switches
// the scale line, the item lock and the cross ruler, opens the library's calibration,
// decimal-places and list functions, clears all measurements and shows the layer
// window. It reaches the library only through the image engine's wrappers.
#pragma once

#include "app/ShellRoles.h"

#include "skin/PanelDialog.h"

#include <map>

class CSkinButton;
class IShellFrame;
class ILayerManagerRole;

class CMeasurePalette : public CPanelDialog, public IMeasurePaletteRole {
    Q_OBJECT
public:
    enum {
        IDD = 392,
        IDC_SCALE_LINE = 1249,
        IDC_CALIBRATE = 1228,
        IDC_CALIBRATE_TABLE = 1229,
        IDC_DECIMAL = 1246,
        IDC_LIST = 1231,
        IDC_LAYER = 1425,
        IDC_CLEAR_ALL = 1426,
        IDC_LOCK = 1026,
        IDC_RULER = 1245,
        IDC_SELECT = 1247,
        IDC_LINE = 1227,
        IDC_PARALLEL = 1232,
        IDC_PERPENDICULAR = 1233,
        IDC_RECTANGLE = 1234,
        IDC_CIRCLE_2POINT = 1235,
        IDC_CIRCLE_3POINT = 1236,
        IDC_CIRCLE_DIAMETER = 1237,
        IDC_CIRCLE_CONCENTRIC = 1238,
        IDC_POLYLINE = 1453,
        IDC_POLYGON = 1239,
        IDC_ARC = 1243,
        IDC_ANGLE = 1240,
        IDC_COUNT = 1241,
        IDC_ANNOTATE = 1244,
        IDC_DELETE = 1242,
    };
    static constexpr int kButtonCount = 25;

    // A tool window of parent (the frame), hidden until the caption bar shows it.
    CMeasurePalette(IShellFrame* frame, QWidget* parent);
    ~CMeasurePalette() override;

    // --- IMeasurePaletteRole ------------------------------------------------------
    void UpdateControlStates() override;
    void SyncToolButtons() override;
    void DisableTools() override;
    void ResetMeasureState() override;

    void EnableTools();
    // BN_CLICKED of a button (after the button took its new check state).
    void OnButtonClicked(int id);

    CSkinButton* Button(int id) const;
    // The check member of a check button (FALSE for a push button).
    BOOL GetCheckMember(int id) const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void OnInitDialog();
    // TRUE: the buttons' checks into the members; FALSE: the members onto the buttons.
    void UpdateData(BOOL saveAndValidate);
    void OnToolButton(int id);
    void OnSelect();
    void OnLayer();
    void OnClearAll();
    void SetAllEnabled(bool enabled);
    ILayerManagerRole* LayerRole() const;

    IShellFrame* m_frame;
    std::map<int, CSkinButton*> m_buttons;
    // The check members of the 16 tools and the three switches.
    std::map<int, BOOL> m_checks;
};
