// Zoom ladder, image placement and mapping, crop, panning, cross ruler and the
// routing of mouse input to the measurement library.
#include "EngineTestImages.h"
#include "EngineFakes.h"
#include "engine/ImageEngine.h"
#include "engine/ViewModes.h"
#include "platform/WindowRegistry.h"
#include "testsupport/NullMeasure.h"
#include "testsupport/TestSupport.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numeric>
#include <string>
#include <limits>
#include <memory>
#include <vector>

using namespace enginetest;

namespace {

// An engine holding a grey picture of w x h (PNG of one value: quick at any size).
EnginePtr EngineWithPicture(int w, int h)
{
    EnginePtr engine(CImageEngine::Create());
    // The size goes into the file name, so pictures of different sizes in one test do not
    // overwrite each other.
    const QString path = testsupport::TempRoot() + QStringLiteral("/pic%1x%2.png").arg(w).arg(h);
    // cv::Mat takes rows before columns, hence h before w.
    LqImage picture(cv::Mat(h, w, CV_8UC1, cv::Scalar(90)));
    EXPECT_TRUE(picture.Save(path, IMAGE_FORMAT_PNG));
    EXPECT_TRUE(engine->OpenImage(path, TRUE));
    return engine;
}

// The measurement library's object as far as the routing needs it.
class FakeMeasure : public testsupport::NullMeasure {
public:
    // One mouse call as it arrived: D for press, U for release, C for double-click, M for move,
    // with the point the engine passed on after its own conversion.
    struct Event {
        char kind;
        POINT p;
    };
    std::vector<Event> events;
    // The window and target kind of each SetMeasureWnd call, in order. A refused target change
    // shows as no new entry.
    std::vector<std::pair<HWND, int>> windows;

