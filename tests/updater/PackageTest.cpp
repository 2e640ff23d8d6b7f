// The update package: its byte layout, the table reader's refusals and the
// extraction into a folder.
#include "testsupport/TestSupport.h"
#include "updater/PackageBuilder.h"
#include "updater/SelfExtractor.h"

#include "SmallDisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace {

// Shifts the bytes out lowest first, so the result does not depend on the host's byte order: 258
// gives 02 01 00 00.
QByteArray Le32(uint32_t v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i) b[i] = char((v >> (8 * i)) & 0xFF);
    return b;
}

// The name's length follows the name instead of preceding it, so a table can only be walked from
// its end towards its start. A record takes 12 bytes plus the name: 17 for "a.txt".
QByteArray Record(uint32_t offset, uint32_t size, const QByteArray& name)
{
    return Le32(offset) + Le32(size) + name + Le32(uint32_t(name.size()));
}

// The count comes from the list, so this helper can only state a true one; cases that need a false
// count, or a malformed length, assemble their bytes by hand or patch the result. The count and
// the 10-byte marker add 14 bytes after the records.
QByteArray Trailer(const QList<QByteArray>& records)
{
    QByteArray t;
    for (const QByteArray& r : records) t += r;
    return t + Le32(uint32_t(records.size())) + QByteArray("!QORB_SFX!");
}

// An empty path means the file could not be opened or took fewer bytes than given. Writing the
// same name again replaces the earlier content, which the loops below rely on.
QString WriteTemp(const QString& name, const QByteArray& bytes)
{
    const QString path = testsupport::TempRoot() + u'/' + name;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return {};
    return path;
}

// The "<missing>" text keeps a file that cannot be opened apart from one that is there but empty.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The returned path ends in a slash, so the tests append entry names to it directly.
QString MakeFolder(const QString& name)
{
    const QString path = testsupport::TempRoot() + u'/' + name + u'/';
    QDir().mkpath(path);
    return path;
}

struct Visit {
    std::vector<QString> names;
};

// Callback for ExtractAll, overloading the record builder above; &Record picks this one by the
// parameter type. The user pointer must point to a Visit, since the cast is unchecked.
void Record(CPackageEntry* entry, void* user)
{
    static_cast<Visit*>(user)->names.push_back(entry->name);
}

// The documented two-file package, byte for byte.
const QByteArray kExample = QByteArray("abc") + QByteArray("12345") + Le32(0) + Le32(3) + QByteArray("a.txt") +
                            Le32(5) + Le32(3) + Le32(5) + QByteArray("b.dat") + Le32(5) + Le32(2) +
                            QByteArray("!QORB_SFX!");

// The expected bytes are put together without the builder, so an error shared by the builder and
// the reader cannot cancel itself out here.
TEST(PackageFormat, BuilderWritesTheDocumentedExampleByteForByte)
{
    QString error;
    const QByteArray built = BuildPackageBytes({{"a.txt", {}, "abc"}, {"b.dat", {}, "12345"}}, &error);
    EXPECT_EQ(built, kExample) << qPrintable(error);
    // Payload 3 + 5 = 8 bytes; trailer 2 x 17 for the records, 4 for the count and 10 for the
    // marker = 48.
    EXPECT_EQ(kExample.size(), 8 + 48);
}

