// The manual that Help opens, as the build typesets it: every chapter of its source
// on the page its contents list gives, and the program's own windows pictured in it.
#include <QFile>
#include <algorithm>
#include <QImage>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <memory>
#include <poppler-qt6.h>

namespace {

QString Flat(QString text)
{
    return text.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" ")).trimmed();
}

QStringList ChapterTitles()
{
    QFile source(QStringLiteral(LUMIQO_MANUAL_SOURCE));
    if (!source.open(QIODevice::ReadOnly)) return {};
    QStringList titles;
    static const QRegularExpression heading(QStringLiteral("^## +(.+?)\\s*$"), QRegularExpression::MultilineOption);
    for (auto it = heading.globalMatch(QString::fromUtf8(source.readAll())); it.hasNext();) titles << it.next().captured(1);
    return titles;
}

class ManualTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        doc = Poppler::Document::load(QStringLiteral(LUMIQO_MANUAL_PDF));
        ASSERT_TRUE(doc) << "no manual at " << LUMIQO_MANUAL_PDF;
        ASSERT_FALSE(doc->isLocked());
        for (int i = 0; i < doc->numPages(); ++i) pages << Flat(doc->page(i)->text(QRectF()));
    }

    std::unique_ptr<Poppler::Document> doc;
    QStringList pages;
};

TEST_F(ManualTest, EveryChapterStartsOnThePageItsContentsListGives)
{
    const QStringList titles = ChapterTitles();
    ASSERT_GE(titles.size(), 10) << "the manual's source was not found or lost its chapters";
    EXPECT_GE(pages.size(), titles.size() + 1) << "each chapter starts a page of its own";
    const QString contents = pages.value(0) + u' ' + pages.value(1);
    for (const QString& title : titles) {
        const QRegularExpression entry(QRegularExpression::escape(Flat(title)) + QStringLiteral(" \u2014\\s*(\\d+)"));
        const QRegularExpressionMatch m = entry.match(contents);
        ASSERT_TRUE(m.hasMatch()) << "contents list lacks " << title.toStdString();
        const int page = m.captured(1).toInt();
        ASSERT_GE(page, 1);
        ASSERT_LE(page, pages.size());
        EXPECT_TRUE(pages[page - 1].startsWith(Flat(title)))
            << title.toStdString() << " is not at the top of page " << page << ": "
            << pages[page - 1].left(80).toStdString();
    }
}

TEST_F(ManualTest, PicturesTheProgramsMainWindow)
{
    // The Getting started chapter shows the frame: its dark caption bar and tool bars
    // cover a good part of the page where a text-only page would be white.
    int found = -1;
    for (int i = 0; i < pages.size(); ++i)
        if (pages[i].startsWith(QStringLiteral("Getting started")) && pages[i].contains(QStringLiteral("Starting Lumiqo"))) found = i;
    ASSERT_GE(found, 0);
    // The picture follows the chapter's opening text: on its first page or the next.
    qint64 darkest = 0;
    for (int i = found; i <= std::min<int>(found + 1, pages.size() - 1); ++i) {
        const QImage page = doc->page(i)->renderToImage(50, 50);
        ASSERT_FALSE(page.isNull());
        qint64 dark = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x) dark += qGray(page.pixel(x, y)) < 110;
        darkest = std::max(darkest, dark * 1000 / (qint64(page.width()) * page.height()));
    }
    EXPECT_GT(darkest, 20) << "no screenshot near the chapter's start (dark pixels per mille)";
}

} // namespace
