// The Image page's "Class Counting" section: starts class counting in the measurement
// library, chooses the current class, names the five classes, shows each class's
// count and share with the total, clears the counters and exports them as CSV.
// The counting itself is the library's, reached through the image engine.
#pragma once

#include "app/ImagePanelRoles.h"

#include "skin/PanelDialog.h"

#include <QString>

class CSkinButton;
class CSkinEdit;
class IShellFrame;
class QLabel;

class CCellCounterPanel : public CPanelDialog, public ICellCounterRole {
    Q_OBJECT
public:
    enum {
        IDD = 705,
        IDC_CLASS_FIRST = 1476, // 1476 to 1480: class select
        IDC_NAME_FIRST = 1481,  // 1481 to 1485: class name
        IDC_TOTAL_LABEL = 1486,
        IDC_EQUALS_FIRST = 1487, // 1487 to 1492
        IDC_COUNT_FIRST = 1493,  // 1493 to 1497, 1498 the total
        IDC_COUNT_TOTAL = 1498,
        IDC_SHARE_FIRST = 1499, // 1499 to 1503, 1504 the total
        IDC_SHARE_TOTAL = 1504,
        IDC_START = 1505,
        IDC_EXPORT = 1506,
        IDC_CLEAR_ALL = 1507,
    };
    static constexpr int kClasses = 5;

    CCellCounterPanel(IShellFrame* frame, QWidget* parent = nullptr);
    ~CCellCounterPanel() override;

    // --- ICellCounterRole -------------------------------------------------------
    void UpdateControlStates() override;

    void RefreshCounts();
    void SyncClassButtons();
    LRESULT OnCounterUpdate(WPARAM wParam, LPARAM lParam);

    void OnStart();
    void OnClassSelect(int classIndex);
    void OnClearAll();
    void OnExport();
    // The save dialog: TRUE and the chosen path when the user confirms.
    BOOL PromptExportFile(QString& path);

    BOOL IsCounting() const { return m_bCounting; }
    CSkinButton* Button(int id) const;
    CSkinEdit* NameField(int classIndex) const;
    QLabel* Label(int id) const;

    LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnInitDialog();
    // Steps shared by Start and a class choice outside measuring: the class-count
    // tool (the select tool without a picture) and a drawing layer.
    void BeginCounting();
    void SendNames();

    IShellFrame* m_frame;
    CSkinButton* m_btnStart = nullptr;
    CSkinButton* m_btnExport = nullptr;
    CSkinButton* m_btnClearAll = nullptr;
    CSkinButton* m_btnClass[kClasses] = {};
    CSkinEdit* m_editName[kClasses] = {};
    QLabel* m_labels[IDC_SHARE_TOTAL - IDC_TOTAL_LABEL + 1] = {};
    BOOL m_bCounting = FALSE;
};