TEST(PackageFormat, ReadsTheExampleTableAndExtractsLastEntryFirst)
{
    const QString path = WriteTemp("example.pkg", kExample);
    CSelfExtractor sfx;
    ASSERT_EQ(sfx.ReadTable(path), SFX_SUCCESS);
    EXPECT_EQ(sfx.GetCount(), 2u);
    EXPECT_EQ(sfx.GetTrailerLength(), 48u);
    EXPECT_EQ(sfx.GetEntry(0).name, "a.txt");
    EXPECT_EQ(sfx.GetEntry(0).offset, 0u);
    EXPECT_EQ(sfx.GetEntry(0).size, 3u);
    EXPECT_EQ(sfx.GetEntry(1).name, "b.dat");
    EXPECT_EQ(sfx.GetEntry(1).offset, 3u);
    EXPECT_EQ(sfx.GetEntry(1).size, 5u);

    const QString out = MakeFolder("out");
    sfx.SetPackagePath(path);
    Visit visit;
    EXPECT_EQ(sfx.ExtractAll(out.chopped(1), &Record, &visit), SFX_SUCCESS); // folder without its slash
    // The visit order is the reverse of the table's: b.dat is entry 1 and comes first.
    EXPECT_EQ(visit.names, (std::vector<QString>{"b.dat", "a.txt"}));
    EXPECT_EQ(ReadAll(out + "a.txt"), "abc");
    EXPECT_EQ(ReadAll(out + "b.dat"), "12345");
    // Hidden files are listed too, as a leftover temporary file could have a dot name.
    EXPECT_TRUE(QDir(out).entryList(QDir::Files | QDir::Hidden).size() == 2) << "no temporary file is left";
}

TEST(PackageFormat, EmptyEntryAndMultiChunkEntry)
{
    QByteArray big(2500, '\0');
    // Neighbouring bytes differ and the pattern repeats only after 256 bytes (1, 8, 15, ...), so
    // content shifted by a byte does not compare equal.
    for (int i = 0; i < big.size(); ++i) big[i] = char(i * 7 + 1);
    // The second field is a source path and the third the content itself. With both empty the
    // entry has size 0, and extraction must still create its file.
    const QByteArray pkg = BuildPackageBytes({{"empty.bin", {}, {}}, {"big.bin", {}, big}});
    const QString path = WriteTemp("p.pkg", pkg);
    CSelfExtractor sfx;
    ASSERT_EQ(sfx.ReadTable(path), SFX_SUCCESS);
    const QString out = MakeFolder("out");
    sfx.SetPackagePath(path);
    ASSERT_EQ(sfx.ExtractAll(out, nullptr, nullptr), SFX_SUCCESS);
    EXPECT_TRUE(QFileInfo::exists(out + "empty.bin"));
    EXPECT_EQ(QFileInfo(out + "empty.bin").size(), 0);
    EXPECT_EQ(ReadAll(out + "big.bin"), big);
}

struct TableCase {
    const char* what;
    QByteArray bytes;
    int expected;
};

