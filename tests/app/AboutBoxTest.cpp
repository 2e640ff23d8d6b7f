/*
 * Checks the texts of the About box, then clicks on its emblem, its address label and a corner,
 * and expects exactly two requests to open the web page.
 */
#include "AboutBoxDlg.h"
#include "testsupport/TestSupport.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(AboutBox, EmblemAndWebSiteOpenTheMakersPageElsewhereNothing)
{
    CAboutBoxDlg about;
    about.show();
    EXPECT_EQ(about.windowTitle(), "About Lumiqo");
    EXPECT_EQ(about.WebSite()->text(), "https://korvane.example");
    bool hasVersion = false;
    for (QLabel* label : about.findChildren<QLabel*>()) hasVersion |= label->text() == "Version 4.1.3";
    EXPECT_TRUE(hasVersion);

    // Labels let the click through to the box, which looks where it landed.
    QTest::mouseClick(&about, Qt::LeftButton, {}, about.Logo()->geometry().center());
    QTest::mouseClick(&about, Qt::LeftButton, {}, about.WebSite()->geometry().center());
    // Two pixels in from the top right corner lies outside both labels, so the count below stays
    // at 2 unless the box reacts to clicks anywhere.
    QTest::mouseClick(&about, Qt::LeftButton, {}, QPoint(about.width() - 2, 2));
    const auto opens = testsupport::Ui().CallsOf("OpenDocument");
    ASSERT_EQ(opens.size(), 2u);
    EXPECT_EQ(opens[0].text, "https://korvane.example");
    EXPECT_EQ(opens[1].text, "https://korvane.example");
}

} // namespace
