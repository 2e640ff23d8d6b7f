// A new user's first hour, kept as a test: the real Lumiqo program on a private X
// server at 1366 x 768, with the default simulated camera and a fresh home, driven
// only by X input and judged only by screen grabs and the files it writes. The
// steps run in order on one program run; each leaves the program where the next
// one starts, and a failed step saves its last screen grab into the output folder.
//
// Controls are found the way a user finds them: windows by their place on the
// screen, skin buttons by their pictures (the program's own artwork files), and
// controls without a picture by their place in their panel, from the panel's
// template in dialog units (fixed base units, as the program converts them).
#include "ForeignWindow.h"
#include "ProgramRun.h"
#include "ReadBack.h"
#include "ScreenGrab.h"
#include "UserInput.h"
#include "VirtualDisplay.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr QSize kScreen(1366, 768);
// Ceilings for what the program must do, not measures of speed: the CI build runs
// the program under AddressSanitizer, and a machine busy with other work takes many
// seconds for what a quiet one does at once. A passing step never waits them out.
constexpr int kStartMs = 180000;
constexpr int kActMs = 120000;

// --- Dialog units ------------------------------------------------------------------

struct TemplateFont {
    int baseX, baseY;
};
constexpr TemplateFont kArial8{6, 14};

int MulDiv(int a, int b, int c)
{
    return (2 * a * b + c) / (2 * c);
}

// A control's rectangle from its template, relative to its panel or dialog.
QRect Du(TemplateFont f, int x, int y, int cx, int cy)
{
    return QRect(QPoint(MulDiv(x, f.baseX, 4), MulDiv(y, f.baseY, 8)),
                 QPoint(MulDiv(x + cx, f.baseX, 4) - 1, MulDiv(y + cy, f.baseY, 8) - 1));
}

// --- What the program draws ----------------------------------------------------------

// The frame's fixed bands (frame layout): the caption bar, the control pane's
// column, the thumbnail strip's row and the image tool bar's column.
constexpr int kCaptionHeight = 28;
constexpr int kControlPaneWidth = 220;
constexpr int kStripHeight = 164;
constexpr int kToolColumnWidth = 40;
// The control pane's page (below the caption and the tab row) and the Capture page's
// top panel (Play/Stop and Capture) on it.
constexpr QPoint kPageOrigin(2, 54);
constexpr QPoint kTopPanelOffset(5, 22);

// Skin pictures: the fold arrows of the page sections, the panels' check box, the
// measurement palette's Line button and the image tool bar's buttons (all states).
constexpr int kFoldOpen = 224;
constexpr int kFoldClosed = 225;
constexpr int kCheckOff = 180;
constexpr int kCheckOn = 179;
constexpr int kPaletteLine = 485;
constexpr int kPaletteLayer = 664;
constexpr int kLiveCrop = 263;
struct ToolButton {
    const char* name;
    int pictures[4];
};
constexpr ToolButton kToolButtons[] = {
    {"Rotate Right", {239, 235, 237, 236}}, {"Rotate Left", {240, 241, 242, 243}},
    {"Zoom In", {247, 244, 246, 245}},      {"Zoom Out", {251, 248, 250, 249}},
    {"Actual Size", {255, 252, 254, 253}},  {"Fit", {259, 256, 258, 257}},
    {"Move", {393, 394, 396, 395}},         {"Crop", {263, 260, 262, 261}},
    {"Undo", {366, 363, 365, 364}},         {"Delete", {267, 264, 266, 265}},
    {"Print", {271, 268, 270, 269}},        {"Open", {615, 616, 618, 617}},
    {"Save", {275, 272, 274, 273}},         {"Save As", {279, 276, 278, 277}},
};
constexpr int kPrintButton = 10;

QImage SkinPicture(int id)
{
    static std::map<int, QImage> cache;
    auto it = cache.find(id);
    if (it == cache.end())
        it = cache.emplace(id, QImage(QStringLiteral(LUMIQO_SKIN_DIR "/%1.png").arg(id)).convertToFormat(QImage::Format_RGB32)).first;
    return it->second;
}

// The measuring line's red.
bool MeasureRed(QRgb c)
{
    return qRed(c) >= 170 && qGreen(c) <= 90 && qBlue(c) <= 90;
}

QStringList Files(const QString& folder, const QStringList& patterns)
{
    QStringList out;
    for (const QFileInfo& i : QDir(folder).entryInfoList(patterns, QDir::Files, QDir::Time | QDir::Reversed))
        out << i.absoluteFilePath();
    return out;
}

const QStringList kStills = {QStringLiteral("*.tif"), QStringLiteral("*.jpg"), QStringLiteral("*.bmp"), QStringLiteral("*.raw")};

// --- The journey -------------------------------------------------------------------

// The steps after the close, which start the program again themselves.
bool StartsTheProgramAgain(const QString& step)
{
    return step.startsWith(QLatin1String("Step12_")) || step.startsWith(QLatin1String("Step13_")) ||
           step.startsWith(QLatin1String("Step14_")) || step.startsWith(QLatin1String("Step15_"));
}
// The frame around the current picture's thumbnail.
constexpr QRgb kCurrentFrame = qRgb(213, 213, 213);

class Journey : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        s_display = std::make_unique<VirtualDisplay>();
        QString why;
        if (!s_display->Start(kScreen, &why)) {
            s_skip = QStringLiteral("no X server could be started: %1").arg(why);
            s_display.reset();
            return;
        }
        s_root = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/lumiqo-journey-XXXXXX"));
        QDir().mkpath(QStringLiteral(JOURNEY_OUTPUT_DIR));
        s_program = std::make_unique<ProgramRun>(s_root->path());
        s_log = QStringLiteral(JOURNEY_OUTPUT_DIR "/lumiqo.log");
        s_started = s_program->Start(QStringLiteral(LUMIQO_PROGRAM), s_display->Name(), s_log);
        s_input = std::make_unique<UserInput>(s_display->Connection());
    }

    static void TearDownTestSuite()
    {
        if (s_program) s_program->Kill();
        s_input.reset();
        s_program.reset();
        if (s_display) s_display->Stop();
        s_display.reset();
        s_root.reset();
    }

