// The five counting classes: choosing the class, the count notifications to the
// counter window, the figures, and the CSV export read back.
#include "MensoriaTestKit.h"
#include "testsupport/FileSizeLimit.h"
#include "testsupport/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <gtest/gtest.h>

using namespace mensoriatest;

namespace {

// RFC 4180 reader for the export: quoted fields, doubled quotes, CRLF records.
std::vector<QStringList> ParseCsv(const QString& text, bool* crlfOnly)
{
    // One pass over the text with a single state, inside or outside quotes. Commas and line breaks
    // count as separators only outside quotes. For example, "a, ""b""" is one field that reads a,
    // "b".
    std::vector<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    *crlfOnly = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // The doubled quote must be tested before the single one, or the first of the pair
            // would close the field. The extra step of i skips its partner.
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            row << field;
            // A record ends only at the full CR LF pair, and the LF is skipped so that it does not
            // start the next field.
            field.clear();
        } else if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            row << field;
            rows.push_back(row);
            row.clear();
            field.clear();
            ++i;
        } else {
            // A lone CR or LF outside quotes is reported and kept as text. Inside quotes it never
            // reaches this branch, so a break within a name leaves the flag true.
            if (c == u'\n' || c == u'\r') *crlfOnly = false;
            field += c;
        }
    }
    // Picks up a last record without a line end. A text that ends in CR LF leaves both empty and
    // adds no extra row.
    if (!field.isEmpty() || !row.isEmpty()) {
        row << field;
        rows.push_back(row);
    }
    return rows;
}

// Gives each class its own row of marks, 10 apart: class 3 starts at (10, 40). Marks of different
// classes therefore never share a spot. The counting tool must already be active, as this only
// picks the class and clicks.
void ClassClicks(CVexoMeasure& m, Mouse& mouse, int classIndex, int marks)
{
    m.SetCompteursColor(static_cast<BYTE>(classIndex));
    for (int i = 0; i < marks; ++i) mouse.Click(10 + 10 * i, 10 + 10 * classIndex);
}

TEST(MensoriaCounters, ClassChoice)
{
    CVexoMeasure m(nullptr);
    for (BYTE c : {BYTE(0), BYTE(4), BYTE(2)}) EXPECT_EQ(m.SetCompteursColor(c), 1);
    // Five classes make 4 the last valid index. A refused index leaves the earlier choice
    // standing, so the current class below is still 2.
    EXPECT_EQ(m.SetCompteursColor(5), 0);
    EXPECT_EQ(m.SetCompteursColor(255), 0);
    // Starts at a value no class has, so the check fails if the call does not fill it in.
    BYTE current = 9;
    std::vector<QString> names;
    std::vector<int> counts;
    std::vector<float> fractions;
    m.GetCompteursInfo(names, counts, fractions, &current);
    EXPECT_EQ(current, 2);
    EXPECT_EQ(counts, std::vector<int>(5, 0));
    // Without marks the total is zero, and the shares must come out as 0 and not as the result of
    // dividing by it.
    EXPECT_EQ(fractions, std::vector<float>(5, 0.0f));
    EXPECT_EQ(names.size(), 5u);
}

