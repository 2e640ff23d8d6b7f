// The generated skin: every inventory entry has real art of its size in the program
// folder's "skin" folder, the states of a control look different, the pictures
// blend with the grounds their windows paint, and a contact sheet of the whole
// skin is written to the build folder.
#include "SkinInventory.h"

#include "platform/SkinResources.h"
#include "testsupport/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QPainter>
#include <QSet>
#include <gtest/gtest.h>
#include <map>

namespace {

// The list is read from disk on the first call only and then kept for the whole run. Find and the
// tests hand out pointers into it, which stay valid because the static vector is const and never
// grows.
const std::vector<SkinEntry>& Inventory()
{
    static const std::vector<SkinEntry> entries = [] {
        std::vector<SkinEntry> e;
        QString error;
        // A read error is recorded as a failure of whichever test calls first and does not stop
        // it. Later tests do not see this message again; they rely on the emptiness check in
        // SetUp.
        if (!ReadSkinInventory(QStringLiteral(LUMIQO_SKIN_INVENTORY), &e, &error)) ADD_FAILURE() << error.toStdString();
        return e;
    }();
    return entries;
}

// Entries come in two kinds: those kept as named files are loaded by name, the others by their
// numeric id. The result keeps the loader's own pixel format, so callers that compare exact
// colours go through Art instead.
QImage LoadArt(const SkinEntry& e)
{
    return e.IsFile() ? LoadSkinFile(e.name) : LoadSkinBitmap(e.Id());
}

// Returns the first entry of that name, or null if there is none. Ids are searched as text too, so
// "225" and "tool_bg.bmp" both work as keys.
const SkinEntry* Find(const QString& name)
{
    for (const SkinEntry& e : Inventory())
        if (e.name == name) return &e;
    return nullptr;
}

// Converting to RGB32 makes each pixel opaque, so pixels can be compared directly with the palette
// colours. An unknown name gives a null picture.
QImage Art(const QString& name)
{
    const SkinEntry* e = Find(name);
    return e ? LoadArt(*e).convertToFormat(QImage::Format_RGB32) : QImage();
}

// Counting stops as soon as the limit is reached, so the result never exceeds it. With a limit of
// 2 the scan ends at the second colour found, which keeps the blank-picture check cheap on large
// pictures.
int DistinctColours(const QImage& image, int limit)
{
    QSet<QRgb> seen;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height() && seen.size() < limit; ++y)
        for (int x = 0; x < rgb.width() && seen.size() < limit; ++x) seen.insert(rgb.pixel(x, y));
    return seen.size();
}

QString StateLabel(const SkinEntry& e)
{
    return e.name + QLatin1Char(' ') + e.state;
}

// A fatal failure in SetUp keeps the test body from running. Most bodies loop over the inventory,
// and with an empty one those loops would pass without checking a single picture.
class SkinArt : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearSkinCache();
        ASSERT_FALSE(Inventory().empty());
    }
};

TEST_F(SkinArt, TheLoaderReadsTheProgramFoldersSkin)
{
    // Canonical paths resolve symbolic links and ".." parts, so two spellings of the same folder
    // compare equal.
    EXPECT_EQ(QDir(SkinFolder()).canonicalPath(), QDir(QStringLiteral(LUMIQO_SKIN_DIR)).canonicalPath());
}

TEST_F(SkinArt, EveryEntryHasRealArtOfItsSize)
{
    for (const SkinEntry& e : Inventory()) {
        SCOPED_TRACE(e.name.toStdString() + " " + e.art.toStdString());
        // The file is looked for on disk separately from the load, because a picture coming back
        // from the loader does not by itself prove that this file exists.
        const QString path = SkinFolder() + e.OutputName();
        ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
        const QImage image = LoadArt(e);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), e.PixelSize());
        // The placeholder is built with the entry's own id and size, or for a named file with a
        // hash of its name and a fixed 64 x 64 size. The comparison below needs equal sizes, so a
        // named file is compared only when its art is 64 x 64 as well.
        const QImage placeholder = e.IsFile() ? PlaceholderBitmap(int(qHash(e.name)), QSize(64, 64))
                                              : PlaceholderBitmap(e.Id(), e.PixelSize());
        if (placeholder.size() == image.size()) {
            EXPECT_GT(testsupport::MeanAbsDifference(image, placeholder), 1.0) << "looks like a placeholder";
        }
        EXPECT_GE(DistinctColours(image, 2), 2) << "blank picture";
    }
}