protected:
    void SetUp() override
    {
        if (!s_display) GTEST_SKIP() << "Journey skipped: " << s_skip.toStdString();
        // The step that starts the program again does so itself.
        if (StartsTheProgramAgain(QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name())))
            return;
        ASSERT_TRUE(s_started) << "cannot start " << LUMIQO_PROGRAM;
        ASSERT_FALSE(s_ended) << "the program has ended; the steps after the close have nothing to drive";
        if (const auto status = s_program->ExitStatus(); status && !s_closing)
            FAIL() << "the program ended with status " << *status << " (its output: " << s_log.toStdString() << ")";
        // Looked for once: without a main window no step has anything to drive.
        if (!s_frameLooked) {
            s_frameLooked = true;
            WaitForFrame();
        }
        ASSERT_FALSE(s_frame.isEmpty()) << "no main window within " << kStartMs << " ms";
    }

    void TearDown() override
    {
        if (!HasFailure() || !s_display) return;
        const QString name = QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
        const QString path = QStringLiteral(JOURNEY_OUTPUT_DIR "/%1.png").arg(name);
        GrabScreen(s_display->Connection()).save(path);
        std::printf("Journey: the screen at the failure of %s is in %s (the program's output: %s)\n",
                    qPrintable(name), qPrintable(path), qPrintable(s_log));
        // Leave no question or dialog of a failed step in the next step's way.
        for (int i = 0; i < 3 && ExtraWindows().size() > 0; ++i) {
            s_input->Key(XK_Escape);
            std::this_thread::sleep_for(300ms);
        }
    }

    // --- Looking --------------------------------------------------------------------
    static Display* X() { return s_display->Connection(); }
    static QImage Screen() { return GrabScreen(X()); }

    static bool Poll(const std::function<bool()>& done, int timeoutMs)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return done();
            std::this_thread::sleep_for(100ms);
        }
        return true;
    }

    static bool WaitForFrame()
    {
        return Poll(
            [] {
                for (const ScreenWindow& w : VisibleWindows(X()))
                    if (w.name == QLatin1String("Lumiqo") && w.rect.width() >= kScreen.width() / 2) s_frame = w.rect;
                return !s_frame.isEmpty();
            },
            kStartMs);
    }

    // The program started again after the close, in the same home with the same
    // pictures; true once its main window shows.
    static bool StartAgain(const QString& logName, const QStringList& arguments, const QString& platformTheme = {})
    {
        if (!s_ended) return false;
        s_program = std::make_unique<ProgramRun>(s_root->path());
        s_log = QStringLiteral(JOURNEY_OUTPUT_DIR "/lumiqo-%1.log").arg(logName);
        s_started = s_program->Start(QStringLiteral(LUMIQO_PROGRAM), s_display->Name(), s_log, arguments, platformTheme);
        if (!s_started) return false;
        s_ended = false;
        s_closing = false;
        s_frame = QRect();
        return WaitForFrame();
    }

    // The program's exit status once it ended within timeoutMs (none while it runs).
    static std::optional<int> AwaitExit(int timeoutMs)
    {
        std::optional<int> status;
        Poll([&] { status = s_program->ExitStatus(); return status.has_value(); }, timeoutMs);
        s_ended = status.has_value();
        return status;
    }

    // The user closes the program with the caption bar's close box, 20 px wide at
    // its right end; its exit status as AwaitExit gives it.
    static std::optional<int> CloseWithTheCloseBox()
    {
        s_closing = true;
        s_input->Click(At(W() - 10, 17));
        return AwaitExit(kStartMs);
    }

    // Frame coordinates to the screen's.
    static QPoint At(int x, int y) { return s_frame.topLeft() + QPoint(x, y); }
    static QRect In(const QRect& r) { return r.translated(s_frame.topLeft()); }
    static int W() { return s_frame.width(); }
    static int H() { return s_frame.height(); }

    // The image area between the control pane, the tool column and the strip.
    static QRect ImageArea()
    {
        return In(QRect(kControlPaneWidth + 10, kCaptionHeight + 10, W() - kControlPaneWidth - kToolColumnWidth - 20,
                        H() - kCaptionHeight - kStripHeight - 20));
    }
    // The thumbnails' pictures in the strip (below them their names).
    static QRect StripPictures()
    {
        return In(QRect(kControlPaneWidth + 10, H() - kStripHeight + 50, W() - kControlPaneWidth - 70, 50));
    }

    // The windows other than the frame and the program's hidden helpers.
    static std::vector<ScreenWindow> ExtraWindows()
    {
        std::vector<ScreenWindow> out;
        for (const ScreenWindow& w : VisibleWindows(X()))
            if (w.rect != s_frame && w.rect.width() > 8 && w.rect.height() > 8 && w.id != s_foreign) out.push_back(w);
        return out;
    }

    // A window that was not there before, once it shows.
    static std::optional<ScreenWindow> WaitForNewWindow(const std::vector<ScreenWindow>& before, int timeoutMs)
    {
        std::optional<ScreenWindow> found;
        Poll(
            [&] {
                for (const ScreenWindow& w : ExtraWindows()) {
                    const bool known = std::any_of(before.begin(), before.end(), [&](const ScreenWindow& b) { return b.id == w.id; });
                    if (!known) found = w;
                }
                return found.has_value();
            },
            timeoutMs);
        // A window takes input once it is drawn: two grabs of it alike (inside its
        // rounded corners, where the live picture may show through).
        if (found) {
            QImage last;
            const QRect inside = found->rect.adjusted(12, 12, -12, -12);
            Poll(
                [&] {
                    const QImage now = Screen().copy(inside);
                    const bool settled = now == last;
                    last = now;
                    return settled;
                },
                timeoutMs);
        }
        return found;
    }

    static bool WaitWindowGone(unsigned long id, int timeoutMs)
    {
        return Poll(
            [id] {
                const auto now = ExtraWindows();
                return std::none_of(now.begin(), now.end(), [id](const ScreenWindow& w) { return w.id == id; });
            },
            timeoutMs);
    }

    // The thumbnails in the strip, left to right, as the x ranges of their pictures.
    static std::vector<std::pair<int, int>> Thumbnails(const QImage& screen)
    {
        const QRect r = StripPictures();
        // Pictures stand out from the strip's plain background, whatever their
        // colours: a neutral specimen is as much a thumbnail as a tinted one. The
        // strip's left margin is background.
        const QRgb background = screen.pixel(r.left(), r.top());
        const auto differs = [background](QRgb p) {
            return std::max({std::abs(qRed(p) - qRed(background)), std::abs(qGreen(p) - qGreen(background)),
                             std::abs(qBlue(p) - qBlue(background))}) > 30;
        };
        std::vector<std::pair<int, int>> runs;
        int start = -1;
        for (int x = r.left(); x <= r.right() + 1; ++x) {
            int shown = 0;
            if (x <= r.right())
                for (int y = r.top(); y <= r.bottom(); ++y) shown += differs(screen.pixel(x, y)) ? 1 : 0;
            const bool picture = shown * 2 >= r.height();
            if (picture && start < 0) start = x;
            if (!picture && start >= 0) {
                if (x - start >= 40) runs.emplace_back(start, x - 1);
                start = -1;
            }
        }
        return runs;
    }

    // Live video in the image area, as the first step sees it: many colours, and a
    // picture that changes.
    static bool WaitForLiveVideo()
    {
        QImage before = Screen();
        return Poll(
            [&] {
                std::this_thread::sleep_for(300ms);
                const QImage now = Screen();
                const double moved = ChangedShare(before, now, ImageArea());
                before = now;
                return DistinctColours(now, ImageArea()) >= 150 && moved > 0.002;
            },
            kStartMs);
    }

    // A still picture fills the image area: many colours (an empty view is one grey,
    // whatever the specimen's own colours), and no change in a while (the live
    // picture changes with every frame). What the last look saw is kept for a
    // failure's message.
    static bool StillPictureShown()
    {
        const QImage a = Screen();
        const int colours = DistinctColours(a, ImageArea());
        s_stillSeen = QStringLiteral("%1 colours in the image area").arg(colours);
        if (colours < 150) return false;
        std::this_thread::sleep_for(400ms);
        const QImage b = Screen();
        const double changed = ChangedShare(a, b, ImageArea(), 12);
        s_stillSeen += QStringLiteral(", %1 % of it changed within 400 ms").arg(changed * 100);
        return changed < 0.001;
    }
    // A still picture shown within the ceiling; what was seen otherwise.
    static ::testing::AssertionResult StillPictureShownWithin(int timeoutMs)
    {
        if (Poll(StillPictureShown, timeoutMs)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "after " << timeoutMs << " ms: " << s_stillSeen.toStdString();
    }

    // The files of these kinds in the Pictures folder and in the start folder.
    static QStringList Written(const QStringList& patterns)
    {
        QStringList all = Files(s_program->Pictures(), patterns) + Files(s_program->StartFolder(), patterns);
        all.removeDuplicates();
        return all;
    }

    // New files of these kinds in either folder, once `count` of them exist and their
    // sizes hold still.
    static QStringList WaitForNewFiles(const QStringList& patterns, const QStringList& before, int count, int timeoutMs)
    {
        return WaitForNewFiles([&] { return Written(patterns); }, before, count, timeoutMs);
    }
    static QStringList WaitForNewFiles(const std::function<QStringList()>& list, const QStringList& before, int count,
                                       int timeoutMs)
    {
        QStringList fresh;
        std::map<QString, qint64> sizes;
        Poll(
            [&] {
                fresh.clear();
                for (const QString& f : list())
                    if (!before.contains(f)) fresh << f;
                if (fresh.size() < count) return false;
                bool settled = true;
                for (const QString& f : fresh) {
                    const qint64 size = QFileInfo(f).size();
                    settled = settled && size > 0 && sizes[f] == size;
                    sizes[f] = size;
                }
                return settled;
            },
            timeoutMs);
        return fresh;
    }

    // Files not in the Pictures folder, for a failure message.
    static std::string NotInPictures(const QStringList& files)
    {
        QStringList out;
        for (const QString& f : files)
            if (QFileInfo(f).absolutePath() != QFileInfo(s_program->Pictures()).absoluteFilePath()) out << f;
        return out.join(u' ').toStdString();
    }

    // The folder the captures went to: Pictures, or where they went instead.
    static QString CaptureFolder()
    {
        return Files(s_program->Pictures(), kStills).isEmpty() && !Files(s_program->StartFolder(), kStills).isEmpty()
                   ? s_program->StartFolder()
                   : s_program->Pictures();
    }

    // A double-click on the strip's oldest (rightmost) thumbnail, a still picture;
    // true once the image view shows it.
    static bool OpenOldestThumbnail()
    {
        const auto thumbs = Thumbnails(Screen());
        if (thumbs.empty()) {
            ADD_FAILURE() << "no thumbnail in the strip";
            return false;
        }
        const auto& oldest = thumbs.back();
        const auto windows = ExtraWindows();
        s_input->DoubleClick(QPoint((oldest.first + oldest.second) / 2, StripPictures().center().y()));
        // On the Capture page the program asks whether to show the picture: yes. The
        // question or the picture, whichever the program shows.
        std::optional<ScreenWindow> question;
        bool shown = false;
        Poll(
            [&] {
                question = WaitForNewWindow(windows, 0);
                shown = !question && StillPictureShown();
                return question || shown;
            },
            kActMs);
        if (question) {
            question = WaitForNewWindow(windows, kActMs); // drawn, it takes the key
            s_input->Key(XK_Return);
            EXPECT_TRUE(WaitWindowGone(question->id, kActMs)) << "the question stays";
        }
        const ::testing::AssertionResult still = StillPictureShownWithin(kActMs);
        if (!still) ADD_FAILURE() << "the image view shows no still picture " << still.message();
        return bool(still);
    }

    // The fold arrows of the page's sections, top to bottom, with whether each is open.
    static std::vector<std::pair<QPoint, bool>> FoldArrows()
    {
        const QImage screen = Screen();
        const QRect pane = In(QRect(150, kCaptionHeight + 30, kControlPaneWidth - 150, H() - kCaptionHeight - 120));
        std::vector<std::pair<QPoint, bool>> arrows;
        for (const QPoint& p : FindPicture(screen, SkinPicture(kFoldOpen), pane)) arrows.emplace_back(p, true);
        for (const QPoint& p : FindPicture(screen, SkinPicture(kFoldClosed), pane)) arrows.emplace_back(p, false);
        std::sort(arrows.begin(), arrows.end(), [](const auto& a, const auto& b) { return a.first.y() < b.first.y(); });
        return arrows;
    }

    static QPoint Centre(const QPoint& topLeft, int picture)
    {
        const QImage p = SkinPicture(picture);
        return topLeft + QPoint(p.width() / 2, p.height() / 2);
    }

    // The fold arrows once the sections stand still (they fold and unfold in steps).
    static std::vector<std::pair<QPoint, bool>> SettledFoldArrows()
    {
        std::vector<std::pair<QPoint, bool>> last, now;
        Poll(
            [&] {
                now = FoldArrows();
                const bool settled = !now.empty() && now == last;
                last = now;
                return settled;
            },
            kActMs);
        return now;
    }

    // Opens a section of the Capture page (by its place among the sections) and
    // folds the first one, so the section is wholly in view.
    static bool OpenCaptureSection(int index)
    {
        const auto n = static_cast<size_t>(index);
        auto arrows = SettledFoldArrows();
        if (arrows.size() <= n) return false;
        if (index != 0 && arrows[0].second) {
            s_input->Click(Centre(arrows[0].first, kFoldOpen));
            Poll([&] { arrows = SettledFoldArrows(); return arrows.size() > n && !arrows[0].second; }, kActMs);
        }
        if (arrows.size() > n && !arrows[n].second) {
            s_input->Click(Centre(arrows[n].first, kFoldClosed));
            Poll([&] { arrows = SettledFoldArrows(); return arrows.size() > n && arrows[n].second; }, kActMs);
        }
        return arrows.size() > n && arrows[n].second;
    }

    static inline std::unique_ptr<VirtualDisplay> s_display;
    static inline std::unique_ptr<ProgramRun> s_program;
    static inline std::unique_ptr<QTemporaryDir> s_root;
    static inline std::unique_ptr<UserInput> s_input;
    static inline QString s_skip;
    static inline QString s_log;
    static inline bool s_started = false;
    static inline bool s_closing = false;
    static inline bool s_ended = false;
    static inline bool s_frameLooked = false;
    static inline QRect s_frame;
    static inline QString s_stillSeen;
    static inline unsigned long s_foreign = 0;
    // The File Save panel's first check box (Image Denoise): its other controls are
    // found from it by the panel's template.
    static inline std::optional<QPoint> s_fileSaveAnchor;
    // Where the image tool bar's Print button was seen.
    static inline std::optional<QPoint> s_printButton;
};