TEST(MensoriaCounters, NotifiesTheCounterWindowPerMarkAndAtTheEnd)
{
    testsupport::MessageSpy spy;
    CVexoMeasure m(nullptr);
    // The window is set before any click, since the updates are expected from the first mark on.
    m.SetCompteursWnd(spy.GetSafeHwnd());
    ASSERT_EQ(m.MenuItemEvent(MEASURE_CMD_CLASS_COUNT), 1);
    Mouse mouse(m, 2.0);
    ClassClicks(m, mouse, 0, 2);
    ClassClicks(m, mouse, 3, 1);
    // Two marks of class 0 and one of class 3 make three messages, one for each mark. A wParam of
    // 1 means that counting goes on; 0, further down, tells the window that it has ended.
    ASSERT_TRUE(spy.WaitFor(WM_COUNTER_UPDATE, 3));
    for (const auto& msg : spy.MessagesOf(WM_COUNTER_UPDATE)) {
        EXPECT_EQ(msg.wParam, 1u);
        EXPECT_EQ(msg.lParam, 0);
    }

    std::vector<QString> names;
    std::vector<int> counts;
    std::vector<float> fractions;
    BYTE current = 0;
    m.GetCompteursInfo(names, counts, fractions, &current);
    EXPECT_EQ(counts, (std::vector<int>{2, 0, 0, 1, 0}));
    // Shares are fractions of all marks, not percentages: 2 of 3 and 1 of 3.
    EXPECT_NEAR(fractions[0], 2.0 / 3, 1e-6);
    EXPECT_NEAR(fractions[3], 1.0 / 3, 1e-6);
    EXPECT_EQ(current, 3);

    // A double-click ends counting: its first click is the last mark.
    spy.Clear();
    mouse.DoubleClickEnd(80, 80);
    ASSERT_TRUE(spy.WaitFor(WM_COUNTER_UPDATE, 2));
    const auto end = spy.MessagesOf(WM_COUNTER_UPDATE);
    // The order matters: the last mark is reported first and the end after it, so the window has
    // the final count before it is told to stop.
    EXPECT_EQ(end[0].wParam, 1u);
    EXPECT_EQ(end[1].wParam, 0u);
    EXPECT_EQ(m.GetCurSelItem(), MEASURE_ITEM_SELECT);

    // Removing a mark with the delete tool changes the counts too.
    spy.Clear();
    m.MenuItemEvent(MEASURE_CMD_DELETE);
    // The spot of the first class 0 mark, so the delete tool has something to hit.
    mouse.Click(10, 10);
    ASSERT_TRUE(spy.WaitFor(WM_COUNTER_UPDATE, 1));
    EXPECT_EQ(spy.MessagesOf(WM_COUNTER_UPDATE)[0].wParam, 1u);

    spy.Clear();
    m.ClearAllCompteurs();
    // Events are given 20 ms to arrive first; without that, a message still waiting in the queue
    // would go unnoticed and the zero count would prove nothing.
    testsupport::PumpEvents(20);
    EXPECT_EQ(spy.Count(WM_COUNTER_UPDATE), 0) << "clearing posts nothing";
    m.GetCompteursInfo(names, counts, fractions, &current);
    EXPECT_EQ(counts, std::vector<int>(5, 0));
    EXPECT_TRUE(m.GetMeasureRows().empty());
}

// A line and a count mark share one list of items, so clearing has to pick by kind. The line must
// be the one row left.
TEST(MensoriaCounters, ClearingCountersKeepsOtherItems)
{
    CVexoMeasure m(nullptr);
    Mouse mouse(m, 1.0);
    m.MenuItemEvent(MEASURE_CMD_LINE);
    mouse.Drag(0, 0, 10, 0);
    m.MenuItemEvent(MEASURE_CMD_CLASS_COUNT);
    mouse.Click(5, 5);
    m.ClearAllCompteurs();
    const auto rows = m.GetMeasureRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].item, MEASURE_ITEM_LINE);
}

