// A frame with the image tools installed, over the real image engine and the
// scripted stand-in of the camera library: temporary pictures, a recording
// thumbnail strip, and a runner that plays the user's part in modal dialogs.
#pragma once

#include "FakeOscura.h"
#include "ImageToolsModal.h"
#include "MainFrame.h"
#include "ManageView.h"
#include "VantiroDoc.h"

#include "app/PageHosts.h"
#include "engine/ImageEngine.h"
#include "tools/ToolsInstall.h"

#include "skin/SkinFrameControls.h"

#include "testsupport/TestSupport.h"

#include <QDialog>
#include <QDir>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

namespace imagetoolstest {

// The thumbnail strip: its bar and its list in one, recording what they are asked.
struct FakeThumbs : IThumbnailBarRole, IThumbnailListRole {
    BOOL OpenPath(const QString& folder) override
    {
        calls << "OpenPath " + folder;
        return TRUE;
    }
    void RefreshList() override { calls << "RefreshList"; }
    void UpdateCurrentPicture(BOOL force) override { calls << QStringLiteral("UpdateCurrentPicture %1").arg(force); }
    bool IsStripExpanded() const override { return false; }
    int GetPageItemIndex() const override { return 0; }
    void AddFile(const QString& path, BOOL refresh) override
    {
        calls << QStringLiteral("AddFile %1 %2").arg(path).arg(refresh);
        files.prepend(path);
    }
    BOOL RemoveFile(const QString& path, BOOL) override
    {
        files.removeAll(path);
        return TRUE;
    }
    BOOL RenameFile(const QString& from, const QString& to) override
    {
        calls << QStringLiteral("RenameFile %1 %2").arg(from, to);
        return TRUE;
    }
    void GetFileList(QStringList& out) const override { out = files; }
    QString GetPathAt(int index) const override { return files.value(index); }
    int GetCount() const override { return static_cast<int>(files.size()); }
    void GetFolder(QString& out) const override { out.clear(); }
    void SetPageStart(int) override {}
    void Refresh() override { calls << "Refresh"; }
    void ShowProgressBar(BOOL show) override { calls << QStringLiteral("ShowProgressBar %1").arg(show); }
    void SetFolder(const QString& folder, BOOL force) override
    {
        calls << QStringLiteral("SetFolder %1 %2").arg(folder).arg(force);
    }
    QStringList files;
    QStringList calls;
};

// Puts the process-wide engine back to "no picture, nothing requested".
inline void ResetEngine()
{
    CImageEngine& e = *CImageEngine::GetInstance();
    e.ResetAdjustments();
    e.ReleaseImages();
    e.SetRulerCenter(-1, -1);
    e.SetRulerStyle(RulerStyle());
    e.SetStampDate(FALSE);
    e.SetStampTime(FALSE);
    e.SetStampText(QString());
    e.SetStampColor(RGB(255, 0, 0));
    e.SetSaved();
    e.SetNotifyOnOpen(TRUE);
    e.SetDataFolder(testsupport::DataHome() + QStringLiteral("/Lumiqo/"));
}

class ImageToolsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fakeoscura::Reset();
        ResetEngine();
        SetImageToolsModalRunner({});
    }
    void TearDown() override
    {
        frame.reset();
        doc.reset();
        ClearShellCreationHooks();
        SetImageToolsModalRunner({});
        ResetEngine();
        fakeoscura::Reset();
    }

    // fakeStrip: the recording strip stands in for the frame's own thumbnail list.
    CMainFrame& MakeFrame(bool fakeStrip = true)
    {
        InstallLumiqoTools();
        if (fakeStrip)
            AddShellCreationHook([this](IShellFrame& f) {
                f.Links().thumbnailBar = &thumbs;
                f.Links().thumbnailList = &thumbs;
            });
        doc = std::make_unique<CVantiroDoc>();
        frame = std::make_unique<CMainFrame>(doc.get());
        doc->SetFrame(frame.get());
        frame->resize(1280, 800);
        frame->show();
        frame->RecalcFrameLayout();
        testsupport::PumpEvents();
        return *frame;
    }

    static CImageEngine& Engine() { return *CImageEngine::GetInstance(); }

    // A picture file of one colour.
    static QString WritePicture(const QString& name, int w, int h, const QColor& fill)
    {
        const QString path = testsupport::TempRoot() + QLatin1Char('/') + name;
        QDir().mkpath(path.left(path.lastIndexOf(QLatin1Char('/'))));
        QImage image(w, h, QImage::Format_RGB888);
        image.fill(fill);
        EXPECT_TRUE(image.save(path)) << path.toStdString();
        return path;
    }
    BOOL Open(const QString& path) { return frame->OpenDocument(path); }
    // A click on a tab of the control pane (TAB_CAPTURE, TAB_BROWSE, TAB_IMAGE).
    void ClickTab(int tab)
    {
        CSkinTabCtrl* tabs = frame->GetManageView()->TabCtrl();
        const RECT r = tabs->GetItemRect(tab);
        QTest::mouseClick(tabs, Qt::LeftButton, {}, QPoint(r.left + 8, r.top + 8));
        testsupport::PumpEvents();
    }
    static QColor ShownPixel(int x = 0, int y = 0)
    {
        return Engine().GetCurrentImage().AsQImage().pixelColor(x, y);
    }

    // The next modal dialog of the tools is shown, handed to act (which ends it or
    // leaves it to be cancelled) and its result returned.
    void OnNextDialog(std::function<void(QDialog&)> act)
    {
        SetImageToolsModalRunner([act](QDialog& dialog) {
            dialog.show();
            testsupport::PumpEvents();
            act(dialog);
            if (dialog.isVisible()) dialog.reject();
            return dialog.result() == QDialog::Accepted ? IDOK : IDCANCEL;
        });
    }

    FakeThumbs thumbs;
    std::unique_ptr<CVantiroDoc> doc;
    std::unique_ptr<CMainFrame> frame;
};

} // namespace imagetoolstest
