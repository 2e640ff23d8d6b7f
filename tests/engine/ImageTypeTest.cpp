// The image type of a file name: the last three or four characters decide.
#include "engine/FileTypes.h"

#include <gtest/gtest.h>

namespace {

// Runs a table of names through GetImageTypeFromFileName. Only the tail of the string counts, in
// either case, and no dot is needed: "xbmp" is a BMP by its last three letters.
TEST(ImageTypeFromFileName, LastCharactersDecideFirstRowWins)
{
    // "x.wbmp" also ends in "bmp", so the longer ending has to win over the shorter one, while
    // "photo.abmp" falls through to BMP. The type is 0 for an unlisted ending, for a name too
    // short such as "pg", and for a known ending that is not last, as in "clip.avi.txt".
    struct Row {
        const char* name;
        int type;
    } rows[] = {
        {"Photo.JPEG", IMAGE_FORMAT_JPG},   {"a/b.jpg", IMAGE_FORMAT_JPG},     {"x.wbmp", IMAGE_FORMAT_WBMP},
        {"x.bmp", IMAGE_FORMAT_BMP},        {"photo.abmp", IMAGE_FORMAT_BMP},  {"xbmp", IMAGE_FORMAT_BMP},
        {"x.png", IMAGE_FORMAT_PNG},        {"x.mng", IMAGE_FORMAT_MNG},       {"x.JNG", IMAGE_FORMAT_MNG},
        {"x.gif", IMAGE_FORMAT_GIF},        {"x.ico", IMAGE_FORMAT_ICO},       {"x.tif", IMAGE_FORMAT_TIF},
        {"x.TIFF", IMAGE_FORMAT_TIF},       {"x.tga", IMAGE_FORMAT_TGA},       {"x.pcx", IMAGE_FORMAT_PCX},
        {"x.wmf", IMAGE_FORMAT_WMF},        {"x.emf", IMAGE_FORMAT_WMF},       {"x.j2k", IMAGE_FORMAT_JP2},
        {"x.jp2", IMAGE_FORMAT_JP2},        {"x.j2c", IMAGE_FORMAT_JPC},       {"x.jpc", IMAGE_FORMAT_JPC},
        {"x.pgx", IMAGE_FORMAT_PGX},        {"x.ras", IMAGE_FORMAT_RAS},       {"x.pnm", IMAGE_FORMAT_PNM},
        {"x.pgm", IMAGE_FORMAT_PNM},        {"x.ppm", IMAGE_FORMAT_PNM},       {"movie.AVI", IMAGE_TYPE_AVI},
        {"dump.raw", IMAGE_TYPE_RAW},       {"notes.txt", 0},                  {"x.jbg", 0},
        {"x.cur", 0},                       {"", 0},                           {"pg", 0},
        {"clip.avi.txt", 0},                {"shots.raw/a.png", IMAGE_FORMAT_PNG},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(GetImageTypeFromFileName(QString::fromLatin1(r.name)), r.type);
    }
}

} // namespace