TEST(MensoriaCounters, ExportReadsBackAsCsv)
{
    CVexoMeasure m(nullptr);
    m.MenuItemEvent(MEASURE_CMD_CLASS_COUNT);
    Mouse mouse(m, 1.0);
    ClassClicks(m, mouse, 0, 3);
    ClassClicks(m, mouse, 1, 1);
    ClassClicks(m, mouse, 4, 4);
    // Each name tests one hazard of the format: a leading equals sign, a comma with quotes, a line
    // break, a leading at sign and letters outside ASCII.
    const std::vector<QString> names = {QStringLiteral("=1+1"), QStringLiteral("Zellen, \"rund\""),
                                        QStringLiteral("line\nbreak"), QStringLiteral("@SUM(A1)"),
                                        QStringLiteral("Kerne äöü")};
    m.SetCompteursName(names);
    const QString path = testsupport::TempRoot() + QStringLiteral("/Result.csv");
    ASSERT_EQ(m.ExportCompteursToExcel(path), 1);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << "UTF-8 with its byte-order mark";
    // The three bytes of the mark are removed so that they do not become part of the first header
    // field.
    bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    // The decoder keeps its error state, so this has to be asked after decoding.
    ASSERT_FALSE(utf8.hasError());
    bool crlfOnly = false;
    const auto rows = ParseCsv(text, &crlfOnly);
    EXPECT_TRUE(crlfOnly) << "records end in CRLF; a break inside a name is quoted";
    // A header, five classes and the total. A class without marks still gets its row.
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows[0], (QStringList{QStringLiteral("Class"), QStringLiteral("Count"), QStringLiteral("Share (%)")}));
    // An apostrophe goes in front of the formula. The share is 3 of 8 marks, 37.5 percent with one
    // decimal.
    EXPECT_EQ(rows[1], (QStringList{QStringLiteral("'=1+1"), QStringLiteral("3"), QStringLiteral("37.5")}))
        << "a formula stays text";
    EXPECT_EQ(rows[2], (QStringList{QStringLiteral("Zellen, \"rund\""), QStringLiteral("1"), QStringLiteral("12.5")}));
    EXPECT_EQ(rows[3], (QStringList{QStringLiteral("line\nbreak"), QStringLiteral("0"), QStringLiteral("0.0")}));
    EXPECT_EQ(rows[4], (QStringList{QStringLiteral("'@SUM(A1)"), QStringLiteral("0"), QStringLiteral("0.0")}));
    EXPECT_EQ(rows[5], (QStringList{QStringLiteral("Kerne äöü"), QStringLiteral("4"), QStringLiteral("50.0")}));
    EXPECT_EQ(rows[6], (QStringList{QStringLiteral("Total"), QStringLiteral("8"), QStringLiteral("100.0")}));

    // A folder that does not exist and an empty path both answer 0, and the listing below shows
    // that neither attempt left a file beside the good export.
    EXPECT_EQ(m.ExportCompteursToExcel(testsupport::TempRoot() + QStringLiteral("/missing/Result.csv")), 0);
    EXPECT_EQ(m.ExportCompteursToExcel(QString()), 0);
    EXPECT_EQ(QDir(testsupport::TempRoot()).entryList(QDir::Files), QStringList{QStringLiteral("Result.csv")})
        << "nothing half-written is left";
}

TEST(MensoriaCounters, EmptyExportHasZeroShares)
{
    CVexoMeasure m(nullptr);
    const QString path = testsupport::TempRoot() + QStringLiteral("/empty.csv");
    ASSERT_EQ(m.ExportCompteursToExcel(path), 1);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Skips the three bytes of the byte-order mark.
    const QString text = QString::fromUtf8(file.readAll().mid(3));
    bool crlfOnly = false;
    const auto rows = ParseCsv(text, &crlfOnly);
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows[1], (QStringList{QStringLiteral("Class 1"), QStringLiteral("0"), QStringLiteral("0.0")}));
    // The total's share is 0.0 here and not 100.0, because there are no marks to share out.
    EXPECT_EQ(rows[6], (QStringList{QStringLiteral("Total"), QStringLiteral("0"), QStringLiteral("0.0")}));
}

// A spreadsheet the full disk cuts short is no export, and the one before stays.
TEST(MensoriaCounters, AnExportTheFullDiskCutsShortIsAFailure)
{
    CVexoMeasure m(nullptr);
    const QString path = testsupport::TempRoot() + QStringLiteral("/Result.csv");
    ASSERT_EQ(m.ExportCompteursToExcel(path), 1);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    // Closed so that the same QFile can be opened again after the second export.
    file.close();
    m.SetCompteursName({QStringLiteral("A class name long enough to pass the size the disk allows")});
    {
        // The limit is 8 bytes above the size of the first export, so the old contents would still
        // fit while the name of 57 characters takes the new ones past it. The limit ends with the
        // block, before the file is read back.
        testsupport::FileSizeLimit full(static_cast<rlim_t>(before.size()) + 8);
        EXPECT_EQ(m.ExportCompteursToExcel(path), 0);
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Equal bytes show that the failed export neither shortened nor replaced the earlier file.
    EXPECT_EQ(file.readAll(), before);
}

} // namespace
