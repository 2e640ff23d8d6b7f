/*
 * Checks the table of image file types and the things built from it: dialog filters, the mapping
 * between format ids and filter positions, extension lookup and the file name prompt. The filter
 * exists in two forms, one with rows separated by NUL characters and one in Qt's syntax, and both
 * must list the same rows in the same order. Positions differ between opening and saving, because
 * the save list leaves out a row. The prompt tests queue an answer in the fake user interface
 * first, then look at the call it recorded.
 */
#include "engine/FileTypes.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

namespace {
// Built from a QChar because a "\0" literal would end at its first character and give an empty
// string.
QString Nul()
{
    return QString(QChar(0));
}

// The save dialog's filter as Qt takes it: every row that can be saved, each
// pattern in lower case, then in upper case (names on disk come in both).
const QString kSaveFilter = QStringLiteral(
    "Supported files (*.bmp *.gif *.jpg *.jpeg *.png *.ico *.tif *.tiff *.tga *.pcx *.wbmp *.wmf *.emf *.j2k *.jp2 "
    "*.jbg *.j2c *.jpc *.pgx *.pnm *.pgm *.ppm *.ras *.BMP *.GIF *.JPG *.JPEG *.PNG *.ICO *.TIF *.TIFF *.TGA *.PCX "
    "*.WBMP *.WMF *.EMF *.J2K *.JP2 *.JBG *.J2C *.JPC *.PGX *.PNM *.PGM *.PPM *.RAS);;"
    "BMP files (*.bmp *.BMP);;"
    "GIF files (*.gif *.GIF);;"
    "JPG files (*.jpg *.jpeg *.JPG *.JPEG);;"
    "PNG files (*.png *.PNG);;"
    "MNG files (*.mng *.jng *.png *.MNG *.JNG *.PNG);;"
    "ICO CUR files (*.ico *.cur *.ICO *.CUR);;"
    "TIF files (*.tif *.tiff *.TIF *.TIFF);;"
    "TGA files (*.tga *.TGA);;"
    "PCX files (*.pcx *.PCX);;"
    "WBMP files (*.wbmp *.WBMP);;"
    "JP2 files (*.j2k *.jp2 *.J2K *.JP2);;"
    "JPC files (*.j2c *.jpc *.J2C *.JPC);;"
    "PGX files (*.pgx *.PGX);;"
    "RAS files (*.ras *.RAS);;"
    "PNM files (*.pnm *.pgm *.ppm *.PNM *.PGM *.PPM)");
} // namespace

TEST(FileTypes, SaveFilterStartsWithSupportedFilesAndSkipsWmf)
{
    const QString save = GetFileTypes(FALSE);
    const QString start = "Supported files" + Nul() +
                          "*.bmp;*.gif;*.jpg;*.jpeg;*.png;*.ico;*.tif;*.tiff;*.tga;*.pcx;*.wbmp;*.wmf;*.emf;*.j2k;*.jp2;"
                          "*.jbg;*.j2c;*.jpc;*.pgx;*.pnm;*.pgm;*.ppm;*.ras" +
                          Nul() + "BMP files" + Nul() + "*.bmp" + Nul() + "GIF files" + Nul();
    EXPECT_TRUE(save.startsWith(start));
    EXPECT_FALSE(save.contains("WMF EMF files"));
    EXPECT_TRUE(save.endsWith("PNM files" + Nul() + "*.pnm;*.pgm;*.ppm" + Nul() + Nul()));
    // Sixteen rows of description and patterns, each part closed by a NUL, plus one more NUL that
    // ends the list: 33. The open filter has one row more and so 35.
    EXPECT_EQ(save.count(Nul()), 16 * 2 + 1);

    const QString open = GetFileTypes(TRUE);
    EXPECT_TRUE(open.contains(Nul() + "WMF EMF files" + Nul() + "*.wmf;*.emf" + Nul()));
    EXPECT_EQ(open.count(Nul()), 17 * 2 + 1);
}

