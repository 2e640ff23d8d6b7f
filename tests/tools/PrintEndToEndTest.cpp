// Printing end to end: the layout dialog's Print goes to the image view's print
// command, which prints through the print service into a PDF; page 1 is rasterised
// with poppler and probed where the layout put each piece. Also the direct print,
// the preview, Ctrl+P, a cancelled dialog and an empty page.
#include "PrintFixture.h"

#include <QDate>
#include <QFileInfo>
#include <poppler-qt6.h>

namespace printtest {
namespace {

constexpr double kRenderDpi = 100.0;

// Page 1 of a PDF printed by PdfPrintService, with the map from printer pixels (the
// painter's, origin at the printable corner) to the rendered image.
struct RenderedPage {
    QImage image;
    QPointF origin; // printable corner in printer pixels from the paper's corner
    double scale = kRenderDpi / 600.0;

    QPoint Map(int x, int y) const
    {
        return QPoint(qRound((origin.x() + x) * scale), qRound((origin.y() + y) * scale));
    }
    QColor At(int x, int y) const
    {
        const QPoint p = Map(x, y);
        return image.pixelColor(p);
    }
    QRect MapRect(const RECT& r) const
    {
        return QRect(Map(r.left, r.top), Map(r.right, r.bottom)).normalized();
    }
};

RenderedPage Render(const PdfPrintService& service)
{
    RenderedPage page;
    std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(service.output);
    EXPECT_TRUE(doc && !doc->isLocked());
    if (!doc) return page;
    EXPECT_EQ(doc->numPages(), 1);
    std::unique_ptr<Poppler::Page> first = doc->page(0);
    if (!first) return page;
    page.image = first->renderToImage(kRenderDpi, kRenderDpi).convertToFormat(QImage::Format_RGB32);
    const std::unique_ptr<QPrinter> printer = service.MakePrinter();
    page.origin = printer->pageRect(QPrinter::DevicePixel).topLeft();
    return page;
}

TEST_F(PrintTest, PrintButtonPutsTheLayoutOnAPdfPage)
{
    CPrintLayoutDlg* dlg = OpenDialog();
    ASSERT_NE(dlg, nullptr);
    Engine().SetPrintDateSource([] { return QDate(2024, 3, 5); });
    Load(dlg, WritePicture(QStringLiteral("red.png"), 300, 200, QColor(220, 30, 30)));
    Load(dlg, WritePicture(QStringLiteral("blue.png"), 200, 300, QColor(30, 30, 220)));
    testsupport::PumpEvents(); // the preview lays the page out
    // The picture on show goes away: the page still prints.
    Engine().ReleaseImages();

    ClickOn(dlg, CPrintLayoutDlg::IDC_PRINT);
    Engine().SetPrintDateSource(nullptr);
    EXPECT_EQ(printer->asks, std::vector<bool>{true});
    ASSERT_TRUE(QFileInfo::exists(printer->output));

    // A4 less 10 mm margins at 600 dpi: 4488 x 6543 printer pixels, so 11 printer
    // pixels per preview pixel both ways.
    const PrintSettings s = Settings();
    ASSERT_EQ(s.items.size(), 2u);
    EXPECT_EQ(s.items[0].pageImageRect.Width(), 11 * s.items[0].previewImageRect.Width());
    EXPECT_EQ(s.items[1].pageImageRect.Height(), 11 * s.items[1].previewImageRect.Height());

    const RenderedPage page = Render(*printer);
    ASSERT_FALSE(page.image.isNull());
    const QColor colours[] = {QColor(220, 30, 30), QColor(30, 30, 220)};
    for (int k = 0; k < 2; ++k) {
        const PrintImageItem& item = s.items[static_cast<std::size_t>(k)];
        const RECT& im = item.pageImageRect;
        EXPECT_TRUE(Near(page.At((im.left + im.right) / 2, (im.top + im.bottom) / 2), colours[k], 12)) << k;
        // Inside the cell, beside the picture: page white; the border is drawn.
        const RECT& cell = item.pageCellRect;
        const int beside = (cell.left + im.left) / 2;
        EXPECT_TRUE(Near(page.At(beside, (im.top + im.bottom) / 2), Qt::white)) << k;
        const QRect edge = page.MapRect(RECT{cell.left - 6, cell.top + 60, cell.left + 6, cell.bottom - 60});
        EXPECT_TRUE(testsupport::RegionDiffersFrom(page.image, edge, Qt::white, 80)) << k;
        // The caption below the cell.
        const QRect caption = page.MapRect(item.pageCaptionRect);
        EXPECT_TRUE(testsupport::RegionDiffersFrom(page.image, caption, Qt::white, 80)) << k;
    }
    // The date right-aligned above the page area, in the 72 x 42 font of 600 dpi:
    // 10 characters of 42 printer pixels.
    const RECT cell0 = s.items[0].pageCellRect;
    const int areaRight = cell0.right;
    const int areaTop = cell0.top;
    const RECT date{areaRight - 420, areaTop - 240, areaRight, areaTop - 240 + 72};
    EXPECT_TRUE(testsupport::RegionDiffersFrom(page.image, page.MapRect(date), Qt::white, 80));
    const RECT leftOfDate{0, areaTop - 240, areaRight - 440, areaTop - 240 + 72};
    EXPECT_FALSE(testsupport::RegionDiffersFrom(page.image, page.MapRect(leftOfDate), Qt::white, 30));
}

TEST_F(PrintTest, PrintCommandsOfTheView)
{
    AddShellCreationHook([](IShellFrame& f) { LinkPrintTools(f); });
    MakeFrame(1280, 800);
    const HWND view = View()->GetSafeHwnd();
    const auto run = [&](UINT command) { return SendMessage(view, WM_COMMAND, command, 0); };

    // An empty page starts no job.
    EXPECT_TRUE(run(ID_FILE_PRINT));
    EXPECT_TRUE(printer->asks.empty());
    ASSERT_TRUE(Engine().AddPrintImage(WritePicture(QStringLiteral("a.png"), 80, 60)));

    struct Case {
        const char* what;
        UINT command;
        bool cancel;
        std::vector<bool> asks;
        int previews;
        bool written;
    };
    const Case cases[] = {
        {"print, cancelled", ID_FILE_PRINT, true, {true}, 0, false},
        {"print", ID_FILE_PRINT, false, {true}, 0, true},
        {"print direct", ID_FILE_PRINT_DIRECT, false, {false}, 0, true},
        {"preview", ID_FILE_PRINT_PREVIEW, false, {}, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(printer->output);
        printer->asks.clear();
        printer->previews = 0;
        printer->cancel = c.cancel;
        EXPECT_TRUE(run(c.command));
        EXPECT_EQ(printer->asks, c.asks);
        EXPECT_EQ(printer->previews, c.previews);
        EXPECT_EQ(QFileInfo::exists(printer->output), c.written);
        if (c.written) {
            const RenderedPage page = Render(*printer);
            const RECT im = Settings().items[0].pageImageRect;
            EXPECT_TRUE(Near(page.At((im.left + im.right) / 2, (im.top + im.bottom) / 2), QColor(200, 40, 40), 12));
        }
    }

    // Ctrl+P is the print command.
    printer->asks.clear();
    printer->cancel = true;
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    QTest::keyClick(View(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(printer->asks, std::vector<bool>{true});
}

} // namespace
} // namespace printtest