// The File Save panel's controls, relative to its first check box's picture.
QPoint FileSave(int x, int y, int cx, int cy)
{
    const QRect anchor = Du(kArial8, 18, 26, 10, 10);
    return Du(kArial8, x, y, cx, cy).center() - anchor.topLeft();
}

TEST_F(Journey, Step01_LiveVideoMoves)
{
    double moved = 0.0;
    QImage before = Screen();
    const bool moving = Poll(
        [&] {
            std::this_thread::sleep_for(300ms);
            const QImage now = Screen();
            moved = ChangedShare(before, now, ImageArea());
            before = now;
            return DistinctColours(now, ImageArea()) >= 150 && moved > 0.002;
        },
        kStartMs);
    EXPECT_TRUE(moving) << "the live area shows no moving picture (last change " << moved * 100 << " % of its pixels)";
}

TEST_F(Journey, Step02_F9CapturesIntoPicturesAndTheStrip)
{
    const QStringList before = Written(kStills);
    const size_t thumbs = Thumbnails(Screen()).size();

    // The user works in another program: its window has the keyboard focus.
    auto other = std::make_unique<ForeignWindow>(X(), QRect(At(W() / 2, H() / 2), QSize(200, 120)));
    ASSERT_TRUE(other->IsShown());
    s_foreign = other->Id();
    s_input->MoveTo(At(W() / 2 + 100, H() / 2 + 60));

    s_input->Key(XK_F9);
    const QStringList fresh = WaitForNewFiles(kStills, before, 1, kActMs);
    other.reset();
    s_foreign = 0;
    ASSERT_EQ(fresh.size(), 1) << "F9 pressed while another program's window has the focus wrote no picture";
    EXPECT_EQ(NotInPictures(fresh), "") << "the picture is not in " << s_program->Pictures().toStdString();
    EXPECT_TRUE(Poll([&] { return Thumbnails(Screen()).size() == thumbs + 1; }, kActMs))
        << "the strip shows " << Thumbnails(Screen()).size() << " thumbnails, " << thumbs + 1 << " expected";
}