TEST(FileTypes, TableHasSeventeenRowsThenThreeEmpty)
{
    const ImageFileTypeEntry* t = ImageFileTypeTable();
    EXPECT_EQ(t[0].formatId, -1);
    EXPECT_EQ(t[5].formatId, IMAGE_FORMAT_MNG);
    EXPECT_STREQ(t[5].patterns, "*.mng;*.jng;*.png");
    EXPECT_EQ(t[11].canSave, 0);
    EXPECT_EQ(t[16].formatId, IMAGE_FORMAT_PNM);
    // The spare rows carry format id 0, yet looking up type 0 must find nothing, as the -1 for it
    // in the next test shows.
    for (int i = 17; i < kImageFileTypeRows; ++i) {
        EXPECT_EQ(t[i].formatId, 0);
        EXPECT_EQ(t[i].canOpen, 0);
        EXPECT_EQ(t[i].description, nullptr);
    }
}

TEST(FileTypes, IndexAndTypeLookups)
{
    struct IndexCase {
        int formatId;
        BOOL open;
        int index;
    };
    // Saving skips row 11 (WMF EMF), so the rows after it move up by one: PNM is at 16 for opening
    // and at 15 for saving. Format 10 has no save position at all and gives -1.
    const IndexCase byType[] = {{17, TRUE, 5}, {10, FALSE, -1}, {10, TRUE, 11}, {-1, FALSE, 0}, {14, FALSE, 15},
                                {14, TRUE, 16}, {0, TRUE, -1}, {99, TRUE, -1}};
    for (const auto& c : byType) EXPECT_EQ(GetIndexFromType(c.formatId, c.open), c.index) << c.formatId;

    struct TypeCase {
        int index;
        BOOL open;
        int formatId;
    };
    // Index 11 means format 10 when opening but 11 when saving, for the same skipped row. A result
    // of -1 has two meanings here: index 0, the "Supported files" row, and an index outside the
    // list, such as 16 for saving.
    const TypeCase byIndex[] = {{5, TRUE, 17}, {11, FALSE, 11}, {11, TRUE, 10}, {20, TRUE, -1}, {16, TRUE, 14},
                                {16, FALSE, -1}, {-1, TRUE, -1}, {0, FALSE, -1}};
    for (const auto& c : byIndex) EXPECT_EQ(GetTypeFromIndex(c.index, c.open), c.formatId) << c.index;
}

TEST(FileTypes, ExtensionOfType)
{
    EXPECT_EQ(GetExtFromType(3), "*.jpg;*.jpeg");
    EXPECT_EQ(GetExtFromType(9), "*.wbmp");
    EXPECT_EQ(GetExtFromType(-1).left(12), "*.bmp;*.gif;");
    EXPECT_TRUE(GetExtFromType(0).isEmpty());
    EXPECT_TRUE(GetExtFromType(99).isEmpty());
}

TEST(FileTypes, FindExtensionTakesTheFileNamePartOnly)
{
    const std::pair<QString, QString> cases[] = {
        {"/pics/a.b/photo", ""}, // a dot in a folder name is no extension
        {"photo.", ""},
        {"x.TIF", "TIF"},
        {"/pics/a.b/photo.tar.gz", "gz"},
        {"noext", ""},
        {"/data/cell01.JPEG", "JPEG"},
    };
    for (const auto& [name, ext] : cases) EXPECT_EQ(FindExtension(name), ext) << name.toStdString();
}

