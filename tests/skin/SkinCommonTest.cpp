#include "skin/ExposureSplit.h"
#include "skin/PanelDialog.h"
#include "skin/SkinButton.h"
#include "skin/SkinCommon.h"
#include "skin/SkinWidgets.h"

#include "SkinTestUtil.h"

#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>

using namespace skintest;

namespace {

struct SplitCase {
    std::uint64_t us;
    std::uint32_t min, sec, ms, micro;
};

TEST(ExposureSplitTest, SplitsMicrosecondsIntoFourParts)
{
    const SplitCase cases[] = {
        {0, 0, 0, 0, 0},
        {999, 0, 0, 0, 999},
        {1000, 0, 0, 1, 0},
        {59999999, 0, 59, 999, 999},
        {60000000, 1, 0, 0, 0},
        {61001001, 1, 1, 1, 1},
        {4294967295u, 71, 34, 967, 295},          // the largest 32-bit duration
        {3600000000ull * 5, 300, 0, 0, 0},        // five hours: past 2^32 us
    };
    for (const SplitCase& c : cases) {
        std::uint32_t m = 9, s = 9, ms = 9, us = 9;
        SplitExposureTime(m, s, ms, us, c.us);
        EXPECT_EQ(c.min, m) << c.us;
        EXPECT_EQ(c.sec, s) << c.us;
        EXPECT_EQ(c.ms, ms) << c.us;
        EXPECT_EQ(c.micro, us) << c.us;
    }
    std::uint32_t m, s, ms, us;
    SplitExposureTime(m, s, ms, us, ~std::uint64_t{0});
    EXPECT_EQ(0xFFFFFFFFu, m);
}

TEST(PanelDialogTest, ReturnEnterAndEscapeNeverCloseTheDialogAroundAPanel)
{
    QDialog dialog;
    auto* panel = new CPanelDialog(&dialog);
    auto* edit = new QLineEdit(panel);
    int rejected = 0, accepted = 0;
    QObject::connect(&dialog, &QDialog::rejected, [&] { ++rejected; });
    QObject::connect(&dialog, &QDialog::accepted, [&] { ++accepted; });
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    edit->setFocus();
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) QTest::keyClick(edit, key);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(0, rejected);
    EXPECT_EQ(0, accepted);
    // The same keys on a widget outside any panel keep their standard meaning.
    auto* outside = new QLineEdit(&dialog);
    outside->setFocus();
    QTest::keyClick(outside, Qt::Key_Escape);
    EXPECT_EQ(1, rejected);
}

TEST(PanelDialogTest, DialogUnitsAndBackground)
{
    skintest::UseFreshSkinFolder();
    CPanelDialog panel(nullptr, QStringLiteral("Arial"), 10);
    const DialogUnits du(QStringLiteral("Arial"), 10);
    EXPECT_EQ(QRect(du.ToPixelsX(6), du.ToPixelsY(1), du.ToPixelsX(104) - du.ToPixelsX(6),
                    du.ToPixelsY(9) - du.ToPixelsY(1)),
              panel.MapDialogRect(6, 1, 98, 8));
    panel.SetTemplateSize(118, 110);
    EXPECT_EQ(QSize(du.ToPixelsX(118), du.ToPixelsY(110)), panel.size());
    panel.SetBackgroundFile(QStringLiteral("panel_small_bg.bmp"));
    const QImage img = testsupport::Grab(&panel);
    EXPECT_TRUE(Near(img.pixelColor(img.width() / 2, img.height() / 2),
                     LoadSkinFile(QStringLiteral("panel_small_bg.bmp")).pixelColor(32, 32)));
}

TEST(DlgControlsTest, IdsGroupsAndTheNotifiedWindow)
{
    CPanelDialog outer;
    QWidget middle(&outer); // not a window of its own: notifications go past it
    auto* a = new QWidget(&middle);
    auto* b = new QWidget(&middle);
    auto* c = new QWidget(&middle);
    for (QWidget* w : {a, b, c}) w->setFocusPolicy(Qt::StrongFocus);
    SetDlgCtrlID(a, 11);
    SetDlgCtrlID(b, 12);
    SetDlgGroupStart(c, true);
    EXPECT_EQ(12, GetDlgCtrlID(b));
    EXPECT_EQ(b, GetDlgItem(&middle, 12));
    EXPECT_EQ(nullptr, GetDlgItem(&middle, 99));
    EXPECT_EQ(outer.GetSafeHwnd(), NotifyTarget(b));
    EXPECT_EQ((std::vector<QWidget*>{a, b}), DlgGroupMembers(a));
    EXPECT_EQ((std::vector<QWidget*>{c}), DlgGroupMembers(c));
    // Tab order is dialog order.
    QWidget::setTabOrder(b, a);
    EXPECT_EQ((std::vector<QWidget*>{b, a, c}), DialogOrderedChildren(&middle));
    QWidget lonely;
    EXPECT_EQ(nullptr, NotifyTarget(&lonely));
}

// A label made from a template shows its whole text in its font: the template's
// width is the least, it grows away from its alignment edge and stays in its parent.
TEST(SkinLabelTest, ALabelIsAtLeastAsWideAsItsText)
{
    CPanelDialog panel(nullptr, QStringLiteral("Arial"), 8);
    panel.resize(198, 200);
    const QFontMetrics metrics(panel.font());
    const QString text = QStringLiteral("Color Enhancement");
    const int advance = metrics.horizontalAdvance(text);
    ASSERT_GT(advance, 60) << "the template's 62 dialog units are 93 pixels";

    QLabel* left = MakeSkinLabel(&panel, 1, text, QRect(20, 10, 40, 14));
    EXPECT_GE(left->contentsRect().width(), advance);
    EXPECT_EQ(left->x(), 20);

    QLabel* fits = MakeSkinLabel(&panel, 2, QStringLiteral("M"), QRect(20, 30, 40, 14));
    EXPECT_EQ(fits->geometry(), QRect(20, 30, 40, 14)) << "never shrinks";

    // Near the right edge it grows inward; several lines count by the widest.
    QLabel* edge = MakeSkinLabel(&panel, 3, text, QRect(180, 50, 10, 14));
    EXPECT_TRUE(panel.rect().contains(edge->geometry()));
    EXPECT_GE(edge->width(), advance);
    QLabel* lines = MakeSkinLabel(&panel, 4, QStringLiteral("a\r\n") + text, QRect(10, 70, 20, 14));
    EXPECT_GE(lines->width(), advance);
    EXPECT_GE(lines->height(), metrics.lineSpacing() + metrics.height());

    // Centred and right-aligned labels grow both ways and to the left.
    QLabel* centred = new QLabel(text, &panel);
    centred->setGeometry(60, 100, 40, 14);
    centred->setAlignment(Qt::AlignCenter);
    FitSkinLabel(centred);
    EXPECT_NEAR(centred->geometry().center().x(), 79, 1);
    QLabel* right = new QLabel(text, &panel);
    right->setGeometry(100, 120, 40, 14);
    right->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    FitSkinLabel(right);
    EXPECT_EQ(right->geometry().right(), 139);
    EXPECT_GE(right->width(), advance);

    // What the user sees: the last letter is drawn (ink right of where the template ended).
    panel.show();
    const QImage shown = testsupport::Grab(&panel);
    EXPECT_TRUE(testsupport::RegionDiffersFrom(shown, QRect(20 + 45, 10, advance - 45, 14),
                                               shown.pixelColor(20 + advance + 20, 12), 60));
}

} // namespace