TEST_F(Journey, Step03_ASeriesOfThreePictures)
{
    const QStringList before = Written(kStills);
    const size_t thumbs = Thumbnails(Screen()).size();

    // File Save is the second section of the Capture page.
    ASSERT_TRUE(OpenCaptureSection(1)) << "the File Save section does not open";
    const int arrowY = SettledFoldArrows()[1].first.y();
    std::vector<QPoint> checks = FindPicture(Screen(), SkinPicture(kCheckOff), In(QRect(10, 0, 120, H())).intersected(QRect(0, arrowY, 10000, 120)));
    ASSERT_FALSE(checks.empty()) << "no check box in the File Save section";
    s_fileSaveAnchor = checks.front();
    const QPoint anchor = *s_fileSaveAnchor;

    // Continuous Shooting on, then its Config: three pictures.
    const QPoint continuous = anchor + Du(kArial8, 3, 163, 10, 10).topLeft() - Du(kArial8, 18, 26, 10, 10).topLeft();
    const QRect continuousArea(continuous - QPoint(4, 4), QSize(24, 24));
    ASSERT_FALSE(FindPicture(Screen(), SkinPicture(kCheckOff), continuousArea).empty())
        << "the Continuous Shooting check box is not where the panel's template puts it";
    s_input->Click(Centre(continuous, kCheckOff));
    ASSERT_TRUE(Poll([&] { return !FindPicture(Screen(), SkinPicture(kCheckOn), continuousArea).empty(); }, kActMs))
        << "Continuous Shooting does not tick";

    const auto windows = ExtraWindows();
    s_input->Click(anchor + FileSave(82, 162, 46, 12));
    const auto dialog = WaitForNewWindow(windows, kActMs);
    ASSERT_TRUE(dialog) << "Config opens no Continuous Shooting dialog";
    const QPoint d = dialog->rect.topLeft();
    s_input->Click(d + Du(kArial8, 41, 61, 34, 12).center());
    s_input->Key(XK_a, {XK_Control_L});
    s_input->Type(QStringLiteral("3"));
    s_input->Click(d + Du(kArial8, 83, 127, 46, 12).center());
    ASSERT_TRUE(WaitWindowGone(dialog->id, kActMs)) << "OK does not close the Continuous Shooting dialog";

    // The Capture button of the page's top panel.
    s_input->Click(At(0, 0) + kPageOrigin + kTopPanelOffset + Du(kArial8, 14, 27, 52, 16).center());
    const QStringList fresh = WaitForNewFiles(kStills, before, 3, 3 * kActMs);
    EXPECT_EQ(fresh.size(), 3) << "the series wrote " << fresh.size() << " pictures";
    EXPECT_EQ(NotInPictures(fresh), "") << "the series is not in " << s_program->Pictures().toStdString();
    EXPECT_TRUE(Poll([&] { return Thumbnails(Screen()).size() >= thumbs + 3; }, kActMs))
        << "the strip shows " << Thumbnails(Screen()).size() << " thumbnails, " << thumbs + 3 << " expected";

    // Single pictures again.
    std::this_thread::sleep_for(500ms);
    s_input->Click(Centre(continuous, kCheckOn));
    EXPECT_TRUE(Poll([&] { return !FindPicture(Screen(), SkinPicture(kCheckOff), continuousArea).empty(); }, kActMs))
        << "Continuous Shooting does not clear";
}

