/*
 * Tests the ini text handling at two levels: IniFile objects that take text through FromText and
 * give it back through ToText, and the profile functions that read or change one key in a file by
 * its path. Names match without case, and written text ends its lines with CR LF whatever came in.
 * The later tests cover what must not happen: a value that adds lines, a failed write reported as
 * done, and a file over the size limit being read or replaced.
 */
#include "platform/IniFile.h"
#include "platform/UiServices.h"
#include "testsupport/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <climits>

namespace {

// Nearly every line carries one rule of the reader: trimming, quotes, further equals signs, number
// forms. The second section differs from the first only by case, to show which of them answers a
// lookup.
const char* kSample =
    "; leading comment\r\n"
    "orphan=before any section\r\n"
    "[General]\r\n"
    "  Version = 1.2.3  \r\n"
    "Quoted=\"  padded  \"\r\n"
    "Single='x'\r\n"
    "Mismatch=\"abc'\r\n"
    "Eq=a=b=c\r\n"
    "Empty=\r\n"
    "Num= -7 \r\n"
    "Plus=+5\r\n"
    "Tail=12abc\r\n"
    "Word=abc\r\n"
    "Big=99999999999\r\n"
    "\r\n"
    "[general]\r\n"
    "Version=shadowed\r\n"
    "[C:\\Pics\\a b.jpg]\r\n"
    "Note=raw section names are kept\r\n";

struct StringCase {
    const char* section;
    const char* key;
    const char* expected;
};

TEST(IniFile, ReadsLikeWindowsProfiles)
{
    IniFile ini;
    ini.FromText(QString::fromUtf8(kSample));
    const StringCase cases[] = {
        {"General", "Version", "1.2.3"},
        {"GENERAL", "version", "1.2.3"}, // names compare without case; the first section wins
        {"General", "Quoted", "  padded  "},
        {"General", "Single", "x"},
        {"General", "Mismatch", "\"abc'"},
        {"General", "Eq", "a=b=c"},
        {"General", "Empty", ""},
        {"General", "Missing", "<def>"},
        {"Nope", "Version", "<def>"},
        {"", "orphan", "<def>"}, // keys before any section belong to none
        {"C:\\Pics\\a b.jpg", "note", "raw section names are kept"},
    };
    // The default is a text that the sample does not contain, so a key with an empty value, which
    // gives "", can be told from a missing one.
    for (const auto& c : cases)
        EXPECT_EQ(ini.GetString(c.section, c.key, QStringLiteral("<def>")), QString::fromUtf8(c.expected)) << c.section << "/" << c.key;

    // A number is read as far as its digits go: "12abc" gives 12, while a word or an empty value
    // gives 0. Too large a value stops at INT_MAX. The default 99 is used only when the key is
    // missing.
    struct IntCase {
        const char* key;
        int expected;
    } ints[] = {{"Num", -7}, {"Plus", 5}, {"Tail", 12}, {"Word", 0}, {"Empty", 0}, {"Big", INT_MAX}, {"Missing", 99}};
    for (const auto& c : ints) EXPECT_EQ(ini.GetInt("General", c.key, 99), c.expected) << c.key;

    // Both spellings are listed, yet a lookup of "general" gives the keys of the first one: the
    // second has no "Quoted".
    EXPECT_EQ(ini.SectionNames(), (QStringList{"General", "general", "C:\\Pics\\a b.jpg"}));
    EXPECT_TRUE(ini.KeyNames("general").contains("Quoted"));
}

TEST(IniFile, WritesKeepOtherLinesAndDeleteWithNulls)
{
    const QString path = testsupport::TempRoot() + "/t.ini";
    EXPECT_EQ(GetPrivateProfileString("A", "k", "dflt", path), "dflt") << "a missing file reads defaults";
    ASSERT_TRUE(WritePrivateProfileString("A", "k", "1", path));
    ASSERT_TRUE(WritePrivateProfileString("B", "x", "2", path));
    ASSERT_TRUE(WritePrivateProfileString("a", "K", "3", path)); // same key, other case: replaced
    ASSERT_TRUE(WritePrivateProfileString("A", "n", "4", path)); // new key at the end of its section
    IniFile ini(path);
    // The replaced line stays in its place but takes the new spelling K, while the section header
    // keeps its own. The new key n goes before [B], not at the end of the file.
    EXPECT_EQ(ini.ToText(), "[A]\r\nK=3\r\nn=4\r\n[B]\r\nx=2\r\n");

    // A null value deletes the key and leaves the rest of the section; a null key further down
    // deletes the whole section with its header.
    ASSERT_TRUE(WritePrivateProfileString("A", "K", QString(), path));
    EXPECT_EQ(GetPrivateProfileInt("A", "k", -1, path), -1);
    EXPECT_EQ(GetPrivateProfileInt("A", "n", -1, path), 4);
    ASSERT_TRUE(WritePrivateProfileString("A", QString(), QString(), path));
    EXPECT_EQ(IniFile(path).ToText(), "[B]\r\nx=2\r\n");
}

TEST(IniFile, CommentsAndBlankLinesSurviveAnUpdate)
{
    IniFile ini;
    ini.FromText("; keep me\n[S]\na=1\n\n[T]\nb=2\n");
    ini.SetString("S", "c", "3");
    ini.SetString("T", "b", "two");
    // The new key goes above the blank line that closes [S], so the gap between the sections stays
    // where it was.
    EXPECT_EQ(ini.ToText(), "; keep me\r\n[S]\r\na=1\r\nc=3\r\n\r\n[T]\r\nb=two\r\n");
}

TEST(IniFile, WrittenTextReadsBackUnchanged)
{
    // boms: byte-order marks in front of the text as it reaches FromText (a file's
    // own first one is already gone when its bytes are decoded).
    const struct {
        int boms;
        const char* in;
        const char* written;
    } cases[] = {
        {1, "[A]\nk=1", "[A]\r\nk=1\r\n"},
        {2, "[A]\nk=1", "[A]\r\nk=1\r\n"},
        {3, "", ""},
        {0, "[A]\rk=1\r\n\r\n\n", "[A]\r\nk=1\r\n"},
        {0, "\n\n[A]", "\r\n\r\n[A]\r\n"},
        {0, "x\xEF\xBB\xBF=1", "x\xEF\xBB\xBF=1\r\n"},
    };
    // The expected text is what the first pass writes; reading that again must change nothing
    // more. Blank lines at the end are dropped and those at the start are kept, and a lone CR also
    // ends a line.
    for (const auto& c : cases) {
        IniFile ini;
        // Puts the given number of marks in front. They all vanish there, while the mark inside a
        // line, as in the last row, is part of the key and stays.
        ini.FromText(QString(c.boms, QChar(0xFEFF)) + QString::fromUtf8(c.in));
        const QString text = ini.ToText();
        EXPECT_EQ(text, QString::fromUtf8(c.written)) << c.boms << c.in;
        IniFile again;
        again.FromText(text);
        EXPECT_EQ(again.ToText(), text) << c.boms << c.in;
        EXPECT_EQ(again.SectionNames(), ini.SectionNames()) << c.boms << c.in;
    }
}

TEST(IniFile, AValueCannotInjectLinesOrSections)
{
    IniFile ini;
    ini.SetString("Note", "Text", "hello\r\n[Evil]\nkey=1");
    EXPECT_FALSE(ini.HasSection("Evil"));
    EXPECT_EQ(ini.SectionNames(), QStringList{"Note"});
    // Only the start is checked, which leaves open what the line breaks in the value are turned
    // into.
    EXPECT_TRUE(ini.GetString("Note", "Text").startsWith("hello"));
}

TEST(IniFile, UnwritableTargetReportsFailure)
{
    // The folders on the way do not exist and are not made, so the write has to return false.
    EXPECT_FALSE(WritePrivateProfileString("A", "k", "v", testsupport::TempRoot() + "/no/such/dir/x.ini"));
}

} // namespace

