// A frame over the real image engine for the tests of the image view, its tool bar
// and the image panes: temporary pictures, a measuring library that logs what it is
// asked, and fakes of the windows other parts provide (the thumbnail strip and list,
// the measurement palette, the Browse page's panels, the live overlay).
#pragma once

#include "FakeOscura.h"
#include "FrameMaker.h"
#include "ImagePaneDlg.h"
#include "ImageToolBar.h"
#include "MainFrame.h"
#include "VantiroDoc.h"
#include "VantiroView.h"

#include "engine/ImageEngine.h"

#include "skin/SkinButton.h"

#include "testsupport/NullMeasure.h"
#include "testsupport/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <ostream>

namespace imageviewtest {

// The limit is inclusive: with the default, a distance of 8 still matches and 9 does not.
inline bool Near(const QColor& a, const QColor& b, int tolerance = 8)
{
    return testsupport::ColorDistance(a, b) <= tolerance;
}

// Every call of the measuring object, as text ("Down 10,20").
inline QStringList& MeasureLog()
{
    // Being a static in an inline function, the list is one object for the whole program. It
    // outlives each test, so SetUp empties it.
    static QStringList log;
    return log;
}

// Only the window binding, the four mouse calls and the menu call are logged. The other overrides
// give fixed answers and leave no trace, so a test cannot tell from the log that they were called.
class LoggingMeasure : public testsupport::NullMeasure {
public:
    void SetMeasureWnd(HWND, int kind) override { Log(QStringLiteral("SetMeasureWnd %1").arg(kind)); }
    void OnLButtonDown(POINT p) override { Log(QStringLiteral("Down %1,%2").arg(p.x).arg(p.y)); }
    void OnLButtonUp(POINT p) override { Log(QStringLiteral("Up %1,%2").arg(p.x).arg(p.y)); }
    void OnLButtonDblClk(POINT p) override { Log(QStringLiteral("DblClk %1,%2").arg(p.x).arg(p.y)); }
    void OnMouseMove(POINT p) override { Log(QStringLiteral("Move %1,%2").arg(p.x).arg(p.y)); }
    int MenuItemEvent(UINT code) override
    {
        Log(QStringLiteral("MenuItemEvent %1").arg(code));
        return 1;
    }
    QString GetFathomType() override { return QStringLiteral("um"); }
    int SetCompteursColor(BYTE) override { return 1; }
    int ExportCompteursToExcel(const QString&) override { return 1; }
    int GetLayersNum() override { return 1; }
    int NewLayer(const QString&) override { return 1; }
    int DeleteLayer(int) override { return 1; }
    int RenameLayer(int, const QString&) override { return 1; }
    int IsLayerVisible(int) override { return 1; }
    int SaveLayersAndMsrs(const QString&) override { return 1; }
    int LoadLayersAndMsrs(const QString&) override { return 1; }

private:
    // Writes to the shared list and not to a member, because the engine owns the measuring object
    // and keeps it across tests. An object made for an earlier test therefore still logs where the
    // current one reads.
    static void Log(const QString& call) { MeasureLog() << call; }
};

// The thumbnail strip: its bar and its list in one.
struct FakeThumbs : IThumbnailBarRole, IThumbnailListRole {
    // Records the request but leaves files as it is; a test that needs entries fills the list
    // itself.
    BOOL OpenPath(const QString& folder) override
    {
        calls << "OpenPath " + folder;
        return TRUE;
    }
    void RefreshList() override { calls << "RefreshList"; }
    void UpdateCurrentPicture(BOOL force) override { calls << QStringLiteral("UpdateCurrentPicture %1").arg(force); }
    bool IsStripExpanded() const override { return false; }
    int GetPageItemIndex() const override { return current; }
    // The path goes to the front whatever the flag says, and a path already listed is listed
    // twice. The flag shows up only in the log: "a.png" with TRUE gives "AddFile a.png 1".
    void AddFile(const QString& path, BOOL front) override
    {
        calls << QStringLiteral("AddFile %1 %2").arg(path).arg(front);
        files.prepend(path);
    }
    void ShowProgressBar(BOOL show) override { calls << QStringLiteral("ShowProgressBar %1").arg(show); }
    // Nothing is deleted on disk, even with deleteFile set. Each equal entry leaves the list, and
    // the answer is TRUE also for a path that was not in it.
    BOOL RemoveFile(const QString& path, BOOL deleteFile) override
    {
        calls << QStringLiteral("RemoveFile %1 %2").arg(path).arg(deleteFile);
        files.removeAll(path);
        return TRUE;
    }
    BOOL RenameFile(const QString&, const QString&) override { return TRUE; }
    void SetPageStart(int first) override { calls << QStringLiteral("SetPageStart %1").arg(first); }
    void GetFileList(QStringList& out) const override { out = files; }
    // QStringList::value gives an empty string for an index outside the list, such as -1 or any
    // index while files is empty.
    QString GetPathAt(int index) const override { return files.value(index); }
    int GetCount() const override { return static_cast<int>(files.size()); }
    void GetFolder(QString& out) const override { out.clear(); }
    void Refresh() override {}
    void SetFolder(const QString& folder, BOOL force) override
    {
        calls << QStringLiteral("SetFolder %1 %2").arg(folder).arg(force);
    }
    QStringList files;
    QStringList calls;
    int current = 0;
};

struct FakePalette : IMeasurePaletteRole {
    void UpdateControlStates() override {}
    void SyncToolButtons() override { ++syncs; }
    int syncs = 0;
};

// One object plays both panels. A test sets note before the code under test asks for it to be
// stored, then checks the engine or notesStored.
struct FakeBrowsePanels : IImageInfoPanelRole, IImageFolderPanelRole {
    void StoreNote() override
    {
        ++notesStored;
        CImageEngine::GetInstance()->SetNote(note);
    }
    void RefreshInfo() override { ++refreshes; }
    QString GetFolderText() const override { return folder; }
    void SetFolderText(const QString& f) override { folder = f; }
    QString note;
    QString folder;
    int notesStored = 0;
    int refreshes = 0;
};

// Only the scroll offset matters to the image view.
struct FakeOverlay : ILiveOverlayRole {
    void OnLButtonDblClk(UINT, POINT) override {}
    void OnLButtonDown(UINT, POINT) override {}
    void OnLButtonUp(UINT, POINT) override {}
    void OnMouseMove(UINT, POINT) override {}
    void GetScrollInfo(int, int& min, int& max, int& page, int& pos, int& trackPos) const override
    {
        min = max = page = pos = trackPos = 0;
    }
    void SetScrollPos(int, int) override {}
    void ZoomFit() override {}
    void ZoomActualSize() override {}
    void ApplyZoom() override {}
    void UpdateScrollForImage() override {}
    void GetScrollNeeded(int* h, int* v) const override { *h = *v = 0; }
    // The view adds this offset to points it passes on while measuring is bound to the overlay:
    // with {30, 0}, a press at 50,20 of the picture is logged as "Down 80,20".
    void GetScrollOffset(POINT* out) const override { *out = offset; }
    void Invalidate() override {}
    POINT offset{0, 0};
};

// Puts the process-wide engine back to "no picture, nothing requested".
inline void ResetEngine()
{
    // The engine is a single instance shared by the tests of a process, so whatever one leaves set
    // would be seen by the next. This runs both before and after each test for that reason.
    CImageEngine& e = *CImageEngine::GetInstance();
    e.ResetAdjustments();
    e.ReleaseImages();
    e.ClearSelection();
    e.ShowRuler(FALSE);
    e.SetRulerCenter(-1, -1);
    // Follows the calls above so that the engine ends up marked as saved even if one of them
    // touched that state.
    e.SetSaved();
    e.SetNotifyOnOpen(TRUE);
    e.SetFluoCombineActive(FALSE);
    // The measuring object outlives the frames of earlier tests: back to the view.
    if (IVexoMeasure* m = e.GetMeasure()) m->m_targetKind = MEASURE_TARGET_VIEW;
    e.SetDataFolder(testsupport::DataHome() + QStringLiteral("/Lumiqo/"));
}

// MakeFrame has to come first in a test: View, ToolBar, Open and the mouse helpers dereference
// frame or doc, which are null until then.
class ImageViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fakeoscura::Reset();
        // The engine makes its measuring object once, for the first view.
        SetMeasureFactory([](HWND) { return std::make_unique<LoggingMeasure>(); });
        ResetEngine();
        // Cleared last, so that calls logged during the reset do not show up in the test.
        MeasureLog().clear();
    }
    void TearDown() override
    {
        // The frame goes before the document its windows work on, the same order the member
        // declarations would give.
        frame.reset();
        doc.reset();
        // The hook added by MakeFrame captures this fixture; left in place, it would run for the
        // next test's frame with a dangling pointer.
        ClearShellCreationHooks();
        ResetEngine();
        fakeoscura::Reset();
    }

    // The hook must be registered before the frame is made, since it fills in the links while the
    // shell is being created. A test may add its own hook first, as the print test does.
    CMainFrame& MakeFrame(int w = 1280, int h = 800)
    {
        AddShellCreationHook([this](IShellFrame& f) {
            ShellLinks& l = f.Links();
            // Bar and list are the same object, so calls through either role land in one log in
            // the order they were made.
            l.thumbnailBar = &thumbs;
            l.thumbnailList = &thumbs;
            l.measurePalette = &palette;
            l.imageInfoPanel = &panels;
            l.imageFolderPanel = &panels;
            l.liveOverlay = &overlay;
            l.imagePageWnd = imagePage.GetSafeHwnd();
            // Counts the request in place of running a dialog, which would hold up the test.
            l.runRulerProperties = [this](QWidget*) { ++rulerDialogs; };
        });
        shelltest::MakeShownFrame(doc, frame, w, h);
        // Still-picture work: the tool bar shows, the live windows go.
        frame->ImageToolBar()->show();
        for (QWidget* live : {frame->LivePreview(), frame->LiveOverlay(), frame->LiveToolBar()}) live->hide();
        // Lets the showing and hiding take effect in the layout before a test reads the view's
        // client rectangle.
        testsupport::PumpEvents();
        return *frame;
    }

    CVantiroView* View() const { return qobject_cast<CVantiroView*>(frame->ImageView()); }
    CImageToolBar* ToolBar() const { return qobject_cast<CImageToolBar*>(frame->ImageToolBar()); }
    static CImageEngine& Engine() { return *CImageEngine::GetInstance(); }

    // A picture file: fill colour, with a marker in its top-left corner.
    static QString WritePicture(const QString& name, int w, int h, const QColor& fill = QColor(200, 40, 40),
                                const QColor& corner = QColor(20, 200, 20))
    {
        const QString path = testsupport::TempRoot() + QLatin1Char('/') + name;
        // The name may contain folders: "a/b.png" creates "a" below the temporary root first.
        QDir().mkpath(path.left(path.lastIndexOf(QLatin1Char('/'))));
        QImage image(w, h, QImage::Format_RGB888);
        image.fill(fill);
        // The marker is at most 4 by 4 pixels; a picture of 3 by 2 is covered by it completely.
        for (int y = 0; y < std::min(h, 4); ++y)
            for (int x = 0; x < std::min(w, 4); ++x) image.setPixelColor(x, y, corner);
        // An EXPECT, because the ASSERT macros return without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(image.save(path)) << path.toStdString();
        return path;
    }

    BOOL Open(const QString& path) { return doc->OnOpenDocument(path); }
    // A click on a tool bar button, as the user makes it.
    void Click(int id) { QTest::mouseClick(ToolBar()->Button(id), Qt::LeftButton); }

    // Mouse events straight to the view's drawing area.
    void Mouse(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held)
    {
        QWidget* target = View()->viewport();
        QMouseEvent e(type, QPointF(p), QPointF(target->mapToGlobal(p)), button, held, Qt::NoModifier);
        // sendEvent returns only after the handler has. A right press that opens the crop menu
        // therefore blocks here until the menu closes, so a test must schedule its answer with a
        // timer beforehand.
        QApplication::sendEvent(target, &e);
    }
    void Press(QPoint p, Qt::MouseButton b = Qt::LeftButton) { Mouse(QEvent::MouseButtonPress, p, b, b); }
    // Qt reports no causing button for a move, just the held ones. Pass Qt::NoButton as held for a
    // plain hover.
    void MoveTo(QPoint p, Qt::MouseButtons held = Qt::LeftButton)
    {
        Mouse(QEvent::MouseMove, p, Qt::NoButton, held);
    }
    // The released button is no longer among the held ones, as in a real Qt release event.
    void Release(QPoint p, Qt::MouseButton b = Qt::LeftButton) { Mouse(QEvent::MouseButtonRelease, p, b, Qt::NoButton); }
    // Qt replaces the second press with the double click event, so the view sees press, release,
    // double click, release. In measure mode this logs Down, Up, DblClk, Up.
    void DoubleClick(QPoint p)
    {
        Press(p);
        Release(p);
        Mouse(QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton);
        Release(p);
    }
    // Goes through the midpoint, so the view gets two moves with the button held: from 10,10 to
    // 110,60 it passes 60,35.
    void Drag(QPoint from, QPoint to)
    {
        Press(from);
        MoveTo((from + to) / 2);
        MoveTo(to);
        Release(to);
    }
    // Where the picture sits in the view's client area.
    QRect ImageRect() const
    {
        // Worked out from the current client size at each call. Adding 50,20 to its top left
        // corner hits picture point 50,20 at 100% zoom without scrolling.
        return Engine().CalcImageRect(View()->GetViewClientRect()).toQRect();
    }

    // The frame's links hold plain pointers to these fakes. They are declared ahead of doc and
    // frame so that they are destroyed after them.
    FakeThumbs thumbs;
    FakePalette palette;
    FakeBrowsePanels panels;
    FakeOverlay overlay;
    testsupport::MessageSpy imagePage;
    // Raised by the hook's callback; a test that checks several cases sets it back to 0 between
    // them.
    int rulerDialogs = 0;
    std::unique_ptr<CVantiroDoc> doc;
    std::unique_ptr<CMainFrame> frame;
};

} // namespace imageviewtest