TEST_F(Journey, Step04_AThreeSecondRecordingFFmpegReadsBack)
{
    ASSERT_TRUE(s_fileSaveAnchor) << "the File Save section was not found";
    const QPoint anchor = *s_fileSaveAnchor;
    const QStringList kVideos = {QStringLiteral("*.avi")};
    const QStringList before = Written(kVideos);
    const size_t thumbs = Thumbnails(Screen()).size();

    // Rec Config: stop by hand.
    const auto windows = ExtraWindows();
    s_input->Click(anchor + FileSave(73, 185, 46, 12));
    const auto dialog = WaitForNewWindow(windows, kActMs);
    ASSERT_TRUE(dialog) << "Rec Config opens no dialog";
    s_input->Click(dialog->rect.topLeft() + Du(kArial8, 15, 75, 11, 10).center());
    s_input->Click(dialog->rect.topLeft() + Du(kArial8, 73, 126, 46, 12).center());
    ASSERT_TRUE(WaitWindowGone(dialog->id, kActMs)) << "OK does not close the video settings";

    // Video, three seconds, Video again.
    const QPoint video = anchor + FileSave(8, 183, 52, 16);
    s_input->Click(video);
    const bool started = Poll([&] { return Written(kVideos).size() > before.size(); }, kActMs);
    std::this_thread::sleep_for(3s);
    s_input->Click(video);
    ASSERT_TRUE(started) << "Video starts no recording";

    const QStringList fresh = WaitForNewFiles(kVideos, before, 1, kActMs);
    ASSERT_EQ(fresh.size(), 1) << "Video wrote no recording";
    EXPECT_EQ(NotInPictures(fresh), "") << "the recording is not in " << s_program->Pictures().toStdString();
    const QString path = fresh.front();

    VideoReadBack video3s;
    // Read once the recording is finalised: its header counts every picture.
    Poll([&] { video3s = ReadVideo(path); return video3s.error.isEmpty() && video3s.frames > 0 && video3s.headerFrames == video3s.frames; }, kActMs);
    ASSERT_TRUE(video3s.error.isEmpty()) << video3s.error.toStdString();
    EXPECT_EQ(video3s.headerFrames, video3s.frames) << "the recording's header does not count its pictures";
    // How many pictures three seconds hold depends on the machine's speed (the CI
    // build is slow): more than a still, and a length to play.
    EXPECT_GE(video3s.frames, 3) << "a 3 s recording of the live picture";
    EXPECT_GT(video3s.seconds, 0.0);
    EXPECT_TRUE(Poll([&] { return Thumbnails(Screen()).size() >= thumbs + 1; }, kActMs)) << "the recording is not in the strip";
    std::printf("Journey: the recording holds %d frames over %.2f s\n", video3s.frames, video3s.seconds);
}

TEST_F(Journey, Step05_AThumbnailOpensInTheImageView)
{
    ASSERT_TRUE(OpenOldestThumbnail()) << "the image view shows no still picture";
}

TEST_F(Journey, Step06_TheLineToolDrawsAVisibleLine)
{
    ASSERT_TRUE(StillPictureShownWithin(kActMs)) << "no still picture is open to measure on";
    const auto windows = ExtraWindows();
    // The caption bar's Measure button shows the palette.
    s_input->Click(At(232, 15));
    const auto palette = WaitForNewWindow(windows, kActMs);
    ASSERT_TRUE(palette) << "Measure shows no measurement palette";
    // Whatever happens, Measure hides the palette again at the end.
    const std::unique_ptr<void, std::function<void(void*)>> hide(reinterpret_cast<void*>(1), [&](void*) {
        s_input->Click(At(232, 15));
        EXPECT_TRUE(WaitWindowGone(palette->id, kActMs)) << "Measure does not hide the palette";
    });
    QRect line = Du(kArial8, 28, 22, 20, 17).translated(palette->rect.topLeft());
    std::vector<QPoint> found;
    Poll([&] { found = FindPicture(Screen(), SkinPicture(kPaletteLine), palette->rect); return !found.empty(); }, kActMs);
    ASSERT_FALSE(found.empty()) << "no Line button on the palette";
    line.moveCenter(Centre(found.front(), kPaletteLine));
    s_input->Click(line.center());

    // A drag across the picture, clear of the palette.
    const QRect area = ImageArea();
    const QPoint from(std::max(area.left(), palette->rect.right()) + 60, area.top() + 60);
    const QPoint to(area.right() - 120, area.center().y());
    const QImage before = Screen();
    s_input->Drag(from, to);
    s_input->MoveTo(area.bottomRight() - QPoint(5, 5));

    // Red pixels along the dragged segment.
    int along = 0;
    const auto onLine = [&](const QImage& screen) {
        int n = 0;
        const int steps = 200;
        for (int i = 10; i <= steps - 10; ++i) {
            const QPoint p = from + (to - from) * i / steps;
            bool red = false;
            for (int dy = -3; dy <= 3 && !red; ++dy)
                for (int dx = -3; dx <= 3 && !red; ++dx) red = MeasureRed(screen.pixel(p + QPoint(dx, dy))) && !MeasureRed(before.pixel(p + QPoint(dx, dy)));
            n += red ? 1 : 0;
        }
        return n;
    };
    const bool drawn = Poll([&] { along = onLine(Screen()); return along >= 150; }, kActMs);
    EXPECT_TRUE(drawn) << "the line is not drawn where it was dragged (" << along << " of 181 points show it) without a zoom";
}

TEST_F(Journey, Step07_RenameThenTheImageTabStillShowsThePicture)
{
    const QString folder = CaptureFolder();
    const QStringList before = Files(folder, kStills);
    // The Browse tab: the picture's information with its name.
    s_input->Click(At(111, kCaptionHeight + 13));
    ASSERT_TRUE(StillPictureShownWithin(kActMs)) << "the Browse page shows no picture";
    const QPoint info = At(0, 0) + kPageOrigin + QPoint(5, 44);
    s_input->Click(info + Du(kArial8, 12, 17, 109, 12).center());
    s_input->Key(XK_a, {XK_Control_L});
    s_input->Type(QStringLiteral("Renamed.tif"));
    const auto windows = ExtraWindows();
    s_input->Click(info + Du(kArial8, 42, 245, 46, 12).center());
    // "Are you sure you want to rename files!": yes.
    const auto question = WaitForNewWindow(windows, kActMs);
    ASSERT_TRUE(question) << "Save asks nothing";
    s_input->Key(XK_Return);
    const QString renamed = folder + QStringLiteral("/Renamed.tif");
    ASSERT_TRUE(Poll([&] { return QFileInfo::exists(renamed); }, kActMs)) << "the picture was not renamed";
    EXPECT_EQ(Files(folder, kStills).size(), before.size()) << "the rename changed the number of pictures";

    s_input->Click(At(183, kCaptionHeight + 13));
    EXPECT_TRUE(StillPictureShownWithin(kActMs)) << "after the rename the Image tab shows no picture";
}

TEST_F(Journey, Step08_TheImageToolBarIsWhollyOnScreen)
{
    // The Image tab shows the image tool bar in the frame's right column.
    s_input->MoveTo(ImageArea().center());
    const QImage screen = Screen();
    const QRect column = In(QRect(W() - kToolColumnWidth - 30, kCaptionHeight, kToolColumnWidth + 30, H() - kCaptionHeight - kStripHeight))
                             .intersected(QRect(QPoint(0, 0), kScreen));
    int whole = 0;
    std::string missing;
    for (const ToolButton& b : kToolButtons) {
        std::optional<QPoint> at;
        for (int picture : b.pictures) {
            const auto found = FindPicture(screen, SkinPicture(picture), column);
            if (!found.empty()) at = Centre(found.front(), picture);
        }
        if (at) {
            ++whole;
            if (&b == &kToolButtons[kPrintButton]) s_printButton = at;
            continue;
        }
        missing += std::string(missing.empty() ? "" : ", ") + b.name;
        // Cut off: its left part shows.
        for (int picture : b.pictures) {
            const QImage p = SkinPicture(picture);
            const auto part = FindPicture(screen, p.copy(0, 0, p.width() / 2, p.height()), column);
            if (!part.empty() && &b == &kToolButtons[kPrintButton] && !s_printButton) s_printButton = part.front() + QPoint(p.width() / 4, p.height() / 2);
        }
    }
    EXPECT_EQ(whole, static_cast<int>(std::size(kToolButtons))) << "not wholly on screen: " << missing;
}