namespace {

// An ini file of megabytes is none of the program's: it is neither read nor
// replaced by what little is set since, and the user is told once which file it is.
TEST(IniFile, AnAbsurdlyLargeFileIsNeitherReadNorReplacedAndNamedOnce)
{
    const QString path = testsupport::TempRoot() + "/MeasureAttribute.ini";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The setting stands at the very top, so getting the default 7 shows that the file was not
        // read even in part.
        f.write("[RulerAttribute]\r\nColorRuler=255\r\n");
        // Each line is 1004 bytes long, so the loop passes the limit by no more than one line.
        const QByteArray line = "k=" + QByteArray(1000, 'x') + "\r\n";
        while (f.size() <= kMaxIniFileBytes) f.write(line);
    }
    const qint64 size = QFileInfo(path).size();
    testsupport::Ui().Clear();
    // Two reads and one write meet the large file here, and together they may lead to only one
    // message.
    EXPECT_EQ(GetPrivateProfileInt("RulerAttribute", "ColorRuler", 7, path), 7);
    EXPECT_EQ(GetPrivateProfileString("RulerAttribute", "ColorRuler", "none", path), "none");
    EXPECT_FALSE(WritePrivateProfileString("RulerAttribute", "ColorRuler", "0", path));
    EXPECT_EQ(QFileInfo(path).size(), size) << "the file stays as it is";
    EXPECT_TRUE(testsupport::Ui().MessageTexts().isEmpty()) << "not while the profile lock is held";
    // The message is put off until events are processed, so it appears only after the calls above
    // have returned.
    testsupport::PumpEvents(10);
    const QStringList told = testsupport::Ui().MessageTexts();
    ASSERT_EQ(told.size(), 1) << told.join(" | ").toStdString();
    EXPECT_TRUE(told[0].contains(path)) << told[0].toStdString();

    // Just within the limit it is a settings file like any other.
    QFile f(path);
    // The limit itself is still allowed. Cutting the end leaves the first lines whole, and the
    // value 255 shows that the earlier refusal is not held against the path.
    ASSERT_TRUE(f.resize(kMaxIniFileBytes));
    EXPECT_EQ(GetPrivateProfileInt("RulerAttribute", "ColorRuler", 7, path), 255);
}

} // namespace