TEST(PackageFormat, MalformedTrailersAreRefusedBeforeAnythingIsWritten)
{
    const QByteArray payload = "abcdefgh";
    const QByteArray longName(1001, 'n');
    QByteArray many;
    // The names f0 to f256 all differ, so the duplicate rule has no part in this case.
    for (int i = 0; i < 257; ++i) many += Record(0, 1, "f" + QByteArray::number(i));
    // The payload is 8 bytes long, which sets the range cases: 4 + 5 = 9 and 0 + 9 = 9 both end
    // one byte too far. Offset 0xFFFFFFFF with size 2 would add up to 1 in 32 bits and look valid,
    // so the reader must not let the sum wrap. A count of 0 has its own result code; the other
    // refusals share SFX_BAD_MARKER. The two separator spellings clash because names are compared
    // after normalising.
    const TableCase cases[] = {
        {"empty file", {}, SFX_BAD_MARKER},
        {"shorter than the marker", "!QORB", SFX_BAD_MARKER},
        {"an error page", "<html><body>404 Not Found</body></html>", SFX_BAD_MARKER},
        {"marker off by one byte", payload + Trailer({Record(0, 3, "a")}).chopped(1) + "?", SFX_BAD_MARKER},
        {"marker without count", "!QORB_SFX!", SFX_BAD_MARKER},
        {"count 0", payload + Le32(0) + "!QORB_SFX!", SFX_NO_ENTRIES},
        {"count 257", many + Le32(257) + "!QORB_SFX!", SFX_BAD_MARKER},
        {"count larger than the records", Trailer({Record(0, 1, "a")}).replace(Le32(1) + "!QORB", Le32(3) + "!QORB"),
         SFX_BAD_MARKER},
        {"name length 0", payload + Le32(0) + Le32(1) + Le32(0) + Le32(1) + "!QORB_SFX!", SFX_BAD_MARKER},
        {"name length 1001", payload + Record(0, 1, longName) + Le32(1) + "!QORB_SFX!", SFX_BAD_MARKER},
        {"name length past the start", Le32(900) + Le32(1) + "!QORB_SFX!", SFX_BAD_MARKER},
        {"huge name length", Le32(0xFFFFFFF0u) + Le32(1) + "!QORB_SFX!", SFX_BAD_MARKER},
        {"range beyond the payload", payload + Trailer({Record(4, 5, "a")}), SFX_BAD_MARKER},
        {"offset wraps 32 bits", payload + Trailer({Record(0xFFFFFFFFu, 2, "a")}), SFX_BAD_MARKER},
        {"range reaching into the table", payload + Trailer({Record(0, 9, "a")}), SFX_BAD_MARKER},
        {"duplicate names", payload + Trailer({Record(0, 1, "a"), Record(1, 1, "a")}), SFX_BAD_MARKER},
        {"same name with the other separator", payload + Trailer({Record(0, 1, "d/a"), Record(1, 1, "d\\a")}),
         SFX_BAD_MARKER},
    };
    for (const TableCase& c : cases) {
        const QString path = WriteTemp("bad.pkg", c.bytes);
        CSelfExtractor sfx;
        EXPECT_EQ(sfx.ReadTable(path), c.expected) << c.what;
        // A refused table must leave no entries behind, not even those that were read before the
        // bad one.
        EXPECT_EQ(sfx.GetCount(), 0u) << c.what;
    }
    CSelfExtractor sfx;
    // A file that cannot be opened is reported differently from one that opens but holds no
    // package.
    EXPECT_EQ(sfx.ReadTable(testsupport::TempRoot() + "/missing.pkg"), SFX_OPEN_FAILED);
    EXPECT_EQ(sfx.ReadTable(testsupport::TempRoot()), SFX_OPEN_FAILED) << "a folder is no package";
}

TEST(PackageFormat, HostileNamesAreRefusedAsAWholePackage)
{
    // The name with a zero byte needs its explicit length 3; as a plain C string it would end
    // after "a". The last entry hides its ".." between backslashes, so separators have to be
    // unified before the parts are checked.
    const QByteArray hostile[] = {
        "../evil",      "..\\evil",   "a/../../evil", "/etc/passwd", "\\evil",   "C:evil", "c:\\evil",
        "a/./b",        ".",          "..",           "a//b",        "a/",       "a\tb",   QByteArray("a\0b", 3),
        "line\nbreak",  "del\x7f",    "\xff\xfe",     "a\\..\\b",
    };
    const QString out = MakeFolder("out");
    for (const QByteArray& name : hostile) {
        // Each package also carries a valid entry, to show that one bad name refuses the whole
        // table.
        const QByteArray pkg = QByteArray("xy") + Trailer({Record(0, 1, "good.txt"), Record(1, 1, name)});
        const QString path = WriteTemp("hostile.pkg", pkg);
        CSelfExtractor sfx;
        EXPECT_EQ(sfx.ReadTable(path), SFX_BAD_MARKER) << name.toHex().constData();
        sfx.SetPackagePath(path);
        // The refused table is empty, so extraction succeeds without writing; the folder check
        // after the loop covers all these runs at once.
        EXPECT_EQ(sfx.ExtractAll(out, nullptr, nullptr), SFX_SUCCESS) << "nothing to extract";
        QString relative;
        EXPECT_FALSE(ValidatePackageName(name, &relative)) << name.toHex().constData();
        // Bytes that are not valid UTF-8 decode to replacement characters and do not convert back
        // to themselves, so "\xff\xfe" skips the builder check.
        if (QString::fromUtf8(name).toUtf8() == name) { // the builder takes text names
            QString error;
            EXPECT_TRUE(BuildPackageBytes({{QString::fromUtf8(name), {}, "x"}}, &error).isEmpty());
            EXPECT_FALSE(error.isEmpty());
        }
    }
    EXPECT_TRUE(QDir(out).isEmpty()) << "the good entry of a refused package is not written either";

    // Backslashes become slashes. "..hidden" passes because only a whole part equal to ".." is
    // refused, not a name that starts with two dots.
    const std::pair<QByteArray, QString> accepted[] = {
        {"Lumiqo", "Lumiqo"}, {"skin\\title_bg.bmp", "skin/title_bg.bmp"}, {"a/b.c", "a/b.c"},
        {"..hidden", "..hidden"}, {"名字.txt", "名字.txt"},
    };
    for (const auto& [raw, normal] : accepted) {
        QString relative;
        EXPECT_TRUE(ValidatePackageName(raw, &relative)) << raw.constData();
        EXPECT_EQ(relative, normal);
    }
}