TEST_F(Journey, Step09_PrintToAPdfFile)
{
    ASSERT_TRUE(s_printButton) << "the image tool bar's Print button was not seen";
    ASSERT_TRUE(OpenOldestThumbnail()) << "no picture to print";
    const QString picture = Files(CaptureFolder(), kStills).value(0);
    ASSERT_FALSE(picture.isEmpty());
    auto windows = ExtraWindows();
    s_input->Click(*s_printButton);
    const auto layout = WaitForNewWindow(windows, kActMs);
    ASSERT_TRUE(layout) << "Print opens no print layout";
    const QPoint l = layout->rect.topLeft();

    // Load Iamge: the file dialog takes a typed path.
    windows = ExtraWindows();
    s_input->Click(l + Du(kArial8, 7, 123, 54, 12).center());
    const auto open = WaitForNewWindow(windows, kActMs);
    ASSERT_TRUE(open) << "Load Iamge opens no file dialog";
    s_input->Type(picture);
    s_input->Key(XK_Return);
    ASSERT_TRUE(WaitWindowGone(open->id, kActMs)) << "the file dialog does not take " << picture.toStdString();
    ASSERT_TRUE(Poll([&] { return DistinctColours(Screen(), layout->rect) >= 150; }, kActMs)) << "the layout shows no picture";

    // Print: Qt's print dialog, printing to a PDF file.
    // Qt's print dialog offers print.pdf in the start folder when that lies in the
    // home folder, else in the home folder.
    const auto pdfs = [] {
        QStringList all = Written({QStringLiteral("*.pdf")}) + Files(s_program->Home(), {QStringLiteral("*.pdf")});
        all.removeDuplicates();
        return all;
    };
    const QStringList pdfBefore = pdfs();
    windows = ExtraWindows();
    s_input->Click(l + Du(kArial8, 69, 123, 54, 12).center());
    const auto print = WaitForNewWindow(windows, kActMs);
    ASSERT_TRUE(print) << "Print opens no print dialog";
    s_input->Key(XK_Return);
    const QStringList pdf = WaitForNewFiles(pdfs, pdfBefore, 1, kActMs);
    ASSERT_EQ(pdf.size(), 1) << "no PDF file in " << s_program->Home().toStdString();
    // The print writes the file as it goes: it is read once it is whole.
    PdfReadBack read;
    Poll([&] { read = ReadPdf(pdf.front()); return read.error.isEmpty(); }, kActMs);
    ASSERT_TRUE(read.error.isEmpty()) << read.error.toStdString();
    EXPECT_EQ(read.pages, 1);
    EXPECT_GE(DistinctColours(read.firstPage, read.firstPage.rect()), 150) << "the printed page holds no picture";

    // Exit closes the layout.
    s_input->Click(l + Du(kArial8, 69, 151, 54, 12).center());
    EXPECT_TRUE(WaitWindowGone(layout->id, kActMs));
}

TEST_F(Journey, Step10_TheLayerWindowOpensBesideThePalette)
{
    auto windows = ExtraWindows();
    s_input->Click(At(232, 15)); // Measure
    const auto palette = WaitForNewWindow(windows, kActMs);
    ASSERT_TRUE(palette) << "Measure shows no measurement palette";
    std::vector<QPoint> found;
    Poll([&] { found = FindPicture(Screen(), SkinPicture(kPaletteLayer), palette->rect); return !found.empty(); }, kActMs);
    ASSERT_FALSE(found.empty()) << "no Layer button on the palette";
    windows = ExtraWindows();
    s_input->Click(Centre(found.front(), kPaletteLayer));
    ASSERT_TRUE(WaitForNewWindow(windows, kActMs)) << "Layer opens no window";
    // Both stay open for the close.
}

TEST_F(Journey, Step11_TheCloseBoxEndsTheProgramWithStatusZeroWhateverToolWindowsAreOpen)
{
    const std::optional<int> status = CloseWithTheCloseBox();
    ASSERT_TRUE(status) << "the program still runs after its close box";
    EXPECT_EQ(*status, 0) << "see its output in " << s_log.toStdString();
}

// Started with a picture (as a file manager starts it): the strip frames that
// picture, not the first of the folder: here the oldest still, which is not the first.
TEST_F(Journey, Step12_StartedWithAPictureTheStripFramesThatPicture)
{
    ASSERT_TRUE(s_ended) << "the program of the steps before still runs";
    QFileInfoList stills = QDir(CaptureFolder()).entryInfoList({QStringLiteral("*.tif"), QStringLiteral("*.jpg"), QStringLiteral("*.bmp")},
                                                               QDir::Files, QDir::Time | QDir::Reversed);
    ASSERT_GE(stills.size(), 2) << "the captures of the steps before are gone";
    const QString oldest = stills.front().absoluteFilePath();

    ASSERT_TRUE(StartAgain(QStringLiteral("with-a-picture"), {oldest}));

    // The frame's light edges in the narrow gaps left and right of a thumbnail's
    // picture, where an unframed thumbnail has the strip's background (the picture's
    // own light pixels are not counted).
    const auto framePixels = [](const QImage& screen, const std::pair<int, int>& thumb) {
        const QRect strip = StripPictures();
        int n = 0;
        for (int y = strip.top() - 24; y <= strip.bottom() + 24; ++y)
            for (const int x0 : {thumb.first - 6, thumb.second + 1})
                for (int x = x0; x < x0 + 6; ++x) {
                    const QRgb c = screen.pixel(x, y);
                    n += std::abs(qRed(c) - qRed(kCurrentFrame)) <= 8 &&
                                 std::abs(qGreen(c) - qGreen(kCurrentFrame)) <= 8 &&
                                 std::abs(qBlue(c) - qBlue(kCurrentFrame)) <= 8
                             ? 1
                             : 0;
                }
        return n;
    };
    // The strip lists the folder by name, capitals aside: the started picture's place.
    const QStringList listed = QDir(CaptureFolder()).entryList(
        {QStringLiteral("*.tif"), QStringLiteral("*.jpg"), QStringLiteral("*.bmp"), QStringLiteral("*.avi"),
         QStringLiteral("*.raw"), QStringLiteral("*.png")},
        QDir::Files, QDir::Name | QDir::IgnoreCase);
    const qsizetype place = listed.indexOf(QFileInfo(oldest).fileName());
    ASSERT_GE(place, 0);
    int onStarted = 0, onOthers = 0;
    const bool framed = Poll(
        [&] {
            const QImage screen = Screen();
            const auto thumbs = Thumbnails(screen);
            if (thumbs.size() != static_cast<size_t>(listed.size())) return false;
            onStarted = framePixels(screen, thumbs[place]);
            onOthers = 0;
            for (size_t i = 0; i < thumbs.size(); ++i)
                if (static_cast<qsizetype>(i) != place) onOthers += framePixels(screen, thumbs[i]);
            return onStarted >= 40 && onOthers < 10;
        },
        kActMs);
    EXPECT_TRUE(framed) << "frame pixels about " << QFileInfo(oldest).fileName().toStdString() << " (entry " << place
                        << " of " << listed.join(u' ').toStdString() << "): " << onStarted
                        << ", about the others: " << onOthers;
    if (!framed) Screen().save(QStringLiteral(JOURNEY_OUTPUT_DIR "/Step12_strip.png"));

    const std::optional<int> status = CloseWithTheCloseBox();
    EXPECT_TRUE(status) << "the program still runs after its close box";
}

