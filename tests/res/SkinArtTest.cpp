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

const std::vector<SkinEntry>& Inventory()
{
    static const std::vector<SkinEntry> entries = [] {
        std::vector<SkinEntry> e;
        QString error;
        if (!ReadSkinInventory(QStringLiteral(LUMIQO_SKIN_INVENTORY), &e, &error)) ADD_FAILURE() << error.toStdString();
        return e;
    }();
    return entries;
}

QImage LoadArt(const SkinEntry& e)
{
    return e.IsFile() ? LoadSkinFile(e.name) : LoadSkinBitmap(e.Id());
}

const SkinEntry* Find(const QString& name)
{
    for (const SkinEntry& e : Inventory())
        if (e.name == name) return &e;
    return nullptr;
}

QImage Art(const QString& name)
{
    const SkinEntry* e = Find(name);
    return e ? LoadArt(*e).convertToFormat(QImage::Format_RGB32) : QImage();
}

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
    EXPECT_EQ(QDir(SkinFolder()).canonicalPath(), QDir(QStringLiteral(LUMIQO_SKIN_DIR)).canonicalPath());
}

TEST_F(SkinArt, EveryEntryHasRealArtOfItsSize)
{
    for (const SkinEntry& e : Inventory()) {
        SCOPED_TRACE(e.name.toStdString() + " " + e.art.toStdString());
        const QString path = SkinFolder() + e.OutputName();
        ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
        const QImage image = LoadArt(e);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), e.PixelSize());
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
        const QByteArray head = file.read(8);
        if (e.name.endsWith(QLatin1String(".bmp")))
            EXPECT_TRUE(head.startsWith("BM")) << e.name.toStdString();
        else
            EXPECT_TRUE(head.startsWith("\x89PNG")) << e.name.toStdString();
    }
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
    std::map<QString, std::vector<const SkinEntry*>> controls;
    for (const SkinEntry& e : Inventory()) controls[e.role].push_back(&e);
    int compared = 0;
    for (const auto& [role, states] : controls) {
        for (size_t i = 0; i < states.size(); ++i) {
            for (size_t j = i + 1; j < states.size(); ++j) {
                const QImage a = LoadArt(*states[i]), b = LoadArt(*states[j]);
                if (a.size() != b.size()) continue;
                ++compared;
                EXPECT_GT(testsupport::MeanAbsDifference(a, b), 1.5)
                    << role.toStdString() << ": " << StateLabel(*states[i]).toStdString() << " vs "
                    << StateLabel(*states[j]).toStdString();
            }
        }
    }
    EXPECT_GT(compared, 300);
}

// Every art family's "disabled" picture is darker-contrast than its normal one:
// disabled controls read as inactive, never as pressed.
TEST_F(SkinArt, DisabledLooksQuieterThanNormal)
{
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
    EXPECT_EQ(Art(QStringLiteral("224")).pixelColor(9, 7), face);
    EXPECT_EQ(Art(QStringLiteral("168")).pixelColor(0, 0), face); // slider channel on a panel
    EXPECT_EQ(Art(QStringLiteral("717")).pixelColor(0, 0), skinpalette::kThumbnailGround);
    EXPECT_EQ(Art(QStringLiteral("722")).pixelColor(0, 0), skinpalette::kThumbnailGround);
    EXPECT_EQ(Art(QStringLiteral("360")).pixelColor(206, 0), skinpalette::kTabErase);

    // Tool-bar and caption buttons sit on the stretched bar backgrounds.
    const QImage tool = Art(QStringLiteral("tool_bg.bmp"));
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
    EXPECT_LT(qGray(panel.pixel(0, panel.height() - 1)), qGray(face.rgb()) - 20);
}

// The slider thumb's transparent colour is taken from its pixel (0,0): that pixel
// must be the ground it is keyed against, and the thumb body must not contain it.
TEST_F(SkinArt, ThumbKeyColourIsInItsCorner)
{
    const QImage thumb = Art(QStringLiteral("165"));
    ASSERT_EQ(thumb.size(), QSize(7, 14));
    const QRgb key = thumb.pixel(0, 0);
    EXPECT_EQ(QColor(key), skinpalette::kSectionFace);
    for (int y = 2; y < thumb.height() - 2; ++y)
        for (int x = 1; x < thumb.width() - 1; ++x) EXPECT_NE(thumb.pixel(x, y), key) << x << "," << y;
    // Range-slider thumbs sit on the panel face too.
    for (const char* id : {"325", "326", "687"}) EXPECT_EQ(Art(QLatin1String(id)).pixelColor(0, 0), skinpalette::kSectionFace) << id;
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
        if (rows.empty() || rows.back().role != e.role) rows.push_back({e.role, {}});
        rows.back().states.push_back(&e);
    }
    const int sheetWidth = 1500, labelWidth = 330, gap = 10;
    QFont small(QStringLiteral("Liberation Sans"));
    small.setPixelSize(10);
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
    std::vector<Placed> placed;
    std::vector<std::pair<QString, int>> labels;
    int y = gap;
    for (const Row& row : rows) {
        int x = labelWidth, rowHeight = 0, rowTop = y;
        labels.push_back({row.role, rowTop});
        for (const SkinEntry* e : row.states) {
            QImage image = LoadArt(*e);
            const int s = scaleOf(image);
            const QSize size = image.size() * s;
            if (x + size.width() > sheetWidth - gap && x > labelWidth) {
                x = labelWidth;
                y += rowHeight + 16;
                rowHeight = 0;
            }
            placed.push_back({e, image, QRect(QPoint(x, y), size)});
            x += std::max(size.width(), 60) + gap;
            rowHeight = std::max(rowHeight, size.height());
        }
        y += std::max(rowHeight + 16, 24) + gap;
    }
    QImage sheet(sheetWidth, y, QImage::Format_RGB32);
    sheet.fill(QColor(246, 246, 248));
    {
        QPainter p(&sheet);
        p.setFont(small);
        p.setPen(QColor(40, 40, 40));
        for (const auto& [text, top] : labels)
            p.drawText(QRect(gap, top, labelWidth - 2 * gap, 28), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
        for (const Placed& pl : placed) {
            p.drawImage(pl.rect, pl.image);
            p.setPen(QColor(200, 200, 206));
            p.drawRect(pl.rect.adjusted(-1, -1, 0, 0));
            p.setPen(QColor(70, 70, 80));
            p.drawText(QRect(pl.rect.left(), pl.rect.bottom() + 2, 140, 12), Qt::AlignLeft | Qt::AlignTop,
                       StateLabel(*pl.entry));
        }
    }
    const QString out = QStringLiteral(LUMIQO_CONTACT_SHEET);
    QFile::remove(out);
    ASSERT_TRUE(sheet.save(out, "PNG")) << out.toStdString();
    const QImage back(out);
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.size(), sheet.size());
    EXPECT_EQ(placed.size(), Inventory().size());
}

} // namespace
