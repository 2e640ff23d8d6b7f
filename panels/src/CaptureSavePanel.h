// The "File Save" section of the Capture page: picture format, naming and folder,
// continuous shooting and video recording settings. It owns the capture
// configuration handed to the camera library, starts every still capture and
// recording, and feeds the pictures of a series into the thumbnail list through
// its feeder thread.
#pragma once

#include "ListFeeder.h"

#include "app/CapturePanelRoles.h"

#include "skin/PanelDialog.h"

#include "Oscura.h"

#include <functional>

class CContinuousShotDlg;
class CSkinButton;
class CSkinComboBox;
class CSkinEdit;
class CVideoConfigDlg;
class ICapturePageHost;
class IShellFrame;
class QLabel;

class CCaptureSavePanel : public CPanelDialog, public ICaptureSaveRole {
    Q_OBJECT
public:
    enum {
        IDD = 151,
        IDC_FORMAT_LABEL = 1140, IDC_FORMAT = 1066, IDC_DENOISE = 1573, IDC_DENOISE_LABEL = 1574,
        IDC_COMBINE = 1460, IDC_COMBINE_LABEL = 1461, IDC_USE_DIALOG = 1103, IDC_USE_DIALOG_LABEL = 1131,
        IDC_USE_CONFIG = 1104, IDC_USE_CONFIG_LABEL = 1132, IDC_NAME_LABEL = 1141, IDC_TIMESTAMP = 1061,
        IDC_TIMESTAMP_LABEL = 1133, IDC_FILE_NAME = 1062, IDC_PATH_LABEL = 1144, IDC_PATH = 1059,
        IDC_BROWSE = 1108, IDC_CONTINUOUS = 1064, IDC_CONTINUOUS_LABEL = 1134, IDC_CONTINUOUS_CONFIG = 1078,
        IDC_VIDEO = 1412, IDC_REC_CONFIG = 1107, IDC_COUNTER = 1340
    };
    // Room a recording needs in its folder before it starts.
    static constexpr qint64 kRecordingRoom = 64ll * 1024 * 1024;

    using VideoConfigRunner = std::function<int(CVideoConfigDlg&)>;
    using ContinuousShotRunner = std::function<int(CContinuousShotDlg&)>;
    // Free bytes in a folder; negative when unknown.
    using FreeSpaceProbe = std::function<qint64(const QString& folder)>;

    CCaptureSavePanel(IShellFrame* frame, ICapturePageHost* page, QWidget* parent = nullptr);
    ~CCaptureSavePanel() override;

    // ICaptureSaveRole
    void UpdateButtonStates() override;
    void SetPlayCaption(const QString& caption) override;
    void StartCapture() override;
    BOOL IsFeederRunning() const override;
    void QueueSavedPath(const QString& path) override;
    void SetFeederStop() override;
    void EndSeries() override;
    void SetVideoButtonIdle(BOOL enable) override;
    void ShowCounterLabel(BOOL show) override;
    void SetCounterText(const QString& text) override;
    void SetPictureCounter(int count) override;
    // The configuration as the user typed it (the team panel saves it).
    BOOL GetCaptureConfig(CaptureConfig* out) const override;
    // After a restore from a backup: the library's configuration replaces the held one.
    void ReloadCaptureConfig() override;
    void CaptureEntryChanged() override;

    void StartVideo();
    void ConfigToControls();
    void UpdateConfigControls();

    // Commands of the controls.
    void OnFormatChange();
    void OnTimeStampCheck();
    void OnContinuousCheck();
    void OnUseSaveDialog();
    void OnUseSaveConfig();
    void OnDenoiseCheck();
    void OnCombineCheck();
    void OnBrowse();
    void OnRecConfig();
    void OnContinuousConfig();
    void OnVideo();
    LRESULT OnFeedProgress(WPARAM wParam, LPARAM lParam);

    // The folder the folder browser opens at: the path text, when there is one.
    QString BrowseFolderCallback() const;
    // A chosen folder as the path text: one trailing "/".
    static QString FolderWithSeparator(const QString& folder);
    // One plain file-name component: not empty, no "/" or NUL, not "." or "..".
    static bool IsPlainFileName(const QString& name);

    // Starts the feeder for `expected` paths of a new series (joins a previous one).
    void StartSeriesFeeder(int expected);
    // Stop-and-join of the feeder, run by the frame at close.
    void StopFeeder();

    void SetVideoConfigRunner(VideoConfigRunner runner) { m_runVideoConfig = std::move(runner); }
    void SetContinuousShotRunner(ContinuousShotRunner runner) { m_runContinuousShot = std::move(runner); }
    void SetFreeSpaceProbe(FreeSpaceProbe probe) { m_freeSpace = std::move(probe); }

    const CaptureConfig& Config() const { return m_mgrParam.capture; }
    int PictureCounter() const { return m_nPictureCounter; }
    int FeederExpected() const { return m_feeder.Expected(); }
    CSkinComboBox* FormatCombo() const { return m_comboFormat; }
    CSkinEdit* FileNameEdit() const { return m_editName; }
    CSkinEdit* PathEdit() const { return m_editPath; }
    CSkinButton* Button(int id) const;
    QLabel* CounterLabel() const { return m_counter; }

    LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnInitDialog();
    void FillFormatList();
    // The RAW entry of the format list names the size RAW writes where that differs
    // from the capture entry's (an HD camera's resized entry).
    void ShowRawSize();
    // UpdateData(TRUE) and UpdateData(FALSE).
    void ReadControls();
    void WriteControls();
    // The typed name and folder become the configuration's.
    void CommitTypedNames();
    // The name and folder of a capture can take it; otherwise a message, FALSE.
    bool CheckCaptureTarget(bool video);
    // Bytes a picture of the capture resolution takes in a format (CAPTURE_FILE_*).
    qint64 PictureBytes(int type) const;
    // Tells the user when a dialog's OK could not be kept in the settings file.
    void ReportUnkeptSettings(int stored) const;
    // Applies a choice of the panel to its configuration and keeps it in the
    // settings at once, on the library's current configuration.
    void StoreChoice(const std::function<void(CaptureConfig&)>& choose);
    void SetVideoLook(bool recording);
    void EnablePreviewCapture(bool enable);
    // Buttons back after a start the library did not take.
    void RestoreAfterRefusal();
    // The end of a fed series: progress panel away, Capture back when live.
    void CloseSeries(bool live);
    HWND PageHwnd() const;
    CapturePanels* Panels() const;

    IShellFrame* m_frame;
    ICapturePageHost* m_page;
    CameraMgrParameter m_mgrParam;

    // Members of the controls.
    QString m_strFileName;
    QString m_strPath;
    BOOL m_bTimeStamp = FALSE;
    BOOL m_bContinuous = FALSE;
    BOOL m_bCombine = FALSE;
    BOOL m_bDenoise = FALSE;
    int m_nHeldFrame = 0;
    int m_nHeldTimeRecord = 0;
    int m_nHeldCount = 0;
    int m_nPictureCounter = 0;
    QString m_strPlayCaption;

    // The series the feeder's messages belong to; closed once.
    int m_nSeries = 0;
    bool m_bSeriesOpen = false;
    CListFeeder m_feeder;

    VideoConfigRunner m_runVideoConfig;
    ContinuousShotRunner m_runContinuousShot;
    FreeSpaceProbe m_freeSpace;

    CSkinComboBox* m_comboFormat = nullptr;
    CSkinEdit* m_editName = nullptr;
    CSkinEdit* m_editPath = nullptr;
    CSkinButton* m_btnVideo = nullptr;
    QLabel* m_counter = nullptr;
};
