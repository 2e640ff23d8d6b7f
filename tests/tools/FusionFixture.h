// Shared pieces of the image fusion's tests: a frame that records what a result's
// publishing calls, a fixed clock, a picture folder of small textured pictures and
// helpers that drive the dialog's lists as a user would.
#pragma once

#include "FakeOscura.h"
#include "FusionRunner.h"
#include "ImageFusionDlg.h"

#include "app/ShellFrame.h"

#include "skin/SkinCommon.h"

#include "testsupport/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <memory>
#include <ostream>

// Lets a test read back, as one ordered list of strings, what a fusion run tells the shell when it
// publishes a result. The recording frame owns the list and lends it to its two thumbnail roles,
// so calls through the three objects are kept in the order they came. FusionTest gives each test a
// temporary picture folder, set as the capture path, and a runner of its own, then builds dialogs
// over them with the fixed clock. The dialogs are driven by selecting rows and calling their
// handlers directly, without a modal loop.
struct PublishLog {
    QStringList calls;
};

struct RecordingThumbnailList : IThumbnailListRole {
    explicit RecordingThumbnailList(PublishLog& l) : log(l) {}
    void AddFile(const QString& path, BOOL refresh) override
    {
        // A BOOL is logged as a number, so /p/a.png added with TRUE reads "AddFile /p/a.png 1".
        log.calls << QStringLiteral("AddFile %1 %2").arg(path).arg(refresh);
    }
    BOOL RemoveFile(const QString&, BOOL) override { return TRUE; }
    BOOL RenameFile(const QString&, const QString&) override { return TRUE; }
    void GetFileList(QStringList&) const override {}
    QString GetPathAt(int) const override { return {}; }
    int GetCount() const override { return 0; }
    void GetFolder(QString&) const override {}
    void SetPageStart(int) override {}
    void Refresh() override {}
    void ShowProgressBar(BOOL show) override { log.calls << QStringLiteral("ShowProgressBar %1").arg(show); }
    void SetFolder(const QString&, BOOL) override {}
    PublishLog& log;
};

struct RecordingThumbnailBar : IThumbnailBarRole {
    explicit RecordingThumbnailBar(PublishLog& l) : log(l) {}
    BOOL OpenPath(const QString&) override { return FALSE; }
    void RefreshList() override { log.calls << QStringLiteral("RefreshList"); }
    void UpdateCurrentPicture(BOOL force) override
    {
        log.calls << QStringLiteral("UpdateCurrentPicture %1").arg(force);
    }
    bool IsStripExpanded() const override { return false; }
    int GetPageItemIndex() const override { return 0; }
    PublishLog& log;
};

class RecordingFrame : public IShellFrame {
public:
    RecordingFrame() : m_list(log), m_bar(log)
    {
        // The links hold the addresses of this object's own members, so they are good for as long
        // as the frame lives.
        m_links.thumbnailList = &m_list;
        m_links.thumbnailBar = &m_bar;
    }
    QWidget* FrameWindow() override { return nullptr; }
    HWND FrameHwnd() const override { return nullptr; }
    ShellLinks& Links() override { return m_links; }
    const ShellLinks& Links() const override { return m_links; }
    ICapturePageHost* CapturePageHost() override { return nullptr; }
    IBrowsePageHost* BrowsePageHost() override { return nullptr; }
    IImagePageHost* ImagePageHost() override { return nullptr; }
    QWidget* ImageView() const override { return nullptr; }
    // The mode is kept for reading back but not logged, so switching it leaves an expected call
    // list unchanged.
    int GetViewMode() const override { return m_viewMode; }
    void SetViewMode(int mode) override { m_viewMode = mode; }
    void SetMeasurePalette(QWidget*, IMeasurePaletteRole*) override {}
    BOOL OpenDocument(const QString& path) override
    {
        log.calls << QStringLiteral("OpenDocument %1").arg(path);
        // Success is reported though nothing is opened, so the caller carries on as after a real
        // open.
        return TRUE;
    }
    void PictureRenamed(const QString& from, const QString& to) override
    {
        log.calls << QStringLiteral("PictureRenamed %1 %2").arg(from, to);
    }
    void RefreshCameraList() override {}
    void SetFullScreen(BOOL) override {}
    BOOL IsFullScreen() const override { return FALSE; }
    void SetComparisonMode(BOOL) override {}
    BOOL IsComparisonMode() const override { return FALSE; }
    void ShowMultiImageView(BOOL) override {}
    BOOL IsMultiImageView() const override { return FALSE; }
    // The stop function is dropped, so this frame ends no worker; TearDown joins the runner
    // instead.
    void AddWorkerStop(std::function<void()>) override {}
    void SetDeviceListener(std::unique_ptr<IDeviceListenerRole>) override {}
    void SetPrintDialog(QObject*, HWND) override {}