    void SetMeasureWnd(HWND wnd, int kind) override { windows.emplace_back(wnd, kind); }
    void OnLButtonDown(POINT p) override { events.push_back({'D', p}); }
    void OnLButtonUp(POINT p) override { events.push_back({'U', p}); }
    void OnLButtonDblClk(POINT p) override { events.push_back({'C', p}); }
    void OnMouseMove(POINT p) override { events.push_back({'M', p}); }
};

// A window that counts its repaints.
class PaintCounter : public QWidget, public MessageReceiver {
public:
    PaintCounter() : MessageReceiver(this) { resize(60, 40); }
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

// Installs a factory making FakeMeasure objects for the test's duration.
class MeasureFactoryScope {
public:
    // The lambda captures this, so the scope has to outlive each CreateMeasure call that may run
    // it. The tests declare it first, which also means it is destroyed after the engine.
    MeasureFactoryScope()
    {
        m_previous = SetMeasureFactory([this](HWND) {
            auto m = std::make_unique<FakeMeasure>();
            // The raw pointer is taken before the move, since m is null afterwards.
            last = m.get();
            return std::unique_ptr<IVexoMeasure>(std::move(m));
        });
    }
    ~MeasureFactoryScope() { SetMeasureFactory(std::move(m_previous)); }
    // Not owned: null until the factory has run, then valid only as long as the holder of the
    // returned unique_ptr keeps the object.
    FakeMeasure* last = nullptr;

private:
    MeasureFactory m_previous;
};

// The result is a bare bool, so a failing EXPECT_TRUE shows no coordinates; the table in
// ImageRectangle prints them itself for that reason.
bool SameRect(const RECT& a, const RECT& b)
{
    return a == b;
}

} // namespace

// The target value also reaches the measurement object as a plain int through SetMeasureWnd, so
// renumbering it would change what that object receives.
TEST(ViewGeometry, ModeAndTargetValuesAreFixed)
{
    EXPECT_EQ(VIEW_MODE_PAN, 0);
    EXPECT_EQ(VIEW_MODE_CROP, 1);
    EXPECT_EQ(VIEW_MODE_MEASURE, 2);
    EXPECT_EQ(MEASURE_TARGET_OVERLAY, 0);
    EXPECT_EQ(MEASURE_TARGET_VIEW, 1);
}

TEST(ViewGeometry, ZoomSteps)
{
    struct Case {
        float from, in, out;
    };
    // From 0.5 to 2 the steps are 0.5, 0.75, 1, 1.5 and 2; beyond that the zoom doubles or halves.
    // The limits look at the starting value, not the result: 12 still goes to 24, while 16 and 20
    // stay put going in. Going out, 0.0625 and 0.03 stay as they are and are not pulled up to the
    // limit.
    const Case cases[] = {
        {0.5f, 0.75f, 0.25f},   {0.75f, 1.0f, 0.5f},    {1.0f, 1.5f, 0.75f},  {1.5f, 2.0f, 1.0f},
        {2.0f, 4.0f, 1.5f},     {8.0f, 16.0f, 4.0f},    {16.0f, 16.0f, 8.0f}, {20.0f, 20.0f, 10.0f},
        {12.0f, 24.0f, 6.0f},   {0.37f, 0.74f, 0.185f}, {0.125f, 0.25f, 0.0625f},
        {0.0625f, 0.125f, 0.0625f}, {0.03f, 0.06f, 0.03f},
    };
    for (const Case& c : cases) {
        // Exact comparison of floats works here because doubling or halving changes only the
        // exponent: 0.37f times two is the same value as 0.74f.
        EXPECT_EQ(CImageEngine::ZoomInStep(c.from), c.in) << c.from;
        EXPECT_EQ(CImageEngine::ZoomOutStep(c.from), c.out) << c.from;
    }
}

TEST(ViewGeometry, ZoomLadderOnTheEngine)
{
    EnginePtr engine = EngineWithPicture(40, 30);
    std::vector<float> ins;
    // Five steps take the zoom from 1 to 16; the last two show that it stays there.
    for (int i = 0; i < 7; ++i) {
        engine->ZoomIn();
        ins.push_back(engine->GetZoom());
    }
    EXPECT_EQ(ins, (std::vector<float>{1.5f, 2.0f, 4.0f, 8.0f, 16.0f, 16.0f, 16.0f}));
    // Back to 1, so that the way out starts from a known step and not from 16.
    engine->ZoomActualSize();
    EXPECT_EQ(engine->GetZoom(), 1.0f);
    std::vector<float> outs;
    // Five steps reach 0.0625 and the sixth must leave it unchanged.
    for (int i = 0; i < 6; ++i) {
        engine->ZoomOut();
        outs.push_back(engine->GetZoom());
    }
    EXPECT_EQ(outs, (std::vector<float>{0.75f, 0.5f, 0.25f, 0.125f, 0.0625f, 0.0625f}));
}

TEST(ViewGeometry, ZoomChangesNeedAPictureAndAUsableValue)
{
    // Without a picture each of these calls is ignored and the zoom keeps its starting value of 1.
    EnginePtr empty(CImageEngine::Create());
    empty->SetZoom(3.0f);
    empty->ZoomIn();
    empty->ZoomToFit(RECT{0, 0, 100, 100});
    EXPECT_EQ(empty->GetZoom(), 1.0f);

    EnginePtr engine = EngineWithPicture(40, 30);
    // NaN needs its own case: it compares false with everything, so a plain test for "zero or
    // less" would let it through.
    for (float bad : {0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        engine->SetZoom(bad);
        EXPECT_EQ(engine->GetZoom(), 1.0f) << bad;
    }
    // An empty or inverted area would give zoom 0 or less.
    engine->ZoomToFit(RECT{0, 0, 0, 300});
    EXPECT_EQ(engine->GetZoom(), 1.0f);
    // The width is 10 - 50 = -40, which over a 40 wide picture would give a zoom of -1.
    engine->ZoomToFit(RECT{50, 50, 10, 10});
    EXPECT_EQ(engine->GetZoom(), 1.0f);
}

TEST(ViewGeometry, ZoomToFitTakesTheSmallerQuotient)
{
    EnginePtr engine = EngineWithPicture(4000, 3000);
    // Both quotients are 0.2 (800 / 4000 and 600 / 3000), so the picture fills the area with no
    // margin on either axis.
    engine->ZoomToFit(RECT{0, 0, 800, 600});
    EXPECT_EQ(engine->GetZoom(), 0.2f);
    EXPECT_TRUE(SameRect(engine->CalcImageRect(RECT{0, 0, 800, 600}), RECT{0, 0, 800, 600}));
    // The quotients are 0.1 for the width and 900 / 3000 = 0.3 for the height. At 0.3 the picture
    // would be 1200 wide in an area of 400. The area's origin plays no part, only its size.
    engine->ZoomToFit(RECT{10, 20, 410, 920}); // 400 x 900: width decides
    EXPECT_EQ(engine->GetZoom(), 400.0f / 4000.0f);
}

TEST(ViewGeometry, ImageRectangle)
{
    struct Case {
        int cw, ch, w, h;
        float z;
        RECT expected;
    };
    // Each axis is placed on its own: centred when the scaled picture is smaller than the client,
    // as in (500 - 200) / 2 = 150, and starting at 0 when it is larger. The third row has one of
    // each. A picture side of 0 or a zoom of 0 gives an empty rectangle at the origin.
    const Case cases[] = {
        {500, 400, 200, 100, 1.0f, {150, 150, 350, 250}},
        {800, 600, 4000, 3000, 0.2f, {0, 0, 800, 600}},
        {100, 100, 200, 50, 1.0f, {0, 25, 200, 75}},     // wider than the client: from 0
        {101, 100, 10, 10, 1.5f, {43, 42, 58, 57}},      // (101 - 15) / 2 = 43, 15 wide
        {300, 200, 100, 100, 0.37f, {131, 81, 168, 118}}, // 37 wide, left truncated from 131.5
        {500, 400, 0, 100, 1.0f, {0, 0, 0, 0}},
        {500, 400, 200, 100, 0.0f, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const RECT r = CImageEngine::CalcImageRect(c.cw, c.ch, c.w, c.h, c.z);
        EXPECT_TRUE(SameRect(r, c.expected))
            << c.cw << "x" << c.ch << " " << c.w << "x" << c.h << " @" << c.z << " -> " << r.left << "," << r.top
            << "," << r.right << "," << r.bottom;
    }
    // A product beyond int range is clamped, not wrapped.
    const RECT huge = CImageEngine::CalcImageRect(100, 100, 2000000000, 10, 16.0f);
    EXPECT_EQ(huge.left, 0);
    EXPECT_EQ(huge.right, std::numeric_limits<int>::max());
}

TEST(ViewGeometry, ViewToImage)
{
    EnginePtr engine = EngineWithPicture(200, 100);
    FakeView view(500, 400);
    struct Case {
        float z;
        POINT scroll, in, out;
    };
    // The conversion adds the scroll position, subtracts the picture's left and top in the client,
    // and divides by the zoom. In the last row (5 + 30) / 4 = 8.75 gives 8 and (7 + 10) / 4 = 4.25
    // gives 4.
    const Case cases[] = {
        {1.0f, {0, 0}, {150, 150}, {0, 0}},
        {1.0f, {0, 0}, {349, 249}, {199, 99}},
        {1.0f, {0, 0}, {100, 100}, {-50, -50}}, // outside: left to the caller (truncated toward zero)
        {2.0f, {0, 0}, {100, 150}, {25, 25}},   // 400 x 200 at left 50, top 100
        {4.0f, {30, 10}, {5, 7}, {8, 4}},       // 800 x 400 from 0, scrolled
    };
    for (const Case& c : cases) {
        engine->SetZoom(c.z);
        view.scroll = c.scroll;
        // ViewToImage overwrites its arguments, so each case works on copies and keeps the input
        // for the failure message.
        int x = c.in.x;
        int y = c.in.y;
        engine->ViewToImage(&view, x, y);
        EXPECT_EQ(x, c.out.x) << c.z << " " << c.in.x;
        EXPECT_EQ(y, c.out.y) << c.z << " " << c.in.y;
    }
    int x = 7;
    int y = 9;
    // With no view or no picture there is nothing to convert against, and the coordinates come
    // back untouched.
    engine->ViewToImage(nullptr, x, y);
    EXPECT_EQ(x, 7);
    EnginePtr empty(CImageEngine::Create());
    empty->ViewToImage(&view, x, y);
    EXPECT_EQ(y, 9);
}

TEST(ViewGeometry, RulerSpacing)
{
    struct Case {
        float z;
        int major;
        std::vector<int> minor;
    };
    // The ten minor gaps add up to the major one, and the remainder is spread one pixel at a time
    // from the front: 123 is 3 x 13 + 7 x 12, and 75 is 5 x 8 + 5 x 7. In the rows up to 1.6 the
    // major gap is 100 times the zoom but not below 40, so 0.3 and 0.37 both give 40. From 2.0 on,
    // a gap covers fewer picture pixels: 50 at 2.0, 20 at 5.0 and 10 at 16.0.
    const Case cases[] = {
        {0.75f, 75, {8, 8, 8, 8, 8, 7, 7, 7, 7, 7}},
        {0.3f, 40, {4, 4, 4, 4, 4, 4, 4, 4, 4, 4}},
        {0.4f, 40, {4, 4, 4, 4, 4, 4, 4, 4, 4, 4}},
        {1.0f, 100, {10, 10, 10, 10, 10, 10, 10, 10, 10, 10}},
        {1.6f, 160, {16, 16, 16, 16, 16, 16, 16, 16, 16, 16}},
        {2.0f, 100, {10, 10, 10, 10, 10, 10, 10, 10, 10, 10}},
        {4.0f, 200, {20, 20, 20, 20, 20, 20, 20, 20, 20, 20}},
        {5.0f, 100, {10, 10, 10, 10, 10, 10, 10, 10, 10, 10}},
        {16.0f, 160, {16, 16, 16, 16, 16, 16, 16, 16, 16, 16}},
        {0.37f, 40, {4, 4, 4, 4, 4, 4, 4, 4, 4, 4}},
        {1.23f, 123, {13, 13, 13, 12, 12, 12, 12, 12, 12, 12}},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so a result left over from the row before cannot pass.
        int major = 0;
        int minor[10] = {};
        CImageEngine::CalcRulerSpacing(c.z, major, minor);
        EXPECT_EQ(major, c.major) << c.z;
        EXPECT_EQ(std::vector<int>(minor, minor + 10), c.minor) << c.z;
    }
    // Every zoom change updates the style.
    EnginePtr engine = EngineWithPicture(40, 30);
    engine->SetZoom(0.75f);
    RulerStyle style;
    engine->GetRulerStyle(style);
    EXPECT_EQ(style.majorSpacing, 75);
    // The step from 0.75 leads to 1.0, where the gaps are 100 and 10.
    engine->ZoomIn();
    engine->GetRulerStyle(style);
    EXPECT_EQ(style.majorSpacing, 100);
    EXPECT_EQ(style.minorSpacing[9], 10);
}

TEST(ViewGeometry, RubberBandSetsCropRectangleAndSelection)
{
    EnginePtr engine = EngineWithPicture(200, 100);
    FakeView view(500, 400); // picture at 150, 150
    view.result = RECT{260, 240, 160, 170}; // dragged up and left: normalised
    // There is no crop rectangle yet, so the press hits nothing and a fresh band is drawn.
    // FakeView answers with the rectangle set in result.
    engine->TrackSelection(&view, 260, 240);
    ASSERT_EQ(view.tracks.size(), 1u);
    EXPECT_EQ(view.tracks[0].hit, TRACKER_HIT_NOTHING);
    EXPECT_TRUE(SameRect(engine->GetCropRect(), RECT{160, 170, 260, 240}));
    // The crop rectangle stays in view coordinates while the selection is in picture pixels: 160 -
    // 150 = 10 and 170 - 150 = 20, with the size unchanged at zoom 1.
    EXPECT_EQ(engine->GetCurrentImage().SelectionGetBox(), QRect(10, 20, 100, 70));

    // A press inside the rectangle moves it: the tracker gets the rectangle.
    view.result = RECT{170, 170, 270, 240};
    // The point (200, 200) lies within 160..260 by 170..240. The result is the same rectangle
    // moved 10 to the right, so only the selection's x changes, from 10 to 20.
    engine->TrackSelection(&view, 200, 200);
    ASSERT_EQ(view.tracks.size(), 2u);
    EXPECT_EQ(view.tracks[1].hit, TRACKER_HIT_MIDDLE);
    EXPECT_TRUE(SameRect(view.tracks[1].rect, RECT{160, 170, 260, 240}));
    EXPECT_EQ(engine->GetCurrentImage().SelectionGetBox(), QRect(20, 20, 100, 70));
}

TEST(ViewGeometry, EventDrivenTrackerFinishesTheGesture)
{
    EnginePtr engine = EngineWithPicture(200, 100);
    FakeView view(500, 400);
    view.scroll = POINT{0, 0};
    // The corners arrive swapped and are put in order before use, just as after TrackSelection:
    // 170 - 150 = 20 and 160 - 150 = 10.
    engine->FinishSelectionTrack(&view, RECT{250, 200, 170, 160}, TRUE);
    EXPECT_TRUE(SameRect(engine->GetCropRect(), RECT{170, 160, 250, 200}));
    EXPECT_EQ(engine->GetCurrentImage().SelectionGetBox(), QRect(20, 10, 80, 40));
    // FALSE reports a cancelled gesture. The rectangle passed with it is not taken over and the
    // crop rectangle is emptied, yet the selection made earlier stays.
    engine->FinishSelectionTrack(&view, RECT{170, 160, 250, 200}, FALSE);
    EXPECT_TRUE(engine->GetCropRect().IsRectEmpty());
    EXPECT_EQ(engine->GetCurrentImage().SelectionGetBox(), QRect(20, 10, 80, 40));
}

TEST(ViewGeometry, SelectionIsClippedToThePicture)
{
    EnginePtr engine = EngineWithPicture(200, 100);
    FakeView view(500, 400);
    // In picture pixels this is -50 to 450 on both axes, which is cut back to 0..200 and 0..100.
    engine->SetSelectionFromView(&view, RECT{100, 100, 600, 600});
    EXPECT_EQ(engine->GetCurrentImage().SelectionGetBox(), QRect(0, 0, 200, 100));
    // Nothing of this rectangle overlaps the picture, so the selection from the call before is
    // dropped, not kept.
    engine->SetSelectionFromView(&view, RECT{0, 0, 100, 100}); // wholly outside
    EXPECT_FALSE(engine->GetCurrentImage().SelectionIsValid());
}

TEST(ViewGeometry, CancelledRubberBandLeavesNoCropRectangleAndSelection)
{
    EnginePtr engine = EngineWithPicture(200, 100);
    FakeView view(500, 400);
    // A completed band comes first, so that there is a selection which the cancel could wrongly
    // change.
    view.result = RECT{160, 160, 200, 200};
    engine->TrackSelection(&view, 160, 160);
    const QRect before = engine->GetCurrentImage().SelectionGetBox();
    ASSERT_FALSE(before.isEmpty());

    view.cancel = true;
    engine->TrackSelection(&view, 400, 300); // a fresh band elsewhere, cancelled
    EXPECT_TRUE(engine->GetCropRect().IsRectEmpty());
    EXPECT_EQ(engine->GetCurrentImage().SelectionGetBox(), before);

    // A click without a drag gives a band of no size: the same as a cancel.
    view.result = RECT{160, 160, 200, 200};
    view.cancel = false;
    // Draws the first band again: the cancel emptied the crop rectangle, and it has to be filled
    // for the next check to mean anything.
    engine->TrackSelection(&view, 160, 160);
    // The width is 0 and the height 40; one side of no length is enough to count as no band.
    view.result = RECT{300, 300, 300, 340};
    engine->TrackSelection(&view, 300, 300);
    EXPECT_TRUE(engine->GetCropRect().IsRectEmpty());
    EXPECT_EQ(engine->GetCurrentImage().SelectionGetBox(), before);
}

TEST(ViewGeometry, CropCutsWidthToMultipleOfFour)
{
    struct Case {
        QRect selection;
        QSize expected;
    };
    // The width is rounded down to a multiple of four, 103 to 100 and 10 to 8, while the height
    // may be any number, such as 7.
    const Case cases[] = {
        {QRect(10, 5, 103, 40), QSize(100, 40)},
        {QRect(0, 0, 100, 100), QSize(100, 100)},
        {QRect(190, 0, 10, 7), QSize(8, 7)},
    };
    for (const Case& c : cases) {
        EnginePtr engine = EngineWithPicture(200, 100);
        FakeView view(500, 400); // picture at 150, 150, zoom 1
        // Any rectangle that is not empty will do; it is there so that the crop can be seen to
        // clear it.
        engine->SetCropRect(RECT{1, 1, 5, 5});
        // The picture starts at 150, 150 in the view, so the offset turns the wanted picture
        // pixels into view coordinates.
        engine->SetSelectionFromView(&view, RECT{150 + c.selection.x(), 150 + c.selection.y(),
                                                 150 + c.selection.x() + c.selection.width(),
                                                 150 + c.selection.y() + c.selection.height()});
        // Marked as saved first, so that the unsaved state checked below can come only from the
        // crop.
        engine->SetSaved();
        engine->CropToSelection();
        int w = 0;
        int h = 0;
        engine->GetImageSize(w, h);
        EXPECT_EQ(QSize(w, h), c.expected) << c.selection.width();
        EXPECT_TRUE(engine->GetCropRect().IsRectEmpty());
        EXPECT_FALSE(engine->IsSaved());
        EXPECT_EQ(QSize(engine->GetBaseImage().GetWidth(), engine->GetBaseImage().GetHeight()), c.expected)
            << "the base picture is cropped with the shown one";
        EXPECT_EQ(engine->GetRevertImage().GetWidth(), 200) << "the revert copy stays as opened";
    }
}

TEST(ViewGeometry, CropKeepsThePixelsOfTheBox)
{
    EnginePtr engine(CImageEngine::Create());
    const QString path = testsupport::TempRoot() + "/ramp.png";
    // A picture of one grey value would look the same wherever it was cut, so a wrong offset needs
    // a picture that varies. PNG is lossless, which allows a difference of exactly 0 at the end.
    const cv::Mat ramp = ColourRamp(64, 48);
    ASSERT_TRUE(LqImage(ramp).Save(path, IMAGE_FORMAT_PNG));
    ASSERT_TRUE(engine->OpenImage(path, TRUE));
    FakeView view(64, 48); // picture fills the client at 0, 0
    // The pixel lost to the rounding comes off the right: the box keeps its left edge at 5 and
    // holds columns 5 to 16.
    engine->SetSelectionFromView(&view, RECT{5, 7, 18, 30}); // 13 wide -> 12
    engine->CropToSelection();
    const LqImage cropped = engine->GetCurrentImage();
    ASSERT_EQ(cropped.GetWidth(), 12);
    ASSERT_EQ(cropped.GetHeight(), 23);
    EXPECT_EQ(MaxDifference(cropped.Pixels(), ramp(cv::Rect(5, 7, 12, 23))), 0);
}

// A crop holds through every later edit, is what a save writes, and only Undo
// brings the whole picture back.
TEST(ViewGeometry, CropSurvivesLaterEditsAndTheSaveUntilUndo)
{
    const cv::Mat ramp = ColourRamp(64, 48);
    const QString path = testsupport::TempRoot() + "/crop-then-edit.png";
    ASSERT_TRUE(LqImage(ramp).Save(path, IMAGE_FORMAT_PNG));
    const QSize cropped(20, 16);
    struct Case {
        const char* edit;
        std::function<void(CImageEngine&)> apply;
        QSize expected; // after the edit
    };
    // Each edit runs right after the crop and must work on the 20 x 16 picture. If one started
    // again from the opened picture, the size would jump back to 64 x 48. Turning swaps the sides
    // to 16 x 20.
    const Case cases[] = {
        {"brightness", [](CImageEngine& e) { e.SetBrightness(40); e.ApplyAdjustments(); }, cropped},
        {"levels", [](CImageEngine& e) { e.ApplyLevelsNow(30, 200); e.ApplyAdjustments(); }, cropped},
        {"sharpen", [](CImageEngine& e) { e.SetSharpness(12); e.ApplyAdjustments(); }, cropped},
        {"rotate", [](CImageEngine& e) { e.RotateRight(); e.SetContrast(20); e.ApplyAdjustments(); },
         cropped.transposed()},
        {"histogram", [](CImageEngine& e) { e.ComputeHistogram(); e.AutoLevels(); }, cropped},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit);
        EnginePtr engine(CImageEngine::Create());
        ASSERT_TRUE(engine->OpenImage(path, TRUE));
        FakeView view(64, 48); // the picture fills the client at 0, 0
        engine->SetSelectionFromView(&view, RECT{8, 6, 8 + 22, 6 + 16}); // 22 wide -> 20
        engine->CropToSelection();
        c.apply(*engine);
        int w = 0;
        int h = 0;
        engine->GetImageSize(w, h);
        EXPECT_EQ(QSize(w, h), c.expected);
        if (std::string(c.edit) == "histogram") {
            // Every pixel counted is one of the crop's: 20 x 16 of them.
            const AdjustmentState& a = engine->Adjustments();
            const long long counted = std::accumulate(a.histogram, a.histogram + 256, 0LL);
            // Dividing by three drops less than one count in each of the 256 bins, so the sum may
            // fall short of 320 by less than 256. Counting the whole picture would give about 64 x
            // 48 = 3072, well outside that margin.
            EXPECT_NEAR(counted, 20 * 16, 256) << "bins hold a third of the three channels' counts each";
        }

        const QString saved = testsupport::TempRoot() + "/crop-then-edit-" + c.edit + ".png";
        // The save goes to a new name, so the opened file stays whole for the next case.
        ASSERT_TRUE(engine->SaveImageAs(saved));
        LqImage back;
        ASSERT_TRUE(back.Load(saved, IMAGE_FORMAT_PNG));
        EXPECT_EQ(QSize(back.GetWidth(), back.GetHeight()), c.expected) << "the file holds the crop";

        engine->RevertAdjustments();
        engine->GetImageSize(w, h);
        EXPECT_EQ(QSize(w, h), QSize(64, 48)) << "Undo gives the whole picture back";
        EXPECT_EQ(MaxDifference(engine->GetCurrentImage().Pixels(), ramp), 0);
        // A further edit after the revert shows whether some part of the crop was left behind: it
        // would bring the size back to 20 x 16.
        engine->SetBrightness(10);
        engine->ApplyAdjustments();
        engine->GetImageSize(w, h);
        EXPECT_EQ(QSize(w, h), QSize(64, 48)) << "and adjusts it whole";
    }
}

TEST(ViewGeometry, CropNeedsAValidSelection)
{
    EnginePtr engine = EngineWithPicture(200, 100);
    FakeView view(500, 400);
    engine->CropToSelection(); // no selection
    int w = 0;
    int h = 0;
    engine->GetImageSize(w, h);
    EXPECT_EQ(w, 200);
    // Narrower than 4 pixels: nothing would be left, so nothing is cropped.
    engine->SetSelectionFromView(&view, RECT{150, 150, 153, 200});
    engine->CropToSelection();
    engine->GetImageSize(w, h);
    EXPECT_EQ(w, 200);
    EXPECT_EQ(h, 100);

    EnginePtr empty(CImageEngine::Create());
    empty->CropToSelection();
    EXPECT_FALSE(empty->HasImage());
}

TEST(ViewGeometry, ClearSelectionEmptiesBoth)
{
    EnginePtr engine = EngineWithPicture(200, 100);
    FakeView view(500, 400);
    view.result = RECT{160, 160, 200, 200};
    // Fills both the crop rectangle and the selection, so that there is something to clear.
    engine->TrackSelection(&view, 160, 160);
    ASSERT_FALSE(engine->GetCropRect().IsRectEmpty());
    engine->ClearSelection();
    EXPECT_TRUE(engine->GetCropRect().IsRectEmpty());
    EXPECT_FALSE(engine->GetCurrentImage().SelectionIsValid());
}

TEST(ViewGeometry, TrackerHitTest)
{
    const RECT r{100, 100, 200, 160};
    const int s = kCropTrackerHandleSize;
    struct Case {
        POINT p;
        int hit;
    };
    // The rectangle's right and bottom edges do not belong to it, so (100, 100) is inside but
    // (200, 160) is already on a handle. Handles lie outside the rectangle, at the corners and at
    // the middle of each side: (150, 99) hits the top one, (120, 99) falls between two. On the
    // left, 96 hits and 95 misses, which puts the handle size at 4.
    const Case cases[] = {
        {{150, 130}, TRACKER_HIT_MIDDLE},         {{100, 100}, TRACKER_HIT_MIDDLE},
        {{100 - s, 100 - s}, TRACKER_HIT_TOP_LEFT}, {{200, 99}, TRACKER_HIT_TOP_RIGHT},
        {{200, 160}, TRACKER_HIT_BOTTOM_RIGHT},   {{99, 163}, TRACKER_HIT_BOTTOM_LEFT},
        {{150, 99}, TRACKER_HIT_TOP},             {{201, 130}, TRACKER_HIT_RIGHT},
        {{150, 160}, TRACKER_HIT_BOTTOM},         {{96, 130}, TRACKER_HIT_LEFT},          {{95, 130}, TRACKER_HIT_NOTHING},
        {{120, 99}, TRACKER_HIT_NOTHING},         {{300, 300}, TRACKER_HIT_NOTHING},
    };
    for (const Case& c : cases) EXPECT_EQ(CropTrackerHitTest(r, c.p), c.hit) << c.p.x << "," << c.p.y;
    // An empty rectangle has no handles, not even for a point on its own corner.
    EXPECT_EQ(CropTrackerHitTest(RECT{}, POINT{0, 0}), TRACKER_HIT_NOTHING);
}

TEST(ViewGeometry, PanScrollsByTheMouseMovement)
{
    EnginePtr engine = EngineWithPicture(1000, 800);
    FakeView view(400, 300);
    // The scroll range is the total less the client: 1000 - 400 = 600 across and 800 - 300 = 500
    // down.
    view.total = SIZE{1000, 800};
    view.scroll = POINT{100, 50};
    engine->BeginPan(&view, 200, 150);
    // The picture follows the mouse, so the scroll position moves the other way: 20 to the left
    // gives 100 + 20 = 120, and 20 down gives 50 - 20 = 30.
    engine->PanTo(&view, 180, 170);
    EXPECT_EQ(view.scroll, (POINT{120, 30}));
    EXPECT_EQ(view.cursorSets, 1);
    // Far past the edges: held in the scroll range.
    engine->PanTo(&view, 399, 299); // still over the picture
    EXPECT_EQ(view.scroll, (POINT{0, 0}));
    // A new start point is needed here, otherwise the movement would be measured from the earlier
    // gesture. From (10, 10) to (0, 0) the scroll position grows by 10 on both axes.
    engine->BeginPan(&view, 10, 10);
    engine->PanTo(&view, 0, 0);
    EXPECT_EQ(view.scroll, (POINT{10, 10}));
    view.scroll = POINT{590, 490};
    engine->BeginPan(&view, 300, 250);
    // 590 + 200 and 490 + 200 both pass the end of the range and are held at 600 and 500.
    engine->PanTo(&view, 100, 50);
    EXPECT_EQ(view.scroll, (POINT{600, 500}));
}

TEST(ViewGeometry, PanWithinTheClientOrOffThePicture)
{
    EnginePtr engine = EngineWithPicture(200, 100);
    FakeView view(500, 400); // picture at 150, 150 .. 350, 250
    view.total = SIZE{200, 100};
    engine->BeginPan(&view, 200, 200);
    // The picture is smaller than the client, so the position cannot leave 0, but the move still
    // counts as one scroll and one cursor change.
    engine->PanTo(&view, 210, 190);
    EXPECT_EQ(view.scroll, (POINT{0, 0})) << "no scroll range: position 0";
    EXPECT_EQ(view.scrollSets, 1);
    engine->PanTo(&view, 20, 20); // outside the picture: nothing
    EXPECT_EQ(view.scrollSets, 1);
    EXPECT_EQ(view.cursorSets, 1);

    EnginePtr empty(CImageEngine::Create());
    empty->BeginPan(&view, 0, 0);
    empty->PanTo(&view, 10, 10);
    EXPECT_EQ(view.scrollSets, 1);
}

TEST(ViewGeometry, RulerCentreAndHitBands)
{
    EnginePtr engine = EngineWithPicture(200, 100);
    // The ruler is placed from this stored rectangle, so it has to be set before the centre is
    // asked for. The middle is 150 + 100 = 250 and 150 + 50 = 200.
    engine->SetImageRect(RECT{150, 150, 350, 250});
    engine->SetZoom(1.0f);
    EXPECT_EQ(engine->GetRulerCenterInView(), (POINT{250, 200}));

    EXPECT_FALSE(engine->BeginRulerDrag(250, 200)) << "hidden ruler";
    engine->ShowRuler(TRUE);
    struct Case {
        POINT p;
        BOOL on;
    };
    // Each arm of the cross can be grabbed from 8 pixels before its line to 7 after it, so 192 and
    // 207 hit while 191 and 208 miss. The arms end with the picture: 150 to 349 across and 150 to
    // 249 down.
    const Case cases[] = {
        {{250, 200}, TRUE}, {{160, 192}, TRUE},  {{160, 207}, TRUE},  {{160, 208}, FALSE},
        {{160, 191}, FALSE}, {{242, 160}, TRUE}, {{258, 160}, FALSE}, {{149, 200}, FALSE},
        {{350, 200}, FALSE}, {{250, 249}, TRUE}, {{250, 250}, FALSE},
    };
    FakeView view(500, 400);
    for (const Case& c : cases) {
        EXPECT_EQ(engine->IsOverRuler(&view, c.p.x, c.p.y, 0, 0), c.on) << c.p.x << "," << c.p.y;
        EXPECT_EQ(engine->BeginRulerDrag(c.p.x, c.p.y), c.on) << c.p.x << "," << c.p.y;
        // Ends the drag that a hit has started, so that the next case begins with none in
        // progress.
        engine->EndRulerDrag();
    }
    // Scrolled view: the double-click test adds the scroll position.
    view.scroll = POINT{0, 50};
    // 150 + 50 = 200 is the centre's row. In the next check 200 + 50 = 250 lies just below the
    // picture, though the point would hit without the scroll.
    EXPECT_TRUE(engine->IsOverRuler(&view, 250, 150, 0, 0));
    EXPECT_FALSE(engine->IsOverRuler(&view, 160, 200, 0, 0));
}

TEST(ViewGeometry, RulerDragMovesTheCentre)
{
    EnginePtr engine = EngineWithPicture(200, 100);
    engine->ShowRuler(TRUE);
    engine->SetZoom(2.0f);
    engine->SetImageRect(RECT{10, 20, 410, 220});
    EXPECT_FALSE(engine->DragRuler(100, 100)) << "no drag in progress";
    EXPECT_FALSE(engine->EndRulerDrag());

    ASSERT_TRUE(engine->BeginRulerDrag(210, 120)); // the middle
    EXPECT_TRUE(engine->IsRulerDragging());
    // (111 - 10) / 2 = 50.5 and (61 - 20) / 2 = 20.5 are cut to 50 and 20. Going back gives 10 +
    // 50 * 2 = 110 and 20 + 20 * 2 = 60: the centre sits on whole picture pixels, so it can lag
    // behind the mouse.
    EXPECT_TRUE(engine->DragRuler(111, 61));
    EXPECT_EQ(engine->GetRulerCenter(), (POINT{50, 20}));
    EXPECT_EQ(engine->GetRulerCenterInView(), (POINT{110, 60}));
    // Clamped into the image rectangle.
    EXPECT_TRUE(engine->DragRuler(-500, 9000));
    EXPECT_EQ(engine->GetRulerCenter(), (POINT{0, 99}));
    EXPECT_TRUE(engine->EndRulerDrag());
    EXPECT_FALSE(engine->IsRulerDragging());

    // The Default of the ruler properties returns to the middle even where the
    // truncated quotient would give 0.
    engine->SetImageRect(RECT{0, 0, 400, 200});
    // The pair -1, -1 stands for the middle and not for a position: 400 / 2 = 200 and 200 / 2 =
    // 100.
    engine->SetRulerCenter(-1, -1);
    EXPECT_EQ(engine->GetRulerCenterInView(), (POINT{200, 100}));
}

TEST(ViewGeometry, MeasureRoutingByTarget)
{
    MeasureFactoryScope factory;
    // The windows are declared before the engine and so outlive it; the engine knows them only by
    // their handles.
    PaintCounter viewWindow;
    PaintCounter overlayWindow;
    EnginePtr engine = EngineWithPicture(200, 100);
    EXPECT_EQ(engine->GetMeasureTarget(), MEASURE_TARGET_VIEW) << "no measurement object";
    engine->CreateMeasure(viewWindow.GetSafeHwnd());
    ASSERT_NE(factory.last, nullptr);
    FakeMeasure& m = *factory.last;
    engine->SetOverlayWindow(overlayWindow.GetSafeHwnd());
    engine->SetImageRect(RECT{150, 150, 350, 250});
    FakeView view(500, 400);

    // With the view as target, the last two arguments, the overlay's offset, are left out of the
    // sum. The scroll position is added and the picture's corner subtracted.
    engine->MeasureLButtonDown(&view, 150, 150, 7, 9);   // top-left corner, unscrolled
    engine->MeasureMouseMove(&view, 100, 100, 7, 9);     // outside: ignored
    engine->MeasureMouseMove(&view, 350, 200, 7, 9);     // right edge excluded
    view.scroll = POINT{30, 40};
    // 160 + 30 - 150 = 40 and 170 + 40 - 150 = 60.
    engine->MeasureLButtonUp(&view, 160, 170, 7, 9);
    ASSERT_EQ(m.events.size(), 2u);
    EXPECT_EQ(m.events[0].kind, 'D');
    EXPECT_EQ(m.events[0].p, (POINT{0, 0}));
    EXPECT_EQ(m.events[1].kind, 'U');
    EXPECT_EQ(m.events[1].p, (POINT{40, 60}));

    engine->SetMeasureTarget(MEASURE_TARGET_OVERLAY);
    EXPECT_EQ(engine->GetMeasureTarget(), MEASURE_TARGET_OVERLAY);
    ASSERT_EQ(m.windows.size(), 1u);
    EXPECT_EQ(m.windows[0].first, overlayWindow.GetSafeHwnd());
    EXPECT_EQ(m.windows[0].second, MEASURE_TARGET_OVERLAY);
    // On the overlay the offset takes the place of the scroll position: 160 + 7 - 150 = 17 and 170
    // + 9 - 150 = 29. The view is still scrolled by 30, 40, which must not show in the result.
    engine->MeasureLButtonDblClk(&view, 160, 170, 7, 9);
    ASSERT_EQ(m.events.size(), 3u);
    EXPECT_EQ(m.events[2].kind, 'C');
    EXPECT_EQ(m.events[2].p, (POINT{17, 29}));

    // The ruler's double-click test takes the overlay's offset on the overlay.
    engine->ShowRuler(TRUE);
    EXPECT_TRUE(engine->IsOverRuler(&view, 170, 160, 0, 40)); // (170, 200): horizontal band
    // If the scroll position were added here, the point would become (200, 200) and hit the
    // horizontal arm.
    EXPECT_FALSE(engine->IsOverRuler(&view, 170, 160, 0, 0));

    engine->MeasureMouseMove(nullptr, 160, 170, 0, 0);
    EXPECT_EQ(m.events.size(), 3u) << "no view";
    // Switching back hands the view's window to the measurement object again, so the engine has to
    // remember the handle from CreateMeasure.
    engine->SetMeasureTarget(MEASURE_TARGET_VIEW);
    EXPECT_EQ(engine->GetMeasureTarget(), MEASURE_TARGET_VIEW);
    EXPECT_EQ(m.windows.back().first, viewWindow.GetSafeHwnd());
}

TEST(ViewGeometry, MeasureTargetNeedsItsWindow)
{
    MeasureFactoryScope factory;
    PaintCounter viewWindow;
    EnginePtr engine = EngineWithPicture(20, 10);
    engine->SetMeasureTarget(MEASURE_TARGET_OVERLAY); // no object yet
    EXPECT_EQ(engine->GetMeasureTarget(), MEASURE_TARGET_VIEW);
    engine->CreateMeasure(viewWindow.GetSafeHwnd());
    ASSERT_NE(factory.last, nullptr);
    engine->SetMeasureTarget(MEASURE_TARGET_OVERLAY); // no overlay window
    EXPECT_EQ(engine->GetMeasureTarget(), MEASURE_TARGET_VIEW);
    {
        PaintCounter gone;
        // The window is destroyed at the end of this block while the engine still holds its
        // handle, so having a handle is not enough for the switch.
        engine->SetOverlayWindow(gone.GetSafeHwnd());
    }
    engine->SetMeasureTarget(MEASURE_TARGET_OVERLAY); // its window has gone
    EXPECT_EQ(engine->GetMeasureTarget(), MEASURE_TARGET_VIEW);
    // None of the three refused switches reached the measurement object.
    EXPECT_TRUE(factory.last->windows.empty());
}

TEST(ViewGeometry, InvalidateMeasureTargetRepaintsItsWindow)
{
    MeasureFactoryScope factory;
    PaintCounter viewWindow;
    PaintCounter overlayWindow;
    // A hidden widget gets no paint events, so both windows are shown and must have painted once
    // before anything is counted.
    viewWindow.show();
    overlayWindow.show();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return viewWindow.paints > 0 && overlayWindow.paints > 0; }));
    EnginePtr engine = EngineWithPicture(20, 10);
    engine->InvalidateMeasureTarget(); // no object: nothing
    engine->CreateMeasure(viewWindow.GetSafeHwnd());
    engine->SetOverlayWindow(overlayWindow.GetSafeHwnd());
    engine->SetMeasureTarget(MEASURE_TARGET_OVERLAY);
    // Lets repaints still waiting from the first show or the switch arrive now; they would
    // otherwise be counted as the result of the call under test.
    testsupport::PumpEvents(50);
    const int viewPaints = viewWindow.paints;
    const int overlayPaints = overlayWindow.paints;
    engine->InvalidateMeasureTarget();
    // The repaint comes through the event loop and not within the call, hence the wait. The view's
    // count is compared after it, when a repaint of the wrong window has had time to arrive.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return overlayWindow.paints > overlayPaints; }));
    EXPECT_EQ(viewWindow.paints, viewPaints);
}
