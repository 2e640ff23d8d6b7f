// The print layout dialog in a frame over the real engine: enabling by the number of
// pictures, Load and thumbnail picks, the option and mode handlers on the engine's
// record, Enter and Esc, Close All, closing and reopening, and the preview it paints.
#include "PrintFixture.h"

namespace printtest {
namespace {

using Dlg = CPrintLayoutDlg;

bool Enabled(Dlg* dlg, int id)
{
    return GetDlgItem(dlg, id)->isEnabled();
}

TEST_F(PrintTest, EnablingFollowsThePictureCount)
{
    Dlg* dlg = OpenDialog();
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Print"));
    EXPECT_EQ(dlg->PreviewRect().size(), QSize(400, 574));
    EXPECT_EQ(Settings().previewArea.toQRect(), dlg->PreviewRect());

    const int options[] = {Dlg::IDC_DATE,  Dlg::IDC_DATE_LABEL, Dlg::IDC_BORDER, Dlg::IDC_BORDER_LABEL,
                           Dlg::IDC_FILENAME, Dlg::IDC_FILENAME_LABEL, Dlg::IDC_FULL, Dlg::IDC_FULL_LABEL,
                           Dlg::IDC_FIXED, Dlg::IDC_FIXED_LABEL, Dlg::IDC_MULTIPLE};
    struct Case {
        int pictures;
        bool options, load, closeAllAndPrint;
    };
    const Case cases[] = {{0, false, true, false}, {1, true, true, true}, {4, true, false, true}};
    int have = 0;
    for (const Case& c : cases) {
        for (; have < c.pictures; ++have)
            Load(dlg, WritePicture(QStringLiteral("p%1.png").arg(have), 60, 40));
        ASSERT_EQ(Engine().GetPrintImageCount(), c.pictures);
        for (int id : options) {
            // In Full mode the field stays off while the other options are on.
            const bool expected = id == Dlg::IDC_MULTIPLE ? false : c.options;
            EXPECT_EQ(Enabled(dlg, id), expected) << c.pictures << " pictures, control " << id;
        }
        EXPECT_EQ(Enabled(dlg, Dlg::IDC_LOAD), c.load) << c.pictures;
        EXPECT_EQ(Enabled(dlg, Dlg::IDC_CLOSE_ALL), c.closeAllAndPrint) << c.pictures;
        EXPECT_EQ(Enabled(dlg, Dlg::IDC_PRINT), c.closeAllAndPrint) << c.pictures;
        EXPECT_TRUE(Enabled(dlg, Dlg::IDC_EXIT));
    }
}

TEST_F(PrintTest, LoadAddsPicturesFromThePathPanelsFolder)
{
    panels.folder = testsupport::TempRoot();
    Dlg* dlg = OpenDialog();
    // Before the first picture the boxes show unchecked; the field the layout's 100.
    EXPECT_EQ(dlg->Button(Dlg::IDC_DATE)->GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(dlg->MultipleEdit()->text(), QStringLiteral("100"));

    testsupport::Ui().Clear();
    Load(dlg, WritePicture(QStringLiteral("cells/slide 1.png"), 60, 40));
    const auto asked = testsupport::Ui().CallsOf(QStringLiteral("GetOpenFileName"));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, QStringLiteral("Open image file"));
    PrintSettings s = Settings();
    ASSERT_EQ(s.items.size(), 1u);
    EXPECT_EQ(s.items[0].title, QStringLiteral("slide 1"));
    // The boxes now show the engine's settings: all on, Full.
    for (int id : {Dlg::IDC_DATE, Dlg::IDC_FILENAME, Dlg::IDC_BORDER, Dlg::IDC_FULL})
        EXPECT_EQ(dlg->Button(id)->GetCheck(), BST_CHECKED) << id;
    EXPECT_EQ(dlg->Button(Dlg::IDC_FIXED)->GetCheck(), BST_UNCHECKED);

    // A file that does not load, and a cancelled file dialog, add nothing.
    const QString junk = testsupport::TempRoot() + QStringLiteral("/junk.png");
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    f.close();
    Load(dlg, junk);
    QTest::mouseClick(dlg->Button(Dlg::IDC_LOAD), Qt::LeftButton);
    EXPECT_EQ(Engine().GetPrintImageCount(), 1);
    EXPECT_TRUE(testsupport::Ui().MessageTexts().isEmpty());
}

TEST_F(PrintTest, ThumbnailPicksJoinThePageUntilItIsFull)
{
    Dlg* dlg = OpenDialog();
    for (int i = 0; i < 5; ++i) thumbs.files << WritePicture(QStringLiteral("t%1.png").arg(i), 30 + i, 20);
    testsupport::Ui().Clear();

    // The document hands picked pictures to the dialog instead of opening them.
    const auto shownPath = [] {
        ImageFileInfo info;
        Engine().GetImageFileInfo(info);
        return info.path;
    };
    const QString shown = shownPath();
    doc->m_nFileIndex = 2;
    EXPECT_FALSE(doc->OnOpenDocument(thumbs.files[2], OpenSource::ThumbnailPick));
    ASSERT_TRUE(testsupport::WaitUntil([] { return Engine().GetPrintImageCount() == 1; }));
    EXPECT_EQ(Settings().items[0].path, thumbs.files[2]);
    EXPECT_EQ(shownPath(), shown);

    // An index the list no longer has is ignored.
    SendMessage(dlg->GetSafeHwnd(), WM_PRINT_ADD_IMAGE, 99, 0);
    EXPECT_EQ(Engine().GetPrintImageCount(), 1);

    for (WPARAM i : {0, 1, 3}) SendMessage(dlg->GetSafeHwnd(), WM_PRINT_ADD_IMAGE, i, 0);
    ASSERT_EQ(Engine().GetPrintImageCount(), 4);
    EXPECT_FALSE(Enabled(dlg, Dlg::IDC_LOAD));
    EXPECT_TRUE(testsupport::Ui().MessageTexts().isEmpty());

    SendMessage(dlg->GetSafeHwnd(), WM_PRINT_ADD_IMAGE, 4, 0);
    EXPECT_EQ(Engine().GetPrintImageCount(), 4);
    EXPECT_EQ(testsupport::Ui().MessageTexts(), QStringList{QStringLiteral("Print images are full!")});
}

TEST_F(PrintTest, OptionBoxesSwitchTheRecord)
{
    Dlg* dlg = OpenDialog();
    Load(dlg, WritePicture(QStringLiteral("a.png"), 60, 40));
    struct Case {
        int id;
        BOOL PrintSettings::*flag;
    };
    for (const Case& c : {Case{Dlg::IDC_DATE, &PrintSettings::showDate},
                          Case{Dlg::IDC_FILENAME, &PrintSettings::showFileName},
                          Case{Dlg::IDC_BORDER, &PrintSettings::showBorder}}) {
        ClickOn(dlg, c.id);
        EXPECT_FALSE(Settings().*c.flag) << c.id;
        EXPECT_EQ(dlg->Button(c.id)->GetCheck(), BST_UNCHECKED) << c.id;
        ClickOn(dlg, c.id);
        EXPECT_TRUE(Settings().*c.flag) << c.id;
    }
    EXPECT_EQ(Engine().GetPrintImageCount(), 1) << "options keep the pictures";
}

TEST_F(PrintTest, ModesAndTheMultipleField)
{
    Dlg* dlg = OpenDialog();
    // 360 x 474 of the page area: a 720 x 200 picture fits at 50 %.
    Load(dlg, WritePicture(QStringLiteral("wide.png"), 720, 200));
    LayOut();
    EXPECT_EQ(Multiples(), std::vector<int>{50});

    // Enter applies the field to every picture, also in Full mode with the field off.
    dlg->MultipleEdit()->setText(QStringLiteral("30"));
    QTest::keyClick(dlg->MultipleEdit(), Qt::Key_Return);
    EXPECT_TRUE(dlg->isVisible()) << "Enter closes nothing";
    EXPECT_EQ(Settings().multiplePercent, 30);
    EXPECT_FALSE(Settings().fixedMultiple);
    LayOut();
    EXPECT_EQ(Multiples(), std::vector<int>{30});
    EXPECT_EQ(Settings().items[0].previewImageRect.Width(), 215);

    // Full fits again.
    ClickOn(dlg, Dlg::IDC_FULL);
    LayOut();
    EXPECT_EQ(Multiples(), std::vector<int>{50});
    EXPECT_FALSE(dlg->MultipleEdit()->isEnabled());

    // Fixed Multiple after typing without Enter takes the last applied percentage.
    dlg->MultipleEdit()->setText(QStringLiteral("70"));
    ClickOn(dlg, Dlg::IDC_FIXED);
    EXPECT_TRUE(Settings().fixedMultiple);
    EXPECT_EQ(dlg->Button(Dlg::IDC_FIXED)->GetCheck(), BST_CHECKED);
    EXPECT_EQ(dlg->Button(Dlg::IDC_FULL)->GetCheck(), BST_UNCHECKED);
    EXPECT_TRUE(dlg->MultipleEdit()->isEnabled());
    EXPECT_EQ(dlg->MultipleEdit()->text(), QStringLiteral("30"));
    LayOut();
    EXPECT_EQ(Multiples(), std::vector<int>{30});

    // Esc applies too, and a picture added afterwards leaves the fixed ones alone.
    dlg->MultipleEdit()->setText(QStringLiteral("20"));
    QTest::keyClick(dlg->MultipleEdit(), Qt::Key_Escape);
    EXPECT_TRUE(dlg->isVisible()) << "Esc closes nothing";
    Load(dlg, WritePicture(QStringLiteral("small.png"), 100, 100));
    LayOut();
    EXPECT_EQ(Multiples(), (std::vector<int>{20, 20}));
    EXPECT_EQ(Engine().GetPrintImageCount(), 2) << "Enter and Esc pressed no button";

    // Characters other than Enter and Esc change nothing.
    dlg->MultipleEdit()->setText(QStringLiteral("40"));
    QTest::keyClick(dlg->MultipleEdit(), Qt::Key_Tab);
    EXPECT_EQ(Settings().multiplePercent, 20);
}

TEST_F(PrintTest, AnEmptiedPercentageKeepsTheLastValidOne)
{
    Dlg* dlg = OpenDialog();
    Load(dlg, WritePicture(QStringLiteral("wide.png"), 720, 200));
    LayOut();
    ClickOn(dlg, Dlg::IDC_FIXED);
    ASSERT_TRUE(dlg->MultipleEdit()->isEnabled());
    dlg->MultipleEdit()->setText(QStringLiteral("30"));
    QTest::keyClick(dlg->MultipleEdit(), Qt::Key_Return);
    LayOut();
    ASSERT_EQ(Multiples(), std::vector<int>{30});

    // The user empties the field (as with Backspace) and presses Enter or Esc: the
    // picture stays at 30 % and the field shows it again.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        SCOPED_TRACE(key);
        dlg->MultipleEdit()->setFocus();
        dlg->MultipleEdit()->selectAll();
        QTest::keyClick(dlg->MultipleEdit(), Qt::Key_Backspace);
        ASSERT_TRUE(dlg->MultipleEdit()->text().isEmpty());
        QTest::keyClick(dlg->MultipleEdit(), key);
        EXPECT_EQ(Settings().multiplePercent, 30);
        LayOut();
        EXPECT_EQ(Multiples(), std::vector<int>{30});
        EXPECT_GT(Settings().items[0].previewImageRect.Width(), 0) << "the picture is still on the page";
        EXPECT_EQ(dlg->MultipleEdit()->text(), QStringLiteral("30"));
    }
    // A valid value typed afterwards applies as before.
    dlg->MultipleEdit()->setText(QStringLiteral("45"));
    QTest::keyClick(dlg->MultipleEdit(), Qt::Key_Return);
    EXPECT_EQ(Settings().multiplePercent, 45);
}

TEST_F(PrintTest, CloseAllEmptiesThePageAndKeepsTheBoxesLook)
{
    Dlg* dlg = OpenDialog();
    Load(dlg, WritePicture(QStringLiteral("a.png"), 60, 40));
    Load(dlg, WritePicture(QStringLiteral("b.png"), 60, 40));
    ClickOn(dlg, Dlg::IDC_BORDER);
    ClickOn(dlg, Dlg::IDC_FIXED);

    ClickOn(dlg, Dlg::IDC_CLOSE_ALL);
    const PrintSettings s = Settings();
    EXPECT_TRUE(s.items.empty());
    EXPECT_FALSE(s.fixedMultiple);
    EXPECT_TRUE(s.showBorder);
    EXPECT_EQ(s.multiplePercent, 100);
    EXPECT_EQ(s.previewArea.toQRect(), dlg->PreviewRect());
    for (int id : {Dlg::IDC_DATE, Dlg::IDC_FULL, Dlg::IDC_FIXED, Dlg::IDC_MULTIPLE, Dlg::IDC_PRINT, Dlg::IDC_CLOSE_ALL})
        EXPECT_FALSE(Enabled(dlg, id)) << id;
    EXPECT_TRUE(Enabled(dlg, Dlg::IDC_LOAD));
    EXPECT_EQ(dlg->Button(Dlg::IDC_BORDER)->GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(dlg->Button(Dlg::IDC_FIXED)->GetCheck(), BST_CHECKED);
}

TEST_F(PrintTest, ClosingPostsOneNoticeAndReopeningStartsEmpty)
{
    enum Way { CloseBox, Exit };
    for (Way way : {CloseBox, Exit}) {
        SCOPED_TRACE(way == CloseBox ? "close box" : "Exit");
        Dlg* dlg = frame ? ReopenDialog() : OpenDialog();
        ASSERT_NE(dlg, nullptr);
        QPointer<Dlg> alive(dlg);
        Load(dlg, WritePicture(QStringLiteral("a.png"), 60, 40));
        dlg->MultipleEdit()->setText(QStringLiteral("250"));
        ClickOn(dlg, Dlg::IDC_FIXED);
        QTest::keyClick(dlg->MultipleEdit(), Qt::Key_Return);

        testsupport::MessageSpy spy(frame->GetSafeHwnd());
        if (way == CloseBox) dlg->close();
        else ClickOn(dlg, Dlg::IDC_EXIT);
        EXPECT_FALSE(dlg->isVisible());
        EXPECT_EQ(Engine().GetPrintImageCount(), 0);
        // The frame deletes the dialog on the notice.
        ASSERT_TRUE(testsupport::WaitUntil([&] { return alive.isNull(); }));
        testsupport::PumpEvents(20);
        EXPECT_EQ(spy.Count(WM_PRINT_DLG_CLOSED), 1);
        EXPECT_EQ(frame->PrintDialogHwnd(), nullptr);
    }
    // A new dialog over a reset page: Full at 100 % with every option on.
    Dlg* dlg = ReopenDialog();
    ASSERT_NE(dlg, nullptr);
    const PrintSettings s = Settings();
    EXPECT_TRUE(s.items.empty());
    EXPECT_FALSE(s.fixedMultiple);
    EXPECT_EQ(s.multiplePercent, 100);
    EXPECT_TRUE(s.showDate && s.showFileName && s.showBorder);
    EXPECT_EQ(dlg->MultipleEdit()->text(), QStringLiteral("100"));
    EXPECT_FALSE(Enabled(dlg, Dlg::IDC_PRINT));
}

TEST_F(PrintTest, PreviewShowsThePageAsLaidOut)
{
    Dlg* dlg = OpenDialog();
    Load(dlg, WritePicture(QStringLiteral("red.png"), 300, 200, QColor(220, 30, 30)));
    Load(dlg, WritePicture(QStringLiteral("blue.png"), 200, 300, QColor(30, 30, 220)));
    const QImage shot = testsupport::Grab(dlg);
    const PrintSettings s = Settings();
    ASSERT_EQ(s.items.size(), 2u);
    const QRect box = dlg->PreviewRect();
    // Page white inside the box, each picture in its place, the border around its cell.
    EXPECT_TRUE(Near(testsupport::PixelAt(shot, box.left() + 5, box.bottom() - 5), Qt::white));
    EXPECT_TRUE(Near(testsupport::PixelAt(shot, s.items[0].previewImageRect.toQRect().center().x(),
                                          s.items[0].previewImageRect.toQRect().center().y()),
                     QColor(220, 30, 30)));
    EXPECT_TRUE(Near(testsupport::PixelAt(shot, s.items[1].previewImageRect.toQRect().center().x(),
                                          s.items[1].previewImageRect.toQRect().center().y()),
                     QColor(30, 30, 220)));
    const RECT cell = s.items[0].previewCellRect;
    EXPECT_TRUE(Near(testsupport::PixelAt(shot, cell.left, (cell.top + cell.bottom) / 2), Qt::black, 40));
    EXPECT_TRUE(Near(testsupport::PixelAt(shot, cell.left + 2, (cell.top + cell.bottom) / 2), Qt::white));
    // The caption centred under the cell and the date above the page area.
    const RECT cap = s.items[0].previewCaptionRect;
    EXPECT_TRUE(testsupport::RegionDiffersFrom(shot, QRect(cap.left, cap.top, cap.Width(), 14), Qt::white, 60));
    EXPECT_TRUE(testsupport::RegionDiffersFrom(shot, QRect(box.right() - 100, box.top() + 20, 80, 14), Qt::white, 60));

    // Border off: the cell's edge is page white.
    ClickOn(dlg, Dlg::IDC_BORDER);
    const QImage after = testsupport::Grab(dlg);
    EXPECT_TRUE(Near(testsupport::PixelAt(after, cell.left, (cell.top + cell.bottom) / 2), Qt::white));
}

} // namespace
} // namespace printtest