// SIGTERM (the updater's way to close Lumiqo) ends the program at once also while the
// screen-area overlay holds a selection: the live tool bar's Crop shows it over the
// live picture.
TEST_F(Journey, Step13_OneSigtermEndsTheProgramWhileAnAreaIsSelected)
{
    ASSERT_TRUE(StartAgain(QStringLiteral("area-and-sigterm"), {}));
    ASSERT_TRUE(WaitForLiveVideo()) << "no live video to crop";
    const auto windows = ExtraWindows();
    // The live tool bar's Crop, the eighth of its eleven buttons in the tool column.
    const QRect column = In(QRect(W() - kToolColumnWidth, kCaptionHeight, kToolColumnWidth, H() - kCaptionHeight - kStripHeight));
    std::vector<QPoint> crop;
    Poll([&] { crop = FindPicture(Screen(), SkinPicture(kLiveCrop), column); return !crop.empty(); }, kActMs);
    ASSERT_FALSE(crop.empty()) << "no Crop button on the live tool bar";
    s_input->Click(Centre(crop.front(), kLiveCrop));
    const auto overlay = WaitForNewWindow(windows, kActMs);
    ASSERT_TRUE(overlay) << "Crop shows no area overlay";
    s_input->Click(ImageArea().center()); // a selection of the overlay's first size
    std::this_thread::sleep_for(500ms);

    s_closing = true;
    s_program->Terminate();
    const std::optional<int> status = AwaitExit(kStartMs);
    ASSERT_TRUE(status) << "one SIGTERM left the program running";
    EXPECT_EQ(*status, 0);
}

// On a GNOME desktop Qt hands Save As to GTK's own file chooser, which checks the
// bare name typed for an existing file before Qt adds the filter's extension. The
// program asks itself about the file it will write: "other" typed while other.tif
// exists brings one question, Enter answers No, and other.tif stays as it was.
TEST_F(Journey, Step14_TheDesktopsOwnSaveDialogDoesNotReplaceAFileUnasked)
{
    QFileInfoList tiffs = QDir(CaptureFolder()).entryInfoList({QStringLiteral("*.tif")}, QDir::Files, QDir::Time | QDir::Reversed);
    ASSERT_FALSE(tiffs.isEmpty()) << "the captures of the steps before are gone";
    const QString picture = tiffs.front().absoluteFilePath();
    const QString other = QFileInfo(picture).absolutePath() + QStringLiteral("/other.tif");
    ASSERT_TRUE(QFile::copy(picture, other));
    const auto bytesOf = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray before = bytesOf(other);
    const QStringList listed = QDir(CaptureFolder()).entryList(QDir::Files | QDir::Hidden);

    ASSERT_TRUE(StartAgain(QStringLiteral("gtk-save-as"), {picture}, QStringLiteral("gtk3")));
    ASSERT_TRUE(Poll(StillPictureShown, kStartMs)) << "the started picture is not shown";
    const ToolButton& saveAs = kToolButtons[13];
    ASSERT_STREQ(saveAs.name, "Save As");
    const QRect column = In(QRect(W() - kToolColumnWidth - 30, kCaptionHeight, kToolColumnWidth + 30, H() - kCaptionHeight - kStripHeight))
                             .intersected(QRect(QPoint(0, 0), kScreen));
    std::optional<QPoint> button;
    Poll(
        [&] {
            const QImage screen = Screen();
            for (int p : saveAs.pictures)
                if (const auto found = FindPicture(screen, SkinPicture(p), column); !found.empty()) button = Centre(found.front(), p);
            return button.has_value();
        },
        kActMs);
    ASSERT_TRUE(button) << "no Save As button on the image tool bar";

    auto windows = ExtraWindows();
    s_input->Click(*button);
    const auto chooser = WaitForNewWindow(windows, kStartMs);
    ASSERT_TRUE(chooser) << "Save As opens no file dialog";
    // GTK's chooser starts with its name field holding the picture's name.
    s_input->MoveTo(chooser->rect.center());
    s_input->Key(XK_a, {XK_Control_L});
    s_input->Type(QStringLiteral("other"));
    windows = ExtraWindows();
    s_input->Key(XK_Return);
    ASSERT_TRUE(WaitWindowGone(chooser->id, kActMs)) << "the file dialog did not take the name";
    const auto question = WaitForNewWindow(windows, kActMs);
    ASSERT_TRUE(question) << "other.tif was replaced without a question";
    s_input->MoveTo(question->rect.center());
    s_input->Key(XK_Return); // the default: No
    EXPECT_TRUE(WaitWindowGone(question->id, kActMs)) << "Enter does not answer the question";
    // Whatever a late save would write has had time to come.
    EXPECT_FALSE(Poll([&] { return bytesOf(other) != before; }, 3000)) << "other.tif was replaced after No";
    EXPECT_EQ(QDir(CaptureFolder()).entryList(QDir::Files | QDir::Hidden), listed) << "No wrote something";

    const std::optional<int> status = CloseWithTheCloseBox();
    EXPECT_TRUE(status) << "the program still runs after its close box";
}

// Rows of a picture that hold a horizontal measuring line: each run of rows with at
// least `minRed` of the measuring red, as its middle row and the red's first and last
// column in that row.
struct RedLine {
    int row, first, last;
};
std::vector<RedLine> HorizontalRedLines(const QImage& picture, int minRed)
{
    std::vector<RedLine> lines;
    int start = -1;
    const auto close = [&](int end) {
        const int row = (start + end) / 2;
        int first = -1, last = -1;
        for (int x = 0; x < picture.width(); ++x)
            if (MeasureRed(picture.pixel(x, row))) {
                if (first < 0) first = x;
                last = x;
            }
        lines.push_back({row, first, last});
        start = -1;
    };
    for (int y = 0; y < picture.height(); ++y) {
        int red = 0;
        for (int x = 0; x < picture.width(); ++x) red += MeasureRed(picture.pixel(x, y)) ? 1 : 0;
        if (red >= minRed && start < 0) start = y;
        if (red < minRed && start >= 0) close(y - 1);
    }
    if (start >= 0) close(picture.height() - 1);
    return lines;
}

