// A headless frame over the scripted library with the camera panels installed, a
// thumbnail list that records what reaches it (and on which thread), and helpers
// to set the File Save panel up as a user would.
#pragma once

#include "CapturePage.h"
#include "CaptureProgressPanel.h"
#include "CaptureSavePanel.h"
#include "ContinuousShotDlg.h"
#include "ManageView.h"
#include "PreviewControlPanel.h"
#include "PanelsFixture.h"
#include "VideoConfigDlg.h"

#include "app/LiveMessages.h"

#include "skin/CollapsiblePanelDlg.h"
#include "skin/DurationEdit.h"
#include "skin/SkinButton.h"
#include "skin/SkinComboBox.h"
#include "skin/SkinEdit.h"
#include "skin/SkinSlider.h"

#include <QCoreApplication>
#include <QDir>
#include <QTest>
#include <QLabel>
#include <QThread>
#include <mutex>

// Records AddFile and the progress bar with the calling thread.
struct ThreadRecordingList : IThumbnailListRole {
    // May be called from a thread other than the GUI's, so the lock covers both the list and the
    // flag. The flag is sticky: one call from another thread leaves it false for the rest of the
    // test.
    void AddFile(const QString& path, BOOL) override
    {
        std::lock_guard lock(mutex);
        added << path;
        onGuiThread = onGuiThread && QThread::currentThread() == QCoreApplication::instance()->thread();
    }
    void ShowProgressBar(BOOL) override
    {
        std::lock_guard lock(mutex);
        // Counts calls whatever their argument, so a request to hide the bar counts as well.
        ++progressShown;
        onGuiThread = onGuiThread && QThread::currentThread() == QCoreApplication::instance()->thread();
    }
    // Removing and renaming report success but leave the recorded paths untouched.
    BOOL RemoveFile(const QString&, BOOL) override { return TRUE; }
    BOOL RenameFile(const QString&, const QString&) override { return TRUE; }
    void GetFileList(QStringList& out) const override { out = Added(); }
    QString GetPathAt(int) const override { return QString(); }
    int GetCount() const override { return int(Added().size()); }
    void GetFolder(QString& out) const override { out.clear(); }
    void SetPageStart(int) override {}
    void Refresh() override {}
    void SetFolder(const QString&, BOOL) override {}
    // Returns a copy taken under the lock. GetFileList and GetCount both come through here; a
    // method already holding the mutex must not, since std::mutex can't be locked twice by one
    // thread.
    QStringList Added() const
    {
        std::lock_guard lock(mutex);
        return added;
    }
    mutable std::mutex mutex;
    QStringList added;
    int progressShown = 0;
    // Also true when nothing was recorded, so a test should check that calls arrived too.
    bool onGuiThread = true;
};

// SetUp only prepares the fake library; a test calls Build itself, which leaves room to change
// parameters before the frame exists.
class CaptureTest : public PanelsTest {
protected:
    void SetUp() override
    {
        PanelsTest::SetUp();
        folder = testsupport::TempRoot() + QStringLiteral("/shots/");
        QDir().mkpath(folder);
        auto& mgr = fakeoscura::MgrParameter();
        mgr.cameraType = CAMERA_TYPE_SENSILO;
        mgr.isSdkDevice = 1;
        mgr.runState = RUN_STATE_PLAYING;
        mgr.capture.path = folder;
        mgr.capture.fileName = QStringLiteral("shot");
        mgr.capture.pictureType = mgr.capture.captureType = CAPTURE_FILE_JPEG;
        fakeoscura::SetImageSize(640, 480);
    }
    // A failed ASSERT returns from this helper only, not from the test, so a caller that must stop
    // needs ASSERT_NO_FATAL_FAILURE around it. The preview pointer isn't asserted here.
    void Build()
    {
        MakeFrame();
        page = qobject_cast<CCapturePage*>(frame->GetManageView()->CapturePage());
        ASSERT_NE(page, nullptr);
        panel = dynamic_cast<CCaptureSavePanel*>(page->Panels().fileSave.window);
        ASSERT_NE(panel, nullptr);
        preview = dynamic_cast<CPreviewControlPanel*>(page->Panels().previewControl.window);
        progress = dynamic_cast<CCaptureProgressPanel*>(page->Panels().captureProgress);
        ASSERT_NE(progress, nullptr);
        page->Section(ICapturePageHost::SECTION_FILE_SAVE)->SetExpanded(TRUE);
        frame->Links().thumbnailList = &list;
        frame->Links().thumbnailBar = &bar;
        // The probe reads freeBytes at each call, so a test can change the free space after Build.
        panel->SetFreeSpaceProbe([this](const QString&) { return freeBytes; });
        testsupport::PumpEvents();
    }
    void TearDown() override
    {
        // The feeder is stopped before the base tear-down and while the recording list still
        // exists. The panel is null if Build never ran or failed early.
        if (panel) panel->StopFeeder();
        ShellTest::TearDown();
    }
    void Check(int id, bool on)
    {
        // The check as a click leaves it, then the click's command.
        CSkinButton* b = panel->Button(id);
        b->SetCheck(on ? 1 : 0);
        b->click();
    }
    // The series settings through the Config dialog, as OK leaves them.
    void SetSeries(int count, int intervalMs = 1000)
    {
        // Stands in for showing the dialog: it fills the fields, presses OK and reports IDOK.
        // Count and interval are captured by value because the runner stays installed after this
        // function returns.
        panel->SetContinuousShotRunner([=](CContinuousShotDlg& dlg) {
            dlg.FrameCountEdit()->setText(QString::number(count));
            dlg.IntervalEntry()->SetValue(UINT(intervalMs));
            dlg.OnOK();
            return IDOK;
        });
        panel->OnContinuousConfig();
    }
    void Saved(int index, int kind)
    {
        // SendMessage returns only after the page has handled the message, so results can be
        // checked straight away.
        SendMessage(page->GetSafeHwnd(), WM_CAPTURE_SAVED, WPARAM(index), LPARAM(kind));
    }
    static QStringList Names(int n)
    {
        QStringList names;
        // Names(2) gives /shots/p0.jpg and /shots/p1.jpg; no such files are created.
        for (int i = 0; i < n; ++i) names << QStringLiteral("/shots/p%1.jpg").arg(i);
        return names;
    }

    QString folder;
    // One TiB, ample by default. The cast comes before the shift because shifting a 32-bit int by
    // 40 is undefined.
    qint64 freeBytes = qint64(1) << 40;
    CCapturePage* page = nullptr;
    CCaptureSavePanel* panel = nullptr;
    CPreviewControlPanel* preview = nullptr;
    CCaptureProgressPanel* progress = nullptr;
    ThreadRecordingList list;
    FakeThumbnailBar bar;
};