TEST(PackageExtraction, ReplacesFilesKeepingTheirModeAndWritesIntoExistingSubfolders)
{
    const QString out = MakeFolder("install");
    QDir().mkpath(out + "skin");
    QFile old(out + "Lumiqo");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old program");
    old.close();
    // Set before extraction, and chosen to differ from the usual mode of a newly created file, so
    // a replacement that loses the old mode shows up.
    ASSERT_EQ(::chmod(QFile::encodeName(out + "Lumiqo").constData(), 0750), 0);

    const QByteArray pkg = BuildPackageBytes({{"Lumiqo", {}, "new program"}, {"skin\\bg.bmp", {}, "BM"}});
    const QString path = WriteTemp("p.pkg", pkg);
    CSelfExtractor sfx;
    ASSERT_EQ(sfx.ReadTable(path), SFX_SUCCESS);
    sfx.SetPackagePath(path);
    ASSERT_EQ(sfx.ExtractAll(out, nullptr, nullptr), SFX_SUCCESS);
    EXPECT_EQ(ReadAll(out + "Lumiqo"), "new program");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(out + "Lumiqo").constData(), &st), 0);
    // The mask drops the file type bits and keeps the permission bits along with setuid, setgid
    // and sticky.
    EXPECT_EQ(st.st_mode & 07777, 0750u);
    EXPECT_EQ(ReadAll(out + "skin/bg.bmp"), "BM");
}

TEST(PackageExtraction, CreatesTheFoldersANewVersionBrings)
{
    const QString out = MakeFolder("install");
    // Two folder levels are absent, so creating just the immediate parent would not be enough.
    const QByteArray pkg = BuildPackageBytes({{"missing/deeper/file.txt", {}, "x"}, {"ok.txt", {}, "fine"}});
    const QString path = WriteTemp("p.pkg", pkg);
    CSelfExtractor sfx;
    ASSERT_EQ(sfx.ReadTable(path), SFX_SUCCESS);
    sfx.SetPackagePath(path);
    ASSERT_EQ(sfx.ExtractAll(out, nullptr, nullptr), SFX_SUCCESS);
    EXPECT_EQ(ReadAll(out + "missing/deeper/file.txt"), "x");
    EXPECT_EQ(ReadAll(out + "ok.txt"), "fine");
}