TEST(FileTypes, FindTypeMatchesFirstThreeLetters)
{
    // Three letters decide, so "wbm" is enough for WBMP and "tiff" matches as "tif", while "jp" is
    // too short and gives 0. "png" belongs to two rows, PNG and MNG, and must come out as 4, the
    // earlier one.
    const std::pair<QString, int> cases[] = {
        {"jpg", 3},  {"jpeg", 3}, {"JPG", 3}, {"tiff", 6}, {"tif", 6},  {"wbm", 9},  {"wbmp", 9}, {"png", 4},
        {"mng", 17}, {"jng", 17}, {"ico", 5}, {"cur", 5},  {"emf", 10}, {"j2k", 11}, {"jp2", 11}, {"j2c", 12},
        {"jpc", 12}, {"pgx", 13}, {"pgm", 14}, {"ras", 15}, {"tga", 7}, {"pcx", 8},  {"gif", 2},  {"bmp", 1},
        {"jbg", 16}, {"jp", 0},   {"", 0},   {"xyz", 0},  {"avi", 0},
    };
    for (const auto& [ext, id] : cases) EXPECT_EQ(FindType(ext), id) << ext.toStdString();
    EXPECT_EQ(GetImageFormatFromPath("/a/b.TIFF"), 6);
    EXPECT_EQ(GetImageFormatFromPath("/a.jpg/b"), 0);
}

TEST(FileTypes, QtFilterListsUpperCasePatternsToo)
{
    EXPECT_EQ(GetQtFileFilter(FALSE), kSaveFilter);
    // Splitting works because ";;" separates rows and occurs nowhere inside one; the position in
    // the list is then the open index of the lookups above.
    const QStringList open = GetQtFileFilter(TRUE).split(";;");
    ASSERT_EQ(open.size(), 17);
    EXPECT_EQ(open[11], "WMF EMF files (*.wmf *.emf *.WMF *.EMF)") << "the open dialog lists what only opens";
}

TEST(FileTypes, PromptForSaveUsesTitleFilterAndFormat)
{
    auto& ui = testsupport::Ui();
    ui.QueueFileName(testsupport::TempRoot() + "/out.wbmp");
    QString name = "picture.wbmp";
    int format = IMAGE_FORMAT_WBMP;
    // The name passed in is offered as the suggestion, then replaced by the queued answer.
    ASSERT_TRUE(PromptForFileName(name, "/ignored/for/save", 0, OFN_PATHMUSTEXIST | OFN_HIDEREADONLY, FALSE, &format));
    EXPECT_EQ(name, testsupport::TempRoot() + "/out.wbmp");
    EXPECT_EQ(format, IMAGE_FORMAT_WBMP);
    const auto calls = ui.CallsOf("GetSaveFileName");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, "Save image file");
    EXPECT_TRUE(calls[0].caption.isEmpty()); // no initial folder for a save dialog
    ASSERT_GE(calls[0].arguments.size(), 2);
    EXPECT_EQ(calls[0].arguments[0], kSaveFilter);
    EXPECT_EQ(calls[0].arguments[1], "picture.wbmp");
}

TEST(FileTypes, PromptForOpenAndCancel)
{
    auto& ui = testsupport::Ui();
    QString name;
    int format = -1;
    // Nothing is queued, which the fake dialog answers as a cancel.
    EXPECT_FALSE(PromptForFileName(name, "/start", 0, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, TRUE, &format));
    EXPECT_EQ(format, -1);
    const auto calls = ui.CallsOf("GetOpenFileName");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, "Open image file");
    EXPECT_EQ(calls[0].caption, "/start");

    ui.QueueFileName("/pics/x.JPG");
    ASSERT_TRUE(PromptForFileName(name, "/start", 0, 0, TRUE, &format));
    EXPECT_EQ(name, "/pics/x.JPG");
    EXPECT_EQ(format, -1); // "Supported files" stayed chosen
}

TEST(FileTypes, SaveNameWithoutExtensionGetsTheFiltersOne)
{
    testsupport::Ui().QueueFileName("/pics/shot");
    QString name;
    // The format passed in selects the filter, and the first pattern of that row supplies the
    // extension: "*.tif;*.tiff" turns "shot" into "shot.tif".
    int format = IMAGE_FORMAT_TIF;
    ASSERT_TRUE(PromptForFileName(name, QString(), 0, 0, FALSE, &format));
    EXPECT_EQ(name, "/pics/shot.tif");
    EXPECT_EQ(format, IMAGE_FORMAT_TIF);
}
