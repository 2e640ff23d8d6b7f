/*
 * Checks the Windows-like helpers one by one: rectangles, colours, scaled division, dialog units,
 * font names and path splitting. Each test passes fixed input and compares the result with fixed
 * numbers or strings, the longer ones from a table that names the failing row. The tests share no
 * state and can run in any order. Only the font test depends on the machine, which needs the
 * Liberation fonts.
 */
#include "platform/DialogUnits.h"
#include "platform/Paths.h"
#include "platform/WinCompat.h"

#include <QFontInfo>
#include <gtest/gtest.h>

namespace {

TEST(WinCompat, RectEdgesAreExclusive)
{
    RECT r{10, 20, 110, 70};
    EXPECT_EQ(r.Width(), 100);
    EXPECT_EQ(r.Height(), 50);
    EXPECT_TRUE(r.PtInRect({10, 20}));
    EXPECT_FALSE(r.PtInRect({110, 20}));
    EXPECT_FALSE(r.PtInRect({10, 70}));
    const QRect q = r.toQRect();
    EXPECT_EQ(q, QRect(10, 20, 100, 50));
    // QRect counts its last pixel as inside: 10 + 100 - 1 = 109, where the RECT holds 110. The
    // conversion back has to add that pixel again.
    EXPECT_EQ(q.right(), 109);
    EXPECT_EQ(RECT::fromQRect(q), r);
    // One side of zero length is enough; the height here is 4.
    EXPECT_TRUE((RECT{5, 5, 5, 9}).IsRectEmpty());
    RECT flipped{50, 60, 10, 20};
    flipped.NormalizeRect();
    EXPECT_EQ(flipped, (RECT{10, 20, 50, 60}));
    RECT out;
    EXPECT_FALSE(IntersectRect(&out, RECT{0, 0, 10, 10}, RECT{10, 0, 20, 10})) << "touching rectangles do not overlap";
    EXPECT_TRUE(IntersectRect(&out, RECT{0, 0, 10, 10}, RECT{5, 5, 20, 20}));
    EXPECT_EQ(out, (RECT{5, 5, 10, 10}));
}

TEST(WinCompat, ColorrefIsBlueGreenRed)
{
    const COLORREF c = RGB(195, 205, 227);
    // Red sits in the lowest byte: 195 is C3, 205 is CD and 227 is E3.
    EXPECT_EQ(c, 0x00E3CDC3u);
    EXPECT_EQ(GetRValue(c), 195);
    EXPECT_EQ(GetGValue(c), 205);
    EXPECT_EQ(GetBValue(c), 227);
    EXPECT_EQ(ColorrefToQColor(c), QColor(195, 205, 227));
    EXPECT_EQ(QColorToColorref(QColor(1, 2, 3)), RGB(1, 2, 3));
    EXPECT_EQ(RGB(300, -1, 0), RGB(300 & 0xFF, 0xFF, 0)) << "components are bytes";
}

TEST(WinCompat, MulDivRoundsToNearestAndRefusesZero)
{
    EXPECT_EQ(MulDiv(10, 6, 4), 15);
    // Halves round away from zero: 1.5 becomes 2 and -1.5 becomes -2. Division by zero gives -1,
    // which a caller cannot tell from a true result of -1.
    EXPECT_EQ(MulDiv(3, 1, 2), 2);
    EXPECT_EQ(MulDiv(-3, 1, 2), -2);
    EXPECT_EQ(MulDiv(1, 1, 0), -1);
    EXPECT_EQ(MulDiv(2000000000, 2, 4), 1000000000) << "no 32-bit overflow in the product";
}

TEST(DialogUnits, FixedBaseUnitsGiveTheSamePixelsEverywhere)
{
    struct Case {
        const char* face;
        int points;
        RECT du;
        RECT px;
    } cases[] = {
        {"Microsoft Sans Serif", 8, {0, 0, 187, 67}, {0, 0, 281, 109}},
        {"MS Shell Dlg", 8, {7, 7, 50, 14}, {11, 11, 75, 23}},
        {"Arial", 8, {0, 0, 41, 68}, {0, 0, 62, 119}},
        {"Arial", 10, {0, 0, 118, 110}, {0, 0, 207, 220}},
    };
    for (const auto& c : cases) {
        // Widths scale by a quarter and heights by an eighth of the font's base units. The first
        // row fits 6 by 13: 187 * 6 / 4 = 280.5 rounds to 281, and 67 * 13 / 8 = 108.9 rounds to
        // 109.
        DialogUnits du(c.face, c.points);
        EXPECT_EQ(du.MapRect(c.du), c.px) << c.face << " " << c.points;
    }
}

TEST(DialogUnits, WindowsFacesMapToMetricCompatibleFonts)
{
    EXPECT_EQ(MapFontFamily("Arial"), "Liberation Sans");
    EXPECT_EQ(MapFontFamily("Microsoft Sans Serif"), "Liberation Sans");
    EXPECT_EQ(MapFontFamily("Times New Roman"), "Liberation Serif");
    const QFont f = MakeFont("Arial", 9);
    // 9 points at 96 dots per inch are 9 * 96 / 72 = 12 pixels.
    EXPECT_EQ(f.pixelSize(), 12);
    EXPECT_EQ(QFontInfo(f).family(), "Liberation Sans") << "fonts-liberation must be installed";
}

TEST(Paths, ExtensionAndBaseComeFromTheFileNameOnly)
{
    struct Case {
        const char* path;
        const char* ext;
        const char* base;
        const char* folder;
        const char* stripped;
    } cases[] = {
        {"/pics/cells.JPG", "JPG", "cells", "/pics/", "/pics/cells"},
        {"/pics.d/cells", "", "cells", "/pics.d/", "/pics.d/cells"},
        {"/a.b/c.tar.gz", "gz", "c.tar", "/a.b/", "/a.b/c.tar"},
        {"/x/.hidden", "", ".hidden", "/x/", "/x/.hidden"},
        {"name.tif", "tif", "name", "", "name"},
        {"/x/trailing.", "", "trailing", "/x/", "/x/trailing"},
    };
    // Only a dot after the last slash can start an extension. A leading dot belongs to the name,
    // and a trailing one is dropped with an empty extension.
    for (const auto& c : cases) {
        EXPECT_EQ(FileExtension(c.path), c.ext) << c.path;
        EXPECT_EQ(FileBaseName(c.path), c.base) << c.path;
        EXPECT_EQ(FolderOf(c.path), c.folder) << c.path;
        EXPECT_EQ(StripExtension(c.path), c.stripped) << c.path;
    }
    EXPECT_EQ(WithTrailingSlash("/a"), "/a/");
    EXPECT_EQ(WithTrailingSlash("/a/"), "/a/");
    EXPECT_TRUE(GetAppPath().endsWith('/'));
}

} // namespace