// Live video at its actual size, a line drawn, the wheel rolled five notches down
// (50 pixels), a second line drawn, and a capture with "Combined Measurement": on
// screen the first line moves up with the picture, and in the written picture both
// lines lie on the rows they were drawn over, 50 pixels further apart than on screen.
TEST_F(Journey, Step15_LiveMeasurementsStayOnThePictureWhenTheWheelScrollsIt)
{
    ASSERT_TRUE(StartAgain(QStringLiteral("scroll-measure"), {}));
    ASSERT_TRUE(WaitForLiveVideo()) << "no live video";

    // File Save: "Combined Measurement" on.
    ASSERT_TRUE(OpenCaptureSection(1)) << "the File Save section does not open";
    const int arrowY = SettledFoldArrows()[1].first.y();
    const std::vector<QPoint> checks = FindPicture(
        Screen(), SkinPicture(kCheckOff), In(QRect(10, 0, 120, H())).intersected(QRect(0, arrowY, 10000, 120)));
    ASSERT_FALSE(checks.empty()) << "no check box in the File Save section";
    const QPoint combined = checks.front() + Du(kArial8, 18, 40, 10, 10).topLeft() - Du(kArial8, 18, 26, 10, 10).topLeft();
    const QRect combinedArea(combined - QPoint(4, 4), QSize(24, 24));
    ASSERT_FALSE(FindPicture(Screen(), SkinPicture(kCheckOff), combinedArea).empty())
        << "the Combined Measurement check box is not where the panel's template puts it";
    s_input->Click(Centre(combined, kCheckOff));
    ASSERT_TRUE(Poll([&] { return !FindPicture(Screen(), SkinPicture(kCheckOn), combinedArea).empty(); }, kActMs))
        << "Combined Measurement does not tick";

    // The live tool bar's Actual Size: the camera's picture is larger than the window.
    const QRect column = In(QRect(W() - kToolColumnWidth, kCaptionHeight, kToolColumnWidth, H() - kCaptionHeight - kStripHeight));
    std::optional<QPoint> actual;
    Poll(
        [&] {
            for (int picture : {255, 252, 254, 253})
                if (const auto found = FindPicture(Screen(), SkinPicture(picture), column); !found.empty())
                    actual = Centre(found.front(), picture);
            return actual.has_value();
        },
        kActMs);
    ASSERT_TRUE(actual) << "no Actual Size button on the live tool bar";
    s_input->Click(*actual);
    std::this_thread::sleep_for(500ms);

    // The palette's Line tool.
    const auto windows = ExtraWindows();
    s_input->Click(At(232, 15)); // Measure
    const auto palette = WaitForNewWindow(windows, kActMs);
    ASSERT_TRUE(palette) << "Measure shows no measurement palette";
    std::vector<QPoint> lineButton;
    Poll([&] { lineButton = FindPicture(Screen(), SkinPicture(kPaletteLine), palette->rect); return !lineButton.empty(); }, kActMs);
    ASSERT_FALSE(lineButton.empty()) << "no Line button on the palette";
    const QRect area = ImageArea();
    const int left = std::max(area.left(), palette->rect.right()) + 40;
    const QRect lineArea(lineButton.front() - QPoint(3, 3), SkinPicture(kPaletteLine).size() + QSize(6, 6));
    const auto drawLine = [&](QPoint from, QPoint to) {
        // The Line tool, unless it is still on from the line before.
        if (!FindPicture(Screen(), SkinPicture(kPaletteLine), lineArea).empty())
            s_input->Click(Centre(lineButton.front(), kPaletteLine));
        s_input->Drag(from, to);
        s_input->MoveTo(area.bottomRight() - QPoint(5, 5));
    };
    // Red along a segment of the screen, new since `base`.
    const auto redAlong = [&](const QImage& screen, const QImage& base, QPoint from, QPoint to) {
        int n = 0;
        for (int i = 1; i < 20; ++i) {
            const QPoint p = from + (to - from) * i / 20;
            bool red = false;
            for (int dy = -2; dy <= 2 && !red; ++dy)
                red = MeasureRed(screen.pixel(p + QPoint(0, dy))) && !MeasureRed(base.pixel(p + QPoint(0, dy)));
            n += red ? 1 : 0;
        }
        return n;
    };

    const QPoint a1(left, area.top() + 220), a2(left + 200, area.top() + 220);
    const QImage beforeA = Screen();
    drawLine(a1, a2);
    ASSERT_TRUE(Poll([&] { return redAlong(Screen(), beforeA, a1, a2) >= 17; }, kActMs)) << "the first line is not drawn";

    // Five notches of the wheel down: the picture and the line move up 50 pixels.
    for (int i = 0; i < 5; ++i) s_input->Click(area.center(), 5);
    const QPoint up(0, -50);
    EXPECT_TRUE(Poll([&] { return redAlong(Screen(), beforeA, a1 + up, a2 + up) >= 17; }, kActMs))
        << "the first line did not move with the picture";

    const QPoint b1(left + 300, area.top() + 120), b2(left + 500, area.top() + 120);
    const QImage beforeB = Screen();
    drawLine(b1, b2);
    ASSERT_TRUE(Poll([&] { return redAlong(Screen(), beforeB, b1, b2) >= 17; }, kActMs)) << "the second line is not drawn";
    s_input->Click(At(232, 15)); // the palette goes
    EXPECT_TRUE(WaitWindowGone(palette->id, kActMs));

    const QStringList stillsBefore = Written(kStills);
    s_input->Key(XK_F9);
    const QStringList fresh = WaitForNewFiles(kStills, stillsBefore, 1, kActMs);
    ASSERT_EQ(fresh.size(), 1) << "F9 wrote no picture";
    QImage written;
    Poll([&] { written = QImage(fresh.front()); return !written.isNull(); }, kActMs);
    ASSERT_FALSE(written.isNull()) << "cannot read " << fresh.front().toStdString();
    written = written.convertToFormat(QImage::Format_RGB32);

    const std::vector<RedLine> lines = HorizontalRedLines(written, 150);
    std::string seen;
    for (const RedLine& l : lines) seen += " row " + std::to_string(l.row) + " columns " + std::to_string(l.first) + "-" + std::to_string(l.last);
    ASSERT_EQ(lines.size(), 2u) << "the measuring lines in " << fresh.front().toStdString() << ":" << seen;
    // The first line drawn is the lower one on screen and the left one.
    const RedLine& a = lines[1].first < lines[0].first ? lines[1] : lines[0];
    const RedLine& b = &a == &lines[0] ? lines[1] : lines[0];
    EXPECT_NEAR(a.row - b.row, (a1.y() - b1.y()) - 50, 3) << "the rows of the picture the lines were drawn over:" << seen;
    EXPECT_NEAR(b.first - a.first, b1.x() - a1.x(), 3) << seen;
    EXPECT_NEAR(a.last - a.first, a2.x() - a1.x(), 6) << "drawn at the picture's own scale:" << seen;

    const std::optional<int> status = CloseWithTheCloseBox();
    EXPECT_TRUE(status) << "the program still runs after its close box";
}

} // namespace