    // Declared before the two roles, which bind a reference to it while the frame is being
    // constructed.
    PublishLog log;

private:
    ShellLinks m_links;
    int m_viewMode = 0;
    RecordingThumbnailList m_list;
    RecordingThumbnailBar m_bar;
};

// 17 December, 09:45:30: every result of a test is stamped "1217094530".
inline QDateTime FixedTime()
{
    // The stamp is month, day, hour, minute and second run together, 12 17 09 45 30; the year does
    // not appear in it.
    return QDateTime(QDate(2026, 12, 17), QTime(9, 45, 30));
}

// A textured colour picture, blurred by sigma (0 = sharp); the same seed gives the
// same scene.
inline cv::Mat TexturedPicture(int width, int height, int seed, double sigma)
{
    cv::Mat picture(height, width, CV_8UC3);
    // The added 1 turns seed 0 into state 1, since cv::RNG replaces a state of 0 with a default of
    // its own.
    cv::RNG rng(static_cast<uint64_t>(seed) + 1);
    rng.fill(picture, cv::RNG::UNIFORM, 0, 256);
    // The empty size makes OpenCV derive the kernel from sigma. The noise is drawn before the
    // blur, so one seed with several sigmas gives the same scene at several sharpnesses.
    if (sigma > 0) cv::GaussianBlur(picture, picture, cv::Size(0, 0), sigma);
    return picture;
}

inline void WritePicture(const QString& path, const cv::Mat& picture)
{
    // A failed ASSERT returns from this helper alone; the calling test is marked failed but runs
    // on.
    ASSERT_TRUE(cv::imwrite(QFile::encodeName(path).toStdString(), picture)) << path.toStdString();
}

inline QListWidget* ListOf(CImageFusionDlg& dlg, int id)
{
    return qobject_cast<QListWidget*>(GetDlgItem(&dlg, id));
}

// Selects exactly these names of a list.
inline void SelectNames(QListWidget* list, const QStringList& names)
{
    // Clearing first drops what an earlier call selected. A name the list lacks is passed over
    // without a failure.
    list->clearSelection();
    for (int row = 0; row < list->count(); ++row)
        if (names.contains(list->item(row)->text())) list->item(row)->setSelected(true);
}

inline void Choose(CImageFusionDlg& dlg, const QStringList& names)
{
    SelectNames(ListOf(dlg, CImageFusionDlg::IDC_SOURCE_LIST), names);
    dlg.OnAdd();
}

inline bool FusionEnabled(CImageFusionDlg& dlg)
{
    return GetDlgItem(&dlg, CImageFusionDlg::IDC_FUSION)->isEnabled();
}

class FusionTest : public ::testing::Test {
public:
    QString Path(const QString& name) const { return folder + QLatin1Char('/') + name; }

protected:
    void SetUp() override
    {
        fakeoscura::Reset();
        folder = testsupport::TempRoot() + QStringLiteral("/Pics");
        ASSERT_TRUE(QDir().mkpath(folder));
        // Set after the reset, so that the reset cannot undo it.
        fakeoscura::MgrParameter().capture.path = folder;
        runner = std::make_shared<CFusionRunner>();
    }
    void TearDown() override
    {
        // The worker is joined first, so no run is still going while the shared state is reset.
        runner->StopAndJoin();
        fakeoscura::Reset();
    }

    // OnInitDialog is called by hand because the dialog is not run modally. The mode is set before
    // it, so the initialisation already sees it.
    std::unique_ptr<CImageFusionDlg> MakeDialog(int mode)
    {
        auto dlg = std::make_unique<CImageFusionDlg>(&frame, runner, [] { return FixedTime(); });
        dlg->SetMode(mode);
        dlg->OnInitDialog();
        return dlg;
    }

    // Files of the folder whose names begin with prefix (hidden ones included).
    QStringList FilesStartingWith(const QString& prefix) const
    {
        QStringList out;
        // The leading-dot form catches hidden leftovers: "stitch" finds both stitch_1.png and
        // .stitch_1.png. Directories are listed too.
        for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot))
            if (name.startsWith(prefix) || name.startsWith(QLatin1Char('.') + prefix)) out << name;
        return out;
    }

    QString folder;
    // Dialogs take a plain pointer to this frame; one held in a test body is destroyed before the
    // fixture's members.
    RecordingFrame frame;
    std::shared_ptr<CFusionRunner> runner;
};
