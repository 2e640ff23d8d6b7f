// The print layout: adding pictures, fitting, cells and placement on the 400 x 574
// preview, drawing the preview and the printer page on a QImage.
#include "EngineFakes.h"
#include "engine/ImageEngine.h"
#include "testsupport/TestSupport.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using testsupport::ColorDistance;
using testsupport::PixelAt;

namespace {

using enginetest::EnginePtr;

// The dialog's preview box: 400 x 574 at (10, 20); its page area A is then
// (30, 80, 390, 554), 360 x 474.
const RECT kPreview{10, 20, 410, 594};
// Far from both white and black, so a picture pixel cannot be mistaken for paper, border or text.
const QColor kRed(220, 30, 30);

// The date source is replaced by a fixed day, so the date text and its width on the page do not
// change from run to run.
EnginePtr NewEngine()
{
    EnginePtr engine(CImageEngine::Create());
    engine->SetPrintDateSource([] { return QDate(2024, 3, 5); });
    return engine;
}

// Writes a picture of one colour. Scaling leaves such a picture uniform and PNG loses nothing, so
// the tests can compare single pixels exactly, right up to the edge.
QString WritePicture(int w, int h, const QString& name, const QColor& colour = kRed)
{
    const QString path = testsupport::TempRoot() + QLatin1Char('/') + name;
    // OpenCV takes rows before columns, hence h before w, and stores the channels as blue, green,
    // red.
    const cv::Mat pixels(h, w, CV_8UC3, cv::Scalar(colour.blue(), colour.green(), colour.red()));
    EXPECT_TRUE(LqImage(pixels).Save(path, IMAGE_FORMAT_PNG));
    return path;
}

// Returns void because ASSERT_TRUE needs that. A failure ends only this helper, and the calling
// test goes on.
void AddPictures(CImageEngine& engine, const std::vector<QSize>& sizes)
{
    // The file numbers start at 0 on each call, so a second call in the same test writes over
    // p0.png of the first.
    int i = 0;
    for (const QSize s : sizes)
        ASSERT_TRUE(engine.AddPrintImage(WritePicture(s.width(), s.height(), QStringLiteral("p%1.png").arg(i++))));
}

// The fill is needed: a new QImage holds undefined pixels, and the checks below take white to mean
// that nothing was drawn.
QImage Canvas(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// The canvas reaches past the preview box, which ends at (410, 594), so drawing just outside the
// box is caught too. Painting the preview also carries out a pending layout, so tests call this
// before they read the rectangles.
QImage Preview(CImageEngine& engine)
{
    QImage canvas = Canvas(420, 600);
    QPainter painter(&canvas);
    engine.DrawPrintPreview(&painter);
    return canvas;
}

// The page printed with those metrics on a white canvas of the given size.
QImage PrintedPage(CImageEngine& engine, QSize canvas, const PrintPageMetrics& metrics)
{
    QImage page = Canvas(canvas.width(), canvas.height());
    {
        // The inner block ends the painter before the page is returned.
        QPainter painter(&page);
        engine.DrawPrintPage(&painter, metrics);
    }
    return page;
}

// Bounding box of everything not white within rect (null when blank).
QRect InkBox(const QImage& image, const QRect& rect)
{
    // Starts as a null rectangle; uniting it with the first inked pixel gives that pixel alone.
    // The distance limit of 80 leaves out the faint edges of smoothed text.
    QRect box;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (ColorDistance(PixelAt(image, x, y), Qt::white) > 80) box |= QRect(x, y, 1, 1);
    return box;
}

// Exact match with no tolerance, fit for borders, flat pictures and bare paper but not for text.
bool Is(const QImage& image, int x, int y, const QColor& c)
{
    return ColorDistance(PixelAt(image, x, y), c) == 0;
}

} // namespace

// The size is side times percent over 100, and one less when that division leaves no remainder, as
// in all these rows: 300 at 100 % gives 299, and 2000 at 18 % gives 360 - 1 = 359. A product of 0
// stays 0 and does not become -1. The last row goes up to 65535 * 800 = 52428000, well within an
// int.
TEST(PrintLayout, ScaledSizeIsOnePixelShortWhenExact)
{
    struct Case {
        int side, percent, size;
    } cases[] = {{100, 100, 99}, {300, 100, 299}, {200, 300, 599}, {2000, 18, 359}, {1000, 18, 179},
                 {150, 50, 74},  {1, 100, 0},     {0, 100, 0},     {100, 0, 0},     {65535, 800, 524279}};
    for (const Case& c : cases) EXPECT_EQ(PrintScaledSize(c.side, c.percent), c.size) << c.side << " " << c.percent;
}

// Lays out one to four pictures and compares the rectangles kept in the items. Rectangles exclude
// their right and bottom edges.
TEST(PrintLayout, ExamplesOfThePreviewPage)
{
    struct Case {
        const char* name;
        std::vector<QSize> pictures;
        BOOL fixed;
        int percent;
        std::vector<int> multiples;
        std::vector<RECT> cells;
        std::vector<RECT> images;
        // When given, the clip differs from the image rectangle because the picture is larger than
        // its cell; the clip then ends at the cell's right and bottom edges.
        std::vector<RECT> clips; // empty: the image rectangles
    };
    // One 300 x 200 picture becomes 299 x 199, centred in the 360 x 474 cell: left 30 + (360 -
    // 299) / 2 = 60, top 80 + (474 - 199) / 2 = 217. Two cells are (474 - 2 * 20) / 2 = 217 high,
    // three are (474 - 3 * 20) / 3 = 138. Fitting shrinks but does not enlarge: 2000 x 1000 takes
    // the smaller of 18 % and 47 %, while 300 x 200 stays at 100 %. A picture too large for its
    // cell starts at the cell's top left corner.
    const Case cases[] = {
        {"one 300x200", {{300, 200}}, FALSE, 100, {100}, {{30, 80, 390, 554}}, {{60, 217, 359, 416}}, {}},
        {"two",
         {{300, 200}, {300, 200}},
         FALSE,
         100,
         {100, 100},
         {{30, 80, 390, 297}, {30, 317, 390, 534}},
         {{60, 89, 359, 288}, {60, 326, 359, 525}},
         {}},
        {"three",
         {{200, 100}, {200, 100}, {200, 100}},
         FALSE,
         100,
         {100, 100, 100},
         {{30, 80, 390, 218}, {30, 238, 390, 376}, {30, 396, 390, 534}},
         {{110, 99, 309, 198}, {110, 257, 309, 356}, {110, 415, 309, 514}},
         {}},
        {"four",
         {{100, 100}, {100, 100}, {100, 100}, {100, 100}},
         FALSE,
         100,
         {100, 100, 100, 100},
         {{30, 80, 205, 297}, {215, 80, 390, 297}, {30, 316, 205, 533}, {215, 316, 390, 533}},
         // The third sits one pixel lower than the fourth.
         {{68, 139, 167, 238}, {253, 139, 352, 238}, {68, 376, 167, 475}, {253, 375, 352, 474}},
         {}},
        {"2000x1000 shrinks to 18 %", {{2000, 1000}}, FALSE, 100, {18}, {{30, 80, 390, 554}}, {{30, 227, 389, 406}},
         {}},
        {"300 % of 200x200 is cut at the cell",
         {{200, 200}},
         TRUE,
         300,
         {300},
         {{30, 80, 390, 554}},
         {{30, 80, 629, 679}},
         {{0, 0, 390, 554}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnginePtr engine = NewEngine();
        engine->SetPrintArea(kPreview);
        // Mode and percentage are set before the pictures are added, because an item takes them
        // over when it joins the list. The whole record is read, changed and written back, so the
        // area set above is kept.
        PrintSettings settings = engine->GetPrintSettings();
        settings.fixedMultiple = c.fixed;
        settings.multiplePercent = c.percent;
        engine->SetPrintSettings(settings);
        AddPictures(*engine, c.pictures);
        Preview(*engine);
        const PrintSettings laid = engine->GetPrintSettings();
        // Both flags were raised by adding the pictures; painting the preview did the layout and
        // cleared them.
        EXPECT_FALSE(laid.layoutDirty);
        EXPECT_FALSE(laid.fitDirty);
        ASSERT_EQ(laid.items.size(), c.pictures.size());
        for (std::size_t k = 0; k < laid.items.size(); ++k) {
            const PrintImageItem& item = laid.items[k];
            SCOPED_TRACE(k);
            EXPECT_EQ(item.multiplePercent, c.multiples[k]);
            EXPECT_EQ(item.previewCellRect, c.cells[k]);
            EXPECT_EQ(item.previewImageRect, c.images[k]);
            EXPECT_EQ(item.previewClipRect, c.clips.empty() ? c.images[k] : c.clips[k]);
            const RECT& cell = c.cells[k];
            // The caption strip starts 3 below the cell and ends 20 below it: for a cell ending at
            // 554 it is 557 to 574.
            EXPECT_EQ(item.previewCaptionRect, (RECT{cell.left, cell.bottom + 3, cell.right, cell.bottom + 20}));
        }
    }
}

// The fixed mode belongs to the item, not to the list. At 250 % the 100 x 100 picture is 249 high,
// more than the 217 of a cell for two, so fitting it again by mistake would lower its percentage.
TEST(PrintLayout, FixedPicturesKeepTheirMultipleWhenTheListGrows)
{
    EnginePtr engine = NewEngine();
    engine->SetPrintArea(kPreview);
    PrintSettings settings = engine->GetPrintSettings();
    settings.fixedMultiple = TRUE;
    settings.multiplePercent = 250;
    engine->SetPrintSettings(settings);
    AddPictures(*engine, {{100, 100}});
    Preview(*engine);
    // A Full-mode picture joins: it is fitted, the fixed one is not.
    settings = engine->GetPrintSettings();
    // Affects only pictures added from here on; the first item keeps the mode it joined with.
    settings.fixedMultiple = FALSE;
    engine->SetPrintSettings(settings);
    AddPictures(*engine, {{1000, 1000}});
    Preview(*engine);
    const PrintSettings laid = engine->GetPrintSettings();
    EXPECT_EQ(laid.items[0].multiplePercent, 250);
    // The height decides: the cell is 360 x 217, which allows 36 % across but only 21 % down,
    // rounded down from 21.7.
    EXPECT_EQ(laid.items[1].multiplePercent, 21); // 217 / 1000
}

// Covers what a new item holds, which files are refused, and that settings can be copied out and
// back cheaply.
TEST(PrintLayout, AddingPictures)
{
    EnginePtr engine = NewEngine();
    const QString tif = testsupport::TempRoot() + QStringLiteral("/cell.01.tif");
    // 20 rows by 30 columns, so the width checked below is 30.
    ASSERT_TRUE(LqImage(cv::Mat(20, 30, CV_8UC1, cv::Scalar(7))).Save(tif, IMAGE_FORMAT_TIF));
    ASSERT_TRUE(engine->AddPrintImage(tif));
    PrintSettings s = engine->GetPrintSettings();
    ASSERT_EQ(s.items.size(), 1u);
    // Only the last extension is removed; an earlier dot stays part of the title.
    EXPECT_EQ(s.items[0].title, QStringLiteral("cell.01"));
    EXPECT_EQ(s.items[0].path, tif);
    EXPECT_EQ(s.items[0].image.GetWidth(), 30);
    EXPECT_EQ(s.dateText, QStringLiteral("2024-03-05"));
    // Adding a picture only marks the layout and the fit as pending. The rectangles are worked out
    // at the next painting.
    EXPECT_TRUE(s.layoutDirty);
    EXPECT_TRUE(s.fitDirty);
    EXPECT_FALSE(s.items[0].fixedMultiple);
    EXPECT_TRUE(s.items[0].fitDirty);

    // Nothing is added for a name without extension or a file that does not load.
    const QString noExt = testsupport::TempRoot() + QStringLiteral("/picture");
    // The content is that of the picture that loaded above, so it is the missing extension alone
    // that gets this file refused.
    QFile::copy(tif, noExt);
    const QString broken = testsupport::TempRoot() + QStringLiteral("/broken.png");
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    // Closing writes the buffered bytes to disk before the engine tries to load the file.
    f.close();
    for (const QString& path : {noExt, broken, testsupport::TempRoot() + QStringLiteral("/missing.png")})
        EXPECT_FALSE(engine->AddPrintImage(path)) << path.toStdString();
    EXPECT_EQ(engine->GetPrintImageCount(), 1);

    // A record copied out shares the pictures and comes back whole.
    s = engine->GetPrintSettings();
    s.showBorder = FALSE;
    engine->SetPrintSettings(s);
    EXPECT_FALSE(engine->GetPrintSettings().showBorder);
    // The same data pointer on both sides: copying the settings record shares the pixels, so
    // reading, changing and writing it back does not duplicate the pictures.
    EXPECT_EQ(engine->GetPrintSettings().items[0].image.Pixels().data, s.items[0].image.Pixels().data);
}

// Moves the settings away from their defaults first, so that a value the clearing forgot would
// show.
TEST(PrintLayout, ClearingResetsEverythingButTheArea)
{
    EnginePtr engine = NewEngine();
    engine->SetPrintArea(kPreview);
    AddPictures(*engine, {{50, 40}, {60, 30}});
    PrintSettings s = engine->GetPrintSettings();
    s.fixedMultiple = TRUE;
    s.multiplePercent = 333;
    s.showDate = s.showBorder = s.showFileName = FALSE;
    // No preview is painted in between, so the layout and fit flags are still raised when the list
    // is cleared.
    engine->SetPrintSettings(s);
    engine->ClearPrintImages();
    const PrintSettings cleared = engine->GetPrintSettings();
    EXPECT_TRUE(cleared.items.empty());
    EXPECT_EQ(cleared.multiplePercent, 100);
    EXPECT_FALSE(cleared.fixedMultiple);
    EXPECT_FALSE(cleared.layoutDirty);
    EXPECT_FALSE(cleared.fitDirty);
    EXPECT_TRUE(cleared.showDate && cleared.showBorder && cleared.showFileName);
    // The date text is filled in when a picture is added, so an empty list has none.
    EXPECT_TRUE(cleared.dateText.isEmpty());
    EXPECT_EQ(cleared.previewArea, kPreview);
}

// Checks the drawn pixels on both sides of each edge, then switches the extras off and paints
// again.
TEST(PrintLayout, PreviewDrawsBorderPictureCaptionAndDate)
{
    EnginePtr engine = NewEngine();
    engine->SetPrintArea(kPreview);
    ASSERT_TRUE(engine->AddPrintImage(WritePicture(300, 200, QStringLiteral("cell01.png"))));
    const QImage shot = Preview(*engine);
    const QColor black(0, 0, 0);
    // Border: the cell (30, 80, 390, 554), right and bottom exclusive.
    EXPECT_TRUE(Is(shot, 30, 80, black));
    // The last border pixel is one inside the exclusive corner (390, 554). The white pixel at (31,
    // 81) below shows that the line is one pixel wide.
    EXPECT_TRUE(Is(shot, 389, 553, black));
    EXPECT_TRUE(Is(shot, 390, 300, Qt::white));
    EXPECT_TRUE(Is(shot, 31, 81, Qt::white));
    // Picture (60, 217, 359, 416).
    EXPECT_TRUE(Is(shot, 60, 217, kRed));
    EXPECT_TRUE(Is(shot, 358, 415, kRed));
    EXPECT_TRUE(Is(shot, 359, 415, Qt::white));
    EXPECT_TRUE(Is(shot, 60, 416, Qt::white));
    // "cell01" centred at 7 pixels a character: from 30 + (360 - 42) / 2 = 189.
    const QRect caption = InkBox(shot, QRect(30, 555, 360, 40));
    ASSERT_FALSE(caption.isNull());
    EXPECT_GE(caption.left(), 188);
    EXPECT_LE(caption.right(), 189 + 42 + 4);
    // The strip begins 3 below the cell's bottom edge at 554, hence 557.
    EXPECT_GE(caption.top(), 557);
    EXPECT_LE(caption.bottom(), 557 + 12);
    // The date "2024-03-05" starts 7 pixels a character left of the area's right
    // edge (digits are wider than that, so it runs a little past), 40 above its top.
    const QRect date = InkBox(shot, QRect(250, 30, 170, 45));
    ASSERT_FALSE(date.isNull());
    EXPECT_GE(date.left(), 390 - 70);
    EXPECT_LE(date.left(), 390 - 70 + 3);
    EXPECT_GE(date.top(), 40);
    EXPECT_LE(date.bottom(), 40 + 12);

    // With border, caption and date off, the picture must stay where it was: these switches
    // control drawing and do not move the layout.
    PrintSettings s = engine->GetPrintSettings();
    s.showBorder = s.showFileName = s.showDate = FALSE;
    engine->SetPrintSettings(s);
    const QImage bare = Preview(*engine);
    EXPECT_TRUE(Is(bare, 30, 80, Qt::white));
    EXPECT_TRUE(InkBox(bare, QRect(30, 555, 360, 40)).isNull());
    EXPECT_TRUE(InkBox(bare, QRect(250, 30, 170, 45)).isNull());
    EXPECT_TRUE(Is(bare, 60, 217, kRed));
}

// Without an area, or with more than four pictures, nothing is drawn at all, neither border nor
// date.
TEST(PrintLayout, NothingIsDrawnWithoutAreaOrWithTooManyPictures)
{
    EnginePtr engine = NewEngine();
    AddPictures(*engine, {{300, 200}});
    // No preview area: the cells would be negative.
    const QImage blank = Preview(*engine);
    EXPECT_TRUE(InkBox(blank, blank.rect()).isNull());
    // These metrics are usable, so the page stays blank because its layout starts from the preview
    // area, which is missing.
    const QImage page = PrintedPage(*engine, {200, 300}, PrintPageMetrics{4800, 6888, 600, 600});
    EXPECT_TRUE(InkBox(page, page.rect()).isNull());
    // Once the area is given the kept flags lay it out.
    engine->SetPrintArea(kPreview);
    // The blank attempts above did not clear the pending flags, so setting the area is enough and
    // the picture need not be added again.
    EXPECT_TRUE(Is(Preview(*engine), 60, 217, kRed));
    // A new area lays it out again.
    engine->SetPrintArea(RECT{0, 0, 400, 574});
    const QImage moved = Preview(*engine);
    // The new area lies 10 to the left and 20 above the first, so the picture's corner moves from
    // (60, 217) to (50, 197).
    EXPECT_TRUE(Is(moved, 50, 197, kRed));
    EXPECT_TRUE(Is(moved, 349, 396, Qt::white));

    // With the picture already in the list this makes five, one more than the layout has cells
    // for.
    AddPictures(*engine, {{10, 10}, {10, 10}, {10, 10}, {10, 10}});
    ASSERT_EQ(engine->GetPrintImageCount(), 5);
    const QImage five = Preview(*engine);
    EXPECT_TRUE(InkBox(five, five.rect()).isNull());
}

// Checks that a page is laid out in printer pixels from the preview layout, and that the text
// grows with the resolution.
TEST(PrintLayout, SixHundredDpiPageScalesLayoutAndFont)
{
    // No preview was painted: the page lays the list out itself.
    EnginePtr engine = NewEngine();
    engine->SetPrintArea(kPreview);
    ASSERT_TRUE(engine->AddPrintImage(WritePicture(300, 200, QStringLiteral("cell01.png"))));
    // The canvas has the size given in the metrics, so a canvas pixel is a printer pixel. The
    // factors are 4800 / 400 = 12 and 6888 / 574 = 12.
    const QImage page = PrintedPage(*engine, {4800, 6888}, PrintPageMetrics{4800, 6888, 600, 600});
    const PrintImageItem item = engine->GetPrintSettings().items[0];
    EXPECT_EQ(item.previewImageRect, (RECT{60, 217, 359, 416}));
    // 12 printer pixels a preview pixel both ways: page area (240, 720, 4560, 6408).
    EXPECT_EQ(item.pageCellRect, (RECT{240, 720, 4560, 6408}));
    // The preview size 299 x 199 is multiplied by 12 to 3588 x 2388 and then centred anew in the
    // page cell: 240 + (4320 - 3588) / 2 = 606 and 720 + (5688 - 2388) / 2 = 2370.
    EXPECT_EQ(item.pageImageRect, (RECT{606, 2370, 4194, 4758}));
    EXPECT_EQ(item.pageClipRect, item.pageImageRect);
    // The caption distances grow by 12 too: 6408 + 3 * 12 = 6444 and 6408 + 20 * 12 = 6648.
    EXPECT_EQ(item.pageCaptionRect, (RECT{240, 6444, 4560, 6648}));

    const QColor black(0, 0, 0);
    EXPECT_TRUE(Is(page, 240, 720, black));
    EXPECT_TRUE(Is(page, 4559, 6407, black));
    EXPECT_TRUE(Is(page, 241, 721, Qt::white));
    EXPECT_TRUE(Is(page, 606, 2370, kRed));
    EXPECT_TRUE(Is(page, 4193, 4757, kRed));
    EXPECT_TRUE(Is(page, 4194, 4757, Qt::white));
    // Captions in a 72 x 42 font (6 x the preview's 12 x 7 at 600 dpi), centred at 42
    // pixels a character: "cell01" from 240 + (4320 - 252) / 2 = 2274.
    const QRect caption = InkBox(page, QRect(240, 6420, 4320, 300));
    ASSERT_FALSE(caption.isNull());
    EXPECT_GE(caption.left(), 2270);
    EXPECT_LE(caption.right(), 2274 + 252 + 20);
    EXPECT_GE(caption.width(), 150);
    EXPECT_GE(caption.top(), 6444);
    // The lower limits on width and height fail if the text is still drawn in the preview's
    // 12-pixel font.
    EXPECT_GE(caption.height(), 40);
    EXPECT_LE(caption.height(), 72);
    // The date: 42 pixels a character left of 4560, 240 above the area.
    const QRect date = InkBox(page, QRect(3600, 400, 1200, 300));
    ASSERT_FALSE(date.isNull());
    EXPECT_GE(date.left(), 4560 - 420);
    EXPECT_LE(date.left(), 4560 - 420 + 15);
    EXPECT_GE(date.top(), 480);
    EXPECT_GE(date.height(), 40);
    EXPECT_LE(date.bottom(), 480 + 72);
}

// In whole numbers 200 / 400 and 300 / 574 are both 0. The factors are held at 1 or more, so the
// picture keeps its preview size and is cut at the cell instead.
TEST(PrintLayout, SmallLowResolutionPageKeepsFactorsOfOne)
{
    // 200 x 300 at 72 dpi: every factor would be 0, shrinking the page to nothing.
    EnginePtr engine = NewEngine();
    engine->SetPrintArea(kPreview);
    ASSERT_TRUE(engine->AddPrintImage(WritePicture(300, 200, QStringLiteral("cell01.png"))));
    const QImage page = PrintedPage(*engine, {200, 300}, PrintPageMetrics{200, 300, 72, 72});
    const PrintImageItem item = engine->GetPrintSettings().items[0];
    // With a factor of 1 the margins are those of the preview: 20 left and right, 60 above and 40
    // below, which leaves 180 and 260 on a 200 x 300 page.
    EXPECT_EQ(item.pageCellRect, (RECT{20, 60, 180, 260}));
    EXPECT_EQ(item.pageImageRect, (RECT{20, 60, 319, 259}));
    // Each side of the clip takes the nearer edge: the cell's 180 across, since the picture would
    // run to 319, and the picture's own 259 down, since it ends before the cell does.
    EXPECT_EQ(item.pageClipRect, (RECT{0, 0, 180, 259}));
    EXPECT_TRUE(Is(page, 179, 100, kRed));
    EXPECT_TRUE(Is(page, 181, 100, Qt::white));
    // The caption is written in a 12-pixel font.
    const QRect caption = InkBox(page, QRect(20, 262, 160, 30));
    ASSERT_FALSE(caption.isNull());
    EXPECT_GE(caption.height(), 5);
}

// DrawView given page metrics prints the picture list, even though the engine itself has no image
// open.
TEST(PrintLayout, ViewPrintsTheListWithoutAPicture)
{
    // A view with fixed answers, just enough to call DrawView; it has no scrolling and refuses
    // crop tracking.
    struct View : IScrollView {
        RECT GetViewClientRect() const override { return RECT{0, 0, 300, 200}; }
        POINT GetViewScrollPosition() const override { return POINT{}; }
        SIZE GetViewTotalSize() const override { return SIZE{}; }
        void SetViewScrollPosition(POINT) override {}
        void SetPanCursor() override {}
        BOOL TrackCropRect(POINT, RECT&, int) override { return FALSE; }
    } view;
    EnginePtr engine = NewEngine();
    engine->SetPrintArea(kPreview);
    const PrintPageMetrics metrics{800, 1148, 96, 96}; // twice the preview
    // Uses a fresh white canvas for each run, so the second page shows nothing left from the
    // first.
    auto print = [&] {
        QImage page = Canvas(800, 1148);
        QPainter p(&page);
        engine->DrawView(&view, &p, &metrics);
        return page;
    };
    // An empty list prints nothing (no background either).
    EXPECT_TRUE(InkBox(print(), QRect(0, 0, 800, 1148)).isNull());
    ASSERT_TRUE(engine->AddPrintImage(WritePicture(300, 200, QStringLiteral("cell01.png"))));
    // Adding to the print list does not open the picture in the engine, so the page below can come
    // only from the list.
    ASSERT_FALSE(engine->HasImage());
    const QImage page = print();
    // Page area (40, 120, 760, 1068); the picture 598 x 398 centred in it.
    EXPECT_TRUE(Is(page, 40, 120, QColor(0, 0, 0)));
    // At twice the preview the picture is 598 x 398 in a 720 x 948 area, which gives offsets of
    // (720 - 598) / 2 = 61 and (948 - 398) / 2 = 275.
    EXPECT_TRUE(Is(page, 40 + 61, 120 + 275, kRed));
}

// The two resolutions differ, so swapping the horizontal and vertical values would be noticed.
TEST(PrintLayout, MetricsOfPaintDevices)
{
    QImage image(300, 200, QImage::Format_RGB32);
    // 23622 dots a metre times 0.0254 is 599.9988, so the resolution has to be rounded; cutting
    // off the fraction would give 599.
    image.setDotsPerMeterX(23622); // 600 dpi
    image.setDotsPerMeterY(11811); // 300 dpi
    const PrintPageMetrics m = PrintPageMetrics::FromDevice(image);
    EXPECT_EQ(m.horzRes, 300);
    EXPECT_EQ(m.vertRes, 200);
    EXPECT_EQ(m.logPixelsX, 600);
    EXPECT_EQ(m.logPixelsY, 300);
    QPdfWriter pdf(testsupport::TempRoot() + QStringLiteral("/metrics.pdf"));
    pdf.setResolution(600);
    const PrintPageMetrics p = PrintPageMetrics::FromDevice(pdf);
    EXPECT_EQ(p.logPixelsX, 600);
    EXPECT_EQ(p.horzRes, pdf.width());
    // The default page is upright, so it has more pixels down than across.
    EXPECT_GT(p.vertRes, p.horzRes);
}