TEST_F(SkinArt, SkinFilesAreEncodedAsTheirNamesSay)
{
    for (const SkinEntry& e : Inventory()) {
        if (!e.IsFile()) continue;
        QFile file(SkinFolder() + e.name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << e.name.toStdString();
        // Eight bytes cover both signatures tested here: two characters for BMP, four for the
        // start of PNG.
        const QByteArray head = file.read(8);
        // A named file that does not end in ".bmp" has to be PNG; the suffix test is
        // case-sensitive, so ".BMP" would be expected to hold PNG data.
        if (e.name.endsWith(QLatin1String(".bmp")))
            EXPECT_TRUE(head.startsWith("BM")) << e.name.toStdString();
        else
            EXPECT_TRUE(head.startsWith("\x89PNG")) << e.name.toStdString();
    }
    // Entries known by id have no suffix in their name to go by, and are required to be PNG
    // without exception.
    for (const SkinEntry& e : Inventory()) {
        if (e.IsFile()) continue;
        QFile file(SkinFolder() + e.OutputName());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.read(4).startsWith("\x89PNG")) << e.name.toStdString();
    }
}

// Entries with the same role are the states of one control; each state must be
// visibly different from every other (hover, pressed, disabled must read at a glance).
TEST_F(SkinArt, StatesOfOneControlLookDifferent)
{
    // The map gathers entries by role wherever they stand in the inventory, so the states of one
    // control need not be neighbours there.
    std::map<QString, std::vector<const SkinEntry*>> controls;
    for (const SkinEntry& e : Inventory()) controls[e.role].push_back(&e);
    int compared = 0;
    for (const auto& [role, states] : controls) {
        for (size_t i = 0; i < states.size(); ++i) {
            // Starting at i + 1 visits each pair once and never compares a picture with itself:
            // three states give the pairs 0-1, 0-2 and 1-2.
            for (size_t j = i + 1; j < states.size(); ++j) {
                const QImage a = LoadArt(*states[i]), b = LoadArt(*states[j]);
                // Pictures of different sizes have no pixel-by-pixel difference to measure. They
                // are skipped before the count, so they do not help to reach the minimum checked
                // at the end.
                if (a.size() != b.size()) continue;
                ++compared;
                EXPECT_GT(testsupport::MeanAbsDifference(a, b), 1.5)
                    << role.toStdString() << ": " << StateLabel(*states[i]).toStdString() << " vs "
                    << StateLabel(*states[j]).toStdString();
            }
        }
    }
    // Guards against a test that passes because it compared almost nothing, for example after
    // roles were renamed so that each entry stands alone. At least 301 pairs must have been
    // measured.
    EXPECT_GT(compared, 300);
}