// A link where a file or folder of the package goes: nothing is written through it,
// and nothing else either (an update is all or nothing), with the link named.
TEST(PackageExtraction, ALinkInTheWayInstallsNothingAndWritesNothingThroughIt)
{
    // linked is the name turned into a link inside the install folder; entry is the package name
    // whose path ends at that link or runs through it.
    struct Case {
        const char* linked;
        const char* entry;
    };
    // The link is in turn the file itself, its parent folder, and a folder further up. In the last
    // case "sub" does not exist yet, so creating folders could also reach through the link.
    for (const Case c : {Case{"link.txt", "link.txt"}, Case{"dirlink", "dirlink/victim.txt"},
                         Case{"linkparent", "linkparent/sub/new.txt"}}) {
        SCOPED_TRACE(c.entry);
        const QString outside = MakeFolder(QStringLiteral("outside-%1").arg(c.linked));
        const QString out = MakeFolder(QStringLiteral("install-%1").arg(c.linked));
        QFile victim(outside + "victim.txt");
        ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
        victim.write("untouched");
        victim.close();
        QFile old(out + "ok.txt");
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        const QString target = QString(c.linked) == "link.txt" ? outside + "victim.txt" : outside;
        ASSERT_TRUE(QFile::link(target, out + c.linked));

        // The link's entry lies in the middle of the order of writing.
        const QByteArray pkg = BuildPackageBytes(
            {{"ok.txt", {}, "fine"}, {c.entry, {}, "evil"}, {"missing/deeper/file.txt", {}, "x"}});
        const QString path = WriteTemp("p.pkg", pkg);
        CSelfExtractor sfx;
        ASSERT_EQ(sfx.ReadTable(path), SFX_SUCCESS);
        sfx.SetPackagePath(path);
        QString cause;
        // The check comes first and is expected to fail, yet ExtractAll is still called below: it
        // must refuse by itself and not depend on the caller having checked.
        EXPECT_FALSE(sfx.CheckTarget(out, &cause)) << "found before anything is closed or written";
        EXPECT_TRUE(cause.contains(c.linked)) << cause.toStdString();

        Visit visit;
        EXPECT_EQ(sfx.ExtractAll(out, &Record, &visit), SFX_CREATE_FAILED);
        EXPECT_TRUE(sfx.GetLastError().contains(c.linked)) << sfx.GetLastError().toStdString();
        EXPECT_EQ(ReadAll(outside + "victim.txt"), "untouched");
        // The link must also not be swapped for a regular file.
        EXPECT_TRUE(QFileInfo(out + c.linked).isSymLink());
        EXPECT_EQ(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  QStringList{"victim.txt"}) << "nothing is created through a linked folder";
        EXPECT_EQ(ReadAll(out + "ok.txt"), "old");
        // Extraction runs last entry first, so missing/deeper/file.txt comes before the linked
        // entry; neither that file nor its new folders may remain after the failure.
        EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  QStringList({c.linked, "ok.txt"})) << "no new file, folder or hidden file is left";
    }
}

// The disk fills while the files are written: every old file stays as it was, no
// half-written or hidden file is left, and the cause is named.
TEST(PackageExtraction, AFullDiskInstallsNothing)
{
    const QString out = testsupport::TempRoot() + "/small/";
    SmallDisk disk(out, 64);
    // Without the small file system the disk cannot be filled, so the test is skipped instead of
    // failing.
    if (!disk.IsReady()) GTEST_SKIP() << "no small file system can be mounted here (needs root and a mount-capable machine)";
    for (const char* name : {"a.txt", "c.txt"}) {
        QFile f(out + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("old ") + name);
    }
    // Written last entry first: c.txt fits, big.bin fills the disk, a.txt would fit.
    const QByteArray pkg = BuildPackageBytes(
        {{"a.txt", {}, "new a"}, {"big.bin", {}, QByteArray(200 * 1024, 'b')}, {"c.txt", {}, "new c"}});
    const QString path = WriteTemp("p.pkg", pkg);
    CSelfExtractor sfx;
    ASSERT_EQ(sfx.ReadTable(path), SFX_SUCCESS);
    sfx.SetPackagePath(path);
    QString cause;
    EXPECT_FALSE(sfx.CheckTarget(out, &cause));
    EXPECT_TRUE(cause.contains("not enough free space")) << cause.toStdString();

    // Run despite the failed space check, to reach the real write error part way through.
    EXPECT_EQ(sfx.ExtractAll(out, nullptr, nullptr), SFX_CREATE_FAILED);
    // The expected text comes from strerror at run time, so the comparison does not hang on one
    // fixed wording.
    EXPECT_TRUE(sfx.GetLastError().contains(QString::fromLocal8Bit(std::strerror(ENOSPC))))
        << sfx.GetLastError().toStdString();
    EXPECT_EQ(ReadAll(out + "a.txt"), "old a.txt");
    // c.txt is handled before big.bin fails, yet keeps its old content: new files may not take the
    // place of old ones until every entry has been written.
    EXPECT_EQ(ReadAll(out + "c.txt"), "old c.txt");
    EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList({"a.txt", "c.txt"}));
}

