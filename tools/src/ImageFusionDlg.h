// The image fusion dialog: pick a folder, move pictures of the same size from the
// source list into the chosen list, preview a source picture and press Fusion, which
// builds one new picture: an extended depth of field (a worker), an HDR merge of
// three exposures (on this thread) or a stitched mosaic (a worker). The result is
// listed first in the thumbnail list and opened. While a worker runs every button but
// Cancel is disabled; Cancel, Esc or the close box stop the run between images or
// stitching stages and nothing is written.
#pragma once

#include "FusionNames.h"
#include "FusionRunner.h"

#include "platform/DialogUnits.h"
#include "platform/WinTimer.h"
#include "platform/WindowRegistry.h"

#include <QDialog>
#include <QImage>
#include <QStringList>
#include <memory>

class CImageEngine;
class CSkinButton;
class CSkinEdit;
class IShellFrame;
class QLabel;
class QListWidget;
class QProgressBar;
class QWidget;

class CImageFusionDlg : public QDialog, public MessageReceiver, public TimerHost {
    Q_OBJECT
public:
    enum {
        IDD = 630,
        IDC_FUSION = 1193,
        IDC_DELETE = 1008,
        IDC_PREVIEW = 1317,
        IDC_BROWSE = 1363,
        IDC_SOURCE_LIST = 1364,
        IDC_CHOSEN_LIST = 1365,
        IDC_ADD = 1366,
        IDC_ADD_ALL = 1368,
        IDC_DELETE_ALL = 1369,
        IDC_FOLDER = 1371,
        IDC_CHOOSE_LABEL = 1372,
        IDC_STATE = 1445,
        IDC_PROGRESS = 1551,
        IDC_STATE_LABEL = 1552,
        IDC_CANCEL = 2,
    };
    static constexpr UINT_PTR TIMER_STITCH_PROGRESS = 22;
    static constexpr UINT kStitchProgressMs = 500;

    // frame: where results are published; runner: the composition panel's worker.
    CImageFusionDlg(IShellFrame* frame, std::shared_ptr<CFusionRunner> runner, FusionClock clock,
                    QWidget* parent = nullptr);
    ~CImageFusionDlg() override;

    void SetMode(int mode);
    int GetMode() const { return m_nMode; }
    // Builds the controls (once) and runs the dialog; IDOK or IDCANCEL.
    int DoModal();
    // Builds the controls and fills the lists (DoModal does it; tests call it to
    // drive the dialog without a modal loop).
    void OnInitDialog();

    // Command handlers.
    void OnAdd();
    void OnAddAll();
    void OnDelete();
    void OnDeleteAll();
    void OnBrowse();
    void OnSourceSelChange();
    void OnFusion();
    void UpdateFusionControls();

    LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT_PTR id) override;
    // Cancel and Esc.
    void reject() override;

    bool IsBusy() const { return m_bBusy; }
    QString Folder() const;
    QString ResultPath() const { return m_strResultPath; }
    QStringList SourceNames() const;
    QStringList ChosenNames() const;
    QString StateText() const;
    int ProgressValue() const;
    const QStringList& FolderFiles() const { return m_folderFiles; }
    CImageEngine* PreviewEngine() const { return m_pPreviewEngine; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void CreateControls();
    void FillSourceList();
    BOOL AddChosenImage(int index, const QString& name);
    void ChosenListChanged();
    void ShowPreview(const QString& path);
    void PaintPreview(QPainter& painter, const QRect& client);
    void StartEDoF();
    void StartStitch();
    int RunHdr();
    LRESULT OnFusionProgress(WPARAM wParam, LPARAM lParam);
    LRESULT OnStitchDone(WPARAM wParam, LPARAM lParam);
    void StartProgressTimer();
    void StopProgressTimer();
    void PublishResult(const QString& path);
    void EndRun();
    void ShowRefusal();
    void StopRun();
    void SetStateText(const QString& text);
    void OnDestroy();

    IShellFrame* m_frame;
    std::shared_ptr<CFusionRunner> m_runner;
    FusionClock m_clock;
    DialogUnits m_units;

    int m_nMode = FUSION_MODE_EDOF;
    BOOL m_bBusy = FALSE;
    // A stop was asked for; the run ends with the worker's next notification.
    BOOL m_bStopping = FALSE;
    // The close box was used while busy: close when the run has ended.
    BOOL m_bCloseWhenDone = FALSE;
    // The HDR result text stays until the chosen list changes.
    BOOL m_bKeepStateText = FALSE;
    int m_nChosenCount = 0;
    int m_nRefWidth = 0;
    int m_nRefHeight = 0;
    int m_nProgressStep = 0;
    QString m_strResultPath;
    QStringList m_folderFiles;
    CImageEngine* m_pPreviewEngine = nullptr;
    bool m_bInitialised = false;
    QImage m_bmpBackground;

    CSkinButton* m_btnBrowse = nullptr;
    CSkinButton* m_btnAdd = nullptr;
    CSkinButton* m_btnDelete = nullptr;
    CSkinButton* m_btnAddAll = nullptr;
    CSkinButton* m_btnDeleteAll = nullptr;
    CSkinButton* m_btnFusion = nullptr;
    CSkinButton* m_btnCancel = nullptr;
    CSkinEdit* m_editFolder = nullptr;
    QListWidget* m_listSource = nullptr;
    QListWidget* m_listChosen = nullptr;
    QWidget* m_preview = nullptr;
    QLabel* m_state = nullptr;
    QProgressBar* m_progress = nullptr;
};