// A disabled picture has less contrast than its normal one:
// disabled controls read as inactive, never as pressed.
TEST_F(SkinArt, DisabledLooksQuieterThanNormal)
{
    // Contrast is the distance between the lightest and the darkest grey in the picture. Greys
    // from 40 to 240 give 200, while a washed-out version from 120 to 230 gives 110 and counts as
    // quieter. A single stray black or white pixel is enough to widen the range.
    auto contrast = [](const QImage& image) {
        const QImage g = image.convertToFormat(QImage::Format_Grayscale8);
        int lo = 255, hi = 0;
        for (int y = 0; y < g.height(); ++y)
            for (int x = 0; x < g.width(); ++x) {
                const int v = g.constScanLine(y)[x];
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        return hi - lo;
    };
    // Each pair holds the normal picture first and the disabled one second; swapping them would
    // turn the check round.
    const std::pair<const char*, const char*> pairs[] = {
        {"194", "197"}, {"247", "245"}, {"485", "487"}, {"624", "626"}, {"294", "295"}, {"180", "181"}, {"289", "287"}};
    for (const auto& [normal, disabled] : pairs) {
        SCOPED_TRACE(std::string(normal) + " / " + disabled);
        EXPECT_LT(contrast(Art(QLatin1String(disabled))), contrast(Art(QLatin1String(normal))));
    }
}

// Pictures drawn at actual size over a ground their window paints must carry that
// ground at their edges, or a seam shows.
TEST_F(SkinArt, PicturesBlendWithTheGroundsTheyAreDrawnOn)
{
    const QColor face = skinpalette::kSectionFace;
    EXPECT_EQ(Art(QStringLiteral("225")).pixelColor(0, 0), face); // fold arrows on the section face
    // This arrow is sampled at an inner point, not at its corner, so the ground has to reach that
    // pixel as well.
    EXPECT_EQ(Art(QStringLiteral("224")).pixelColor(9, 7), face);
    EXPECT_EQ(Art(QStringLiteral("168")).pixelColor(0, 0), face); // slider channel on a panel
    EXPECT_EQ(Art(QStringLiteral("717")).pixelColor(0, 0), skinpalette::kThumbnailGround);
    EXPECT_EQ(Art(QStringLiteral("722")).pixelColor(0, 0), skinpalette::kThumbnailGround);
    // Column 206 is the last one of three tabs of 69 pixels (3 * 69 = 207), the place where the
    // strip meets the erased ground beside it.
    EXPECT_EQ(Art(QStringLiteral("360")).pixelColor(206, 0), skinpalette::kTabErase);

    // Tool-bar and caption buttons sit on the stretched bar backgrounds.
    const QImage tool = Art(QStringLiteral("tool_bg.bmp"));
    // The centre pixel stands for the whole bar, whose picture is stretched when drawn. The
    // buttons below must match it exactly at their corner, so changing the bar's colour means
    // regenerating them too.
    const QColor toolGround = tool.pixelColor(tool.width() / 2, tool.height() / 2);
    for (const char* id : {"239", "247", "263", "366", "594", "611", "619"})
        EXPECT_EQ(Art(QLatin1String(id)).pixelColor(0, 0), toolGround) << id;
    const QImage title = Art(QStringLiteral("title_bg.bmp"));
    const QColor titleGround = title.pixelColor(title.width() / 2, title.height() / 2);
    for (const char* id : {"289", "331", "356", "285", "387"})
        EXPECT_EQ(Art(QLatin1String(id)).pixelColor(0, 0), titleGround) << id;

    // The tool bars' zoom label is white: their ground must be dark enough for it.
    EXPECT_LT(qGray(toolGround.rgb()), 110);
    // The section face itself is the panels' ground at the top of the stretched file.
    EXPECT_EQ(Art(QStringLiteral("panel_small_bg.bmp")).pixelColor(0, 0), face);
    // Its bottom rows darken: the strip under each folded or unfolded section.
    const QImage panel = Art(QStringLiteral("panel_small_bg.bmp"));
    // The last row must be more than 20 grey levels darker than the face: with a face of 230, the
    // bottom row has to be below 210.
    EXPECT_LT(qGray(panel.pixel(0, panel.height() - 1)), qGray(face.rgb()) - 20);
}

// The slider thumb's transparent colour is taken from its pixel (0,0): that pixel
// must be the ground it is keyed against, and the thumb body must not contain it.
TEST_F(SkinArt, ThumbKeyColourIsInItsCorner)
{
    const QImage thumb = Art(QStringLiteral("165"));
    // Fatal, because the loop below takes its range from this size and would check the wrong area,
    // or nothing, on another one.
    ASSERT_EQ(thumb.size(), QSize(7, 14));
    const QRgb key = thumb.pixel(0, 0);
    EXPECT_EQ(QColor(key), skinpalette::kSectionFace);
    // For a 7 x 14 thumb this covers columns 1 to 5 and rows 2 to 11. The rim is left out, since
    // rounded corners may carry the key colour; inside the body the same colour would be drawn as
    // a hole.
    for (int y = 2; y < thumb.height() - 2; ++y)
        for (int x = 1; x < thumb.width() - 1; ++x) EXPECT_NE(thumb.pixel(x, y), key) << x << "," << y;
    // Range-slider thumbs sit on the panel face too.
    for (const char* id : {"325", "326", "687"}) EXPECT_EQ(Art(QLatin1String(id)).pixelColor(0, 0), skinpalette::kSectionFace) << id;
}

// ---- The skin in place: bars and a section composed the way their windows paint
// them, with the texts the controls draw over their bitmaps. ----

QImage Keyed(const QImage& image)
{
    // The conversion gives the copy an alpha channel, which the transparent pixels need, and
    // leaves the caller's picture as it was. The key is read after it, so that it is compared in
    // the same format as the other pixels.
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = out.pixel(0, 0);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            if (out.pixel(x, y) == key) out.setPixel(x, y, qRgba(0, 0, 0, 0));
    return out;
}

void ButtonText(QPainter& p, const QRect& r, const QString& text, bool disabled, bool pressed = false, bool right = false)
{
    // The text keeps 6 pixels clear on both sides, and a pressed button shifts it one pixel right
    // and down.
    QRect t = r.adjusted(6, 0, -6, 0);
    if (pressed) t.translate(1, 1);
    const int flags = (right ? Qt::AlignRight : Qt::AlignHCenter) | Qt::AlignVCenter;
    if (disabled) { // embossed, as the buttons draw disabled text
        // The order matters: white goes first, then grey one pixel up and to the left over it, so
        // the white is left showing only as a lower right edge.
        p.setPen(Qt::white);
        p.drawText(t, flags, text);
        t.translate(-1, -1);
        p.setPen(QColor(128, 128, 128));
    } else {
        p.setPen(Qt::black);
    }
    p.drawText(t, flags, text);
}

// Paints a fixed scene for a person to look at; nothing in it is checked. Positions are pixel
// offsets written out by hand, so a change in the windows' layout has to be repeated here.
QImage InContext()
{
    QImage sheet(1480, 560, QImage::Format_RGB32);
    sheet.fill(QColor(246, 246, 248));
    QPainter p(&sheet);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(12);
    p.setFont(font);

    // Caption bar, 28 pixels high.
    const QRect bar(10, 10, 900, 28);
    // Throughout this function a picture drawn into a rectangle is stretched to fill it, while one
    // drawn at a point keeps its actual size. Backgrounds use the first form, most controls the
    // second.
    p.drawImage(bar, Art(QStringLiteral("title_bg.bmp")));
    p.drawImage(bar.topLeft() + QPoint(2, 2), Art(QStringLiteral("387")));
    const QImage combo = Art(QStringLiteral("624"));
    const QRect comboRect(bar.left() + 45, bar.top() + 4, 141 + 2, combo.height() + 2);
    p.drawImage(comboRect, combo);
    p.setPen(Qt::black);
    // The 22 pixels left free on the right keep the text off the drop-down end of the combo
    // picture.
    p.drawText(comboRect.adjusted(4, 0, -22, 0), Qt::AlignCenter, QStringLiteral("Sensilo SC-500"));
    const struct { const char* id; QPoint at; const char* text; } pills[] = {
        {"660", {204, 6}, "Measure"}, {"291", {272, 6}, "Help"}};
    for (const auto& pill : pills) {
        const QImage img = Art(QLatin1String(pill.id));
        p.drawImage(bar.topLeft() + pill.at, img);
        ButtonText(p, QRect(bar.topLeft() + pill.at, img.size()), QLatin1String(pill.text), false);
    }
    // QRect::right() is the last column inside the rectangle, hence the + 1. The bar ends at
    // column 909, so the first button starts at 910 - 20 = 890 and the next two at 870 and 850.
    const int closeX = bar.right() + 1 - 20, top = bar.top() + (28 - 20) / 2 + 3;
    p.drawImage(QPoint(closeX, top), Art(QStringLiteral("284")));
    p.drawImage(QPoint(closeX - 20, top), Art(QStringLiteral("331")));
    p.drawImage(QPoint(closeX - 40, top), Art(QStringLiteral("289")));

    // Tab strip over a page, and one section with a panel in it.
    const QRect page(10, 50, 214, 500);
    p.drawImage(page, Art(QStringLiteral("panel_bg.bmp")));
    // The strip is 3 pixels wider than its picture: 210 against 207. The erase colour filled first
    // stays visible in those last columns.
    const QRect tabs(page.left(), page.top(), 3 * 69 + 3, 26);
    p.fillRect(tabs, skinpalette::kTabErase);
    p.drawImage(QRect(tabs.left(), tabs.top(), 3 * 69, 26), Art(QStringLiteral("361")));
    QFont bold = font;
    bold.setBold(true);
    p.setFont(bold);
    const char* names[] = {"Capture", "Browse", "Image"};
    // The text of tab 1 sits 2 pixels higher than the others, which marks it as the selected one.
    for (int i = 0; i < 3; ++i)
        p.drawText(QRect(tabs.left() + i * 69, tabs.top() + (i == 1 ? 0 : 2), 69, 24), Qt::AlignCenter, QLatin1String(names[i]));
    p.setFont(font);
    // The stretched picture is covered with the flat face colour except for its bottom two rows,
    // so only the dark strip under the section remains of it. A frame 22 pixels high shows 20 rows
    // of face and 2 of strip.
    auto section = [&](const QRect& frame, const QString& caption, bool open) {
        p.drawImage(frame, Art(QStringLiteral("panel_small_bg.bmp")));
        p.fillRect(frame.adjusted(0, 0, 0, -2), skinpalette::kSectionFace);
        p.drawImage(frame.topLeft() + QPoint(184, 7), Art(QLatin1String(open ? "224" : "225")));
        p.setPen(Qt::black);
        p.drawText(QRect(frame.left() + 10, frame.top() + 2, 160, 18), Qt::AlignLeft | Qt::AlignVCenter, caption);
    };
    section(QRect(page.left() + 5, page.top() + 32, 198, 22), QStringLiteral("Main Control"), false);
    const QRect frame(page.left() + 5, page.top() + 59, 198, 250);
    section(frame, QStringLiteral("Exposure Control"), true);
    // The panel starts below the 22-pixel caption and ends 2 rows above the frame's bottom (22 +
    // 226 = 248 of 250), so the section's dark strip is not painted over.
    const QRect panel(frame.left(), frame.top() + 22, 198, frame.height() - 24);
    p.drawImage(panel, Art(QStringLiteral("panel_small_bg.bmp")));
    p.setPen(Qt::black);
    p.drawText(QRect(panel.left() + 16, panel.top() + 6, 90, 16), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Exposure"));
    const QImage edit = Art(QStringLiteral("294"));
    const QRect editRect(panel.left() + 128, panel.top() + 4, 51, 17);
    // The edit picture reaches 2 pixels left of and 4 above the text rectangle, which is why the
    // text is centred in editRect and not in the picture.
    p.drawImage(QRect(editRect.left() - 2, editRect.top() - 4, editRect.width() + 2, editRect.height()), edit);
    p.drawText(editRect, Qt::AlignCenter, QStringLiteral("12.5"));
    const QPoint channelAt(panel.left() + 16, panel.top() + 28);
    const QImage on = Art(QStringLiteral("169")), off = Art(QStringLiteral("168"));
    const int thumbX = 60;
    // Both channel pictures are cut at the same column: 0 to 59 come from the filled one and the
    // rest from the empty one, so they join without a gap or overlap. The 7-pixel thumb goes on
    // last, 3 pixels to the left, covering columns 57 to 63 and so centred on the join.
    p.drawImage(channelAt, on.copy(0, 0, thumbX, on.height()));
    p.drawImage(channelAt + QPoint(thumbX, 0), off.copy(thumbX, 0, off.width() - thumbX, off.height()));
    p.drawImage(channelAt + QPoint(thumbX - 3, 0), Keyed(Art(QStringLiteral("165"))));
    p.drawImage(QPoint(panel.left() + 16, panel.top() + 52), Art(QStringLiteral("179")));
    p.drawText(QRect(panel.left() + 36, panel.top() + 50, 120, 18), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Auto Exposure"));
    p.drawImage(QPoint(panel.left() + 16, panel.top() + 74), Art(QStringLiteral("182")));
    p.drawText(QRect(panel.left() + 36, panel.top() + 73, 60, 18), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Normal"));
    p.drawImage(QPoint(panel.left() + 100, panel.top() + 74), Art(QStringLiteral("183")));
    p.drawText(QRect(panel.left() + 120, panel.top() + 73, 60, 18), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("High"));
    const QImage cb = Art(QStringLiteral("303"));
    const QRect cbRect(panel.left() + 16, panel.top() + 100, 139, cb.height() + 2);
    p.drawImage(cbRect, cb);
    p.drawText(cbRect.adjusted(5, 0, -22, 0), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("1280 x 1024"));
    p.drawImage(QPoint(panel.left() + 16, panel.top() + 130), Art(QStringLiteral("583")));
    // Measured from the start of the bar above, the three thumbs begin at -4, 90 and 154. The
    // middle one is placed by half of 188.
    p.drawImage(QPoint(panel.left() + 16 - 4, panel.top() + 140), Art(QStringLiteral("325")));
    p.drawImage(QPoint(panel.left() + 16 + 94 - 4, panel.top() + 140), Art(QStringLiteral("687")));
    p.drawImage(QPoint(panel.left() + 16 + 188 - 4 - 30, panel.top() + 140), Art(QStringLiteral("326")));
    // Positions are relative to the panel's top left corner. The two flags go to ButtonText, so
    // among these four "Area" shows shifted text and "Update" embossed text.
    const struct { const char* id; QPoint at; const char* text; bool disabled; bool pressed; } buttons[] = {
        {"194", {16, 160}, "Apply", false, false}, {"195", {100, 160}, "Default", false, false},
        {"196", {16, 186}, "Area", false, true}, {"197", {100, 186}, "Update", true, false}};
    for (const auto& b : buttons) {
        const QImage img = Art(QLatin1String(b.id));
        const QRect r(panel.topLeft() + b.at, img.size());
        p.drawImage(r.topLeft(), img);
        ButtonText(p, r, QLatin1String(b.text), b.disabled, b.pressed);
    }

    // The two tool bars, 38 pixels wide, with a white zoom label.
    auto toolBar = [&](int x, const std::vector<const char*>& ids) {
        const QRect tb(x, 50, 38, 500);
        p.drawImage(tb, Art(QStringLiteral("tool_bg.bmp")));
        p.setPen(Qt::white);
        p.drawText(QRect(tb.left() + 1, tb.top() + 1, 37, 20), Qt::AlignCenter, QStringLiteral("45.0%"));
        // Buttons are stacked by their own height plus 8 pixels, starting 26 below the top to
        // clear the zoom label. Nothing stops the column at the end of the 500-pixel bar, so a
        // longer list of ids has to be checked against the remaining 474 pixels.
        int y = tb.top() + 26;
        for (const char* id : ids) {
            const QImage img = Art(QLatin1String(id));
            p.drawImage(QPoint(tb.left() + 8, y), img);
            y += img.height() + 8;
        }
    };
    toolBar(240, {"239", "240", "246", "251", "255", "259", "393", "260", "366", "267", "271", "615", "275", "279"});
    toolBar(290, {"594", "591", "247", "251", "255", "259", "611", "263", "365", "598", "621"});

    // Measurement palette on a dialog ground, with a checked tool.
    const QRect palette(350, 50, 110, 290);
    p.drawImage(palette, Art(QStringLiteral("panel_small_bg.bmp")));
    const char* tools[][3] = {{"522", "481", "535"}, {"559", "486", "689"}, {"563", "489", "515"}, {"555", "499", "543"},
                              {"567", "511", "539"}, {"664", "523", "547"}, {"668", "527", "551"}, {"508", "531", "503"},
                              {"672", "", ""}};
    // Cells are 34 pixels apart across and 31 down, so the ninth row starts 4 + 8 * 31 = 252
    // pixels below the palette's top, inside its height of 290.
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 3; ++c)
            if (*tools[r][c]) p.drawImage(QPoint(palette.left() + 4 + c * 34, palette.top() + 4 + r * 31), Art(QLatin1String(tools[r][c])));

    // Preview control panel and the File Save panel's Video button while recording.
    const QRect preview(480, 50, 198, 90);
    p.drawImage(preview, Art(QStringLiteral("panel_small_bg.bmp")));
    const QImage capture = Art(QStringLiteral("185")), play = Art(QStringLiteral("380")), video = Art(QStringLiteral("651"));
    p.drawImage(preview.topLeft() + QPoint(20, 10), capture);
    ButtonText(p, QRect(preview.topLeft() + QPoint(20, 10), capture.size()), QStringLiteral("Capture"), false, false, true);
    p.drawImage(preview.topLeft() + QPoint(115, 10), play);
    ButtonText(p, QRect(preview.topLeft() + QPoint(115, 10), play.size()), QStringLiteral("   Stop"), false);
    p.drawImage(preview.topLeft() + QPoint(20, 50), video);
    // The red label is drawn directly, because ButtonText sets its own pen and would turn it
    // black.
    p.setPen(QColor(255, 0, 0));
    p.drawText(QRect(preview.topLeft() + QPoint(20, 50), video.size()).adjusted(6, 0, -6, 0), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("Video"));

    // Thumbnail strip corner with its expand button and the placeholders.
    const QRect strip(700, 50, 420, 130);
    p.fillRect(strip, skinpalette::kThumbnailGround);
    // bottom() is the last row inside the strip, so starting 14 above it with a height of 15 fills
    // exactly the last 15 rows.
    p.fillRect(QRect(strip.left(), strip.bottom() - 14, strip.width(), 15), skinpalette::kStatusStrip);
    p.drawImage(QPoint(strip.right() - 25 - 5, strip.top() + 5), Art(QStringLiteral("717")));
    int tx = strip.left() + 40;
    for (const char* name : {"raw.bmp", "file_not_exist.bmp"}) {
        p.fillRect(QRect(tx, strip.top() + 10, 100, 80), skinpalette::kThumbnailGround);
        p.drawImage(QRect(tx, strip.top() + 10, 100, 80), Art(QLatin1String(name)));
        tx += 110;
    }
    p.drawImage(QRect(tx, strip.top() + 10, 89, 80), Art(QStringLiteral("378")));

    // Fluorescence slots and the dye scale over the hue slider.
    const QRect fluo(700, 200, 240, 120);
    p.drawImage(fluo, Art(QStringLiteral("panel_small_bg.bmp")));
    p.drawImage(fluo.topLeft() + QPoint(20, 10), Art(QStringLiteral("694")));
    p.drawImage(fluo.topLeft() + QPoint(70, 10), Art(QStringLiteral("696")));
    // Drawn after both slots on purpose: it starts 41 pixels into the first one and has to lie on
    // top where they overlap.
    p.drawImage(fluo.topLeft() + QPoint(20 + 41, 10 + 4), Art(QStringLiteral("697")));
    p.drawImage(fluo.topLeft() + QPoint(20, 60), Art(QStringLiteral("644")));
    p.drawImage(fluo.topLeft() + QPoint(20, 74), Art(QStringLiteral("645")));
    p.drawImage(fluo.topLeft() + QPoint(20 + 80, 74), Art(QStringLiteral("165")));
    // The painter must let go of the picture before it is returned, since a QImage should not be
    // handed on while a painter is still active on it.
    p.end();
    return sheet;
}

// Sheet of the whole skin: one row per control, every state side by side.
TEST_F(SkinArt, ContactSheetShowsEveryPictureInEveryState)
{
    struct Row {
        QString role;
        std::vector<const SkinEntry*> states;
    };
    std::vector<Row> rows;
    for (const SkinEntry& e : Inventory()) {
        // Only neighbouring entries share a row. A role that turns up again later in the inventory
        // gets a second row, unlike in the comparison of states, which gathers by role over the
        // whole list.
        if (rows.empty() || rows.back().role != e.role) rows.push_back({e.role, {}});
        rows.back().states.push_back(&e);
    }
    const int sheetWidth = 1500, labelWidth = 330, gap = 10;
    QFont small(QStringLiteral("Liberation Sans"));
    small.setPixelSize(10);
    // Small art is enlarged by whole factors chosen by its longer side: 24 pixels become 72, 25
    // become 50, 80 become 160, and from 81 on the size is kept.
    auto scaleOf = [](const QImage& image) {
        const int side = std::max(image.width(), image.height());
        return side <= 24 ? 3 : (side <= 80 ? 2 : 1);
    };
    // Lay out first to know the height.
    struct Placed {
        const SkinEntry* entry;
        QImage image;
        QRect rect;
    };
    // The layout pass keeps the loaded pictures with their final places, so the drawing pass below
    // neither loads nor measures anything again.
    std::vector<Placed> placed;
    std::vector<std::pair<QString, int>> labels;
    const QImage context = InContext();
    int y = context.height() + 2 * gap;
    for (const Row& row : rows) {
        int x = labelWidth, rowHeight = 0, rowTop = y;
        labels.push_back({row.role, rowTop});
        for (const SkinEntry* e : row.states) {
            QImage image = LoadArt(*e);
            const int s = scaleOf(image);
            const QSize size = image.size() * s;
            // A picture that would pass the right margin moves to a new line, unless it is the
            // first on its line; without that second condition an overly wide one would leave an
            // empty line behind. At x = 1300 a width of 200 ends at 1500, past 1490, and wraps.
            if (x + size.width() > sheetWidth - gap && x > labelWidth) {
                x = labelWidth;
                y += rowHeight + 16;
                rowHeight = 0;
            }
            placed.push_back({e, image, QRect(QPoint(x, y), size)});
            // Narrow pictures still advance by 60 pixels plus the gap, to give the caption below
            // some room. The 7 x 14 slider thumb is enlarged to 21 x 42 but moves x on by 70.
            x += std::max(size.width(), 60) + gap;
            rowHeight = std::max(rowHeight, size.height());
        }
        // The 16 extra pixels hold the caption, which starts just under the picture and is 12
        // high. The minimum of 24 keeps the role names of very low rows apart.
        y += std::max(rowHeight + 16, 24) + gap;
    }
    // After the layout y has moved past the last row, so it is the height of the sheet.
    QImage sheet(sheetWidth, y, QImage::Format_RGB32);
    sheet.fill(QColor(246, 246, 248));
    {
        // The painter lives in a block of its own so that it has finished with the sheet before
        // the sheet is saved.
        QPainter p(&sheet);
        p.drawImage(0, gap, context);
        p.setFont(small);
        p.setPen(QColor(40, 40, 40));
        for (const auto& [text, top] : labels)
            p.drawText(QRect(gap, top, labelWidth - 2 * gap, 28), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
        for (const Placed& pl : placed) {
            p.drawImage(pl.rect, pl.image);
            p.setPen(QColor(200, 200, 206));
            // The outline is moved one pixel up and left and falls just outside the picture, so it
            // hides none of the art's edge pixels.
            p.drawRect(pl.rect.adjusted(-1, -1, 0, 0));
            p.setPen(QColor(70, 70, 80));
            p.drawText(QRect(pl.rect.left(), pl.rect.bottom() + 2, 140, 12), Qt::AlignLeft | Qt::AlignTop,
                       StateLabel(*pl.entry));
        }
    }
    const QString out = QStringLiteral(LUMIQO_CONTACT_SHEET);
    // The previous sheet is removed first, so that an old file cannot be read back below as if
    // this run had written it.
    QFile::remove(out);
    ASSERT_TRUE(sheet.save(out, "PNG")) << out.toStdString();
    const QImage back(out);
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.size(), sheet.size());
    // The layout must have placed each inventory entry exactly once; a smaller count means that
    // grouping or wrapping lost a picture.
    EXPECT_EQ(placed.size(), Inventory().size());
}

} // namespace