TEST(PackageExtraction, PackageThatShrankAfterReadingStopsTheCopy)
{
    const QByteArray pkg = BuildPackageBytes({{"a.bin", {}, QByteArray(3000, 'a')}});
    const QString path = WriteTemp("p.pkg", pkg);
    CSelfExtractor sfx;
    ASSERT_EQ(sfx.ReadTable(path), SFX_SUCCESS);
    // The cut comes after ReadTable has accepted the ranges, so only the copy can notice it: the
    // entry claims 3000 bytes and the file ends after 1500.
    ASSERT_TRUE(QFile::resize(path, 1500));
    sfx.SetPackagePath(path);
    const QString out = MakeFolder("out");
    EXPECT_EQ(sfx.ExtractAll(out, nullptr, nullptr), SFX_CREATE_FAILED);
    EXPECT_TRUE(QDir(out).entryList(QDir::Files | QDir::Hidden).isEmpty()) << "no partial file is left";
}

TEST(PackageExtraction, UnopenablePackageGives1006)
{
    CSelfExtractor sfx;
    sfx.SetPackagePath(testsupport::TempRoot() + "/gone.pkg");
    // No table was read here, so there are no entries; the package is opened all the same and the
    // failure reported. An empty table with a package that opens gives SFX_SUCCESS, as in the
    // hostile names test.
    EXPECT_EQ(sfx.ExtractAll(MakeFolder("out"), nullptr, nullptr), SFX_EXTRACT_OPEN_FAILED);
    // Despite its name the function appends a forward slash, and adds none where one is already
    // present.
    EXPECT_EQ(CSelfExtractor::EnsureTrailingBackslash("/a/b"), "/a/b/");
    EXPECT_EQ(CSelfExtractor::EnsureTrailingBackslash("/a/b/"), "/a/b/");
}

TEST(PackageBuilder, StreamsFilesFromDiskAndRefusesBadLists)
{
    const QString a = WriteTemp("a.txt", "abc");
    const QString b = WriteTemp("b.dat", "12345");
    const QString out = testsupport::TempRoot() + "/built.pkg";
    QString error;
    // Here the content comes from the source paths and the third field stays empty. This build
    // must succeed first: its output is the earlier file that the refusals below may not touch.
    ASSERT_TRUE(BuildPackageFile(out, {{"a.txt", a, {}}, {"b.dat", b, {}}}, &error)) << qPrintable(error);
    EXPECT_EQ(ReadAll(out), kExample);

    EXPECT_FALSE(BuildPackageFile(out, {}, &error));
    EXPECT_FALSE(BuildPackageFile(out, {{"a", {}, "1"}, {"a", {}, "2"}}, &error));
    EXPECT_FALSE(BuildPackageFile(out, {{"a", testsupport::TempRoot() + "/none", {}}}, &error));
    std::vector<PackageSource> tooMany(257);
    // Distinct names leave the count of 257 as the reason for the refusal, not duplicates.
    for (size_t i = 0; i < tooMany.size(); ++i) tooMany[i].name = QString::number(i);
    EXPECT_FALSE(BuildPackageFile(out, tooMany, &error));
    EXPECT_EQ(ReadAll(out), kExample) << "a refused build leaves the earlier file alone";
}

} // namespace
