// Typesets the user manual: Markdown with screenshots into an A4 PDF, with Qt's
// own text layout (no other typesetter on the machine). Each chapter starts a page,
// the contents list gives each chapter's page, every page carries its number.
//   lumiqo-manual-pdf <manual.md> <shots folder> <output.pdf>
#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kResolution = 300;
constexpr qreal kFooterPoints = 18;

// Pictures come from the shots folder by file name, whatever folder the Markdown
// names, so the source reads well in a viewer and the build uses fresh shots. Each
// is scaled to fit the text's width and most of a page through its pixel ratio, so
// the PDF keeps every pixel of it.
class ManualDocument : public QTextDocument {
public:
    ManualDocument(QString shots, QSizeF fit) : m_shots(std::move(shots)), m_fit(fit) {}

    bool MissingPictures() const { return m_missing; }

protected:
    QVariant loadResource(int type, const QUrl& name) override
    {
        if (type != QTextDocument::ImageResource) return QTextDocument::loadResource(type, name);
        QImage image(QDir(m_shots).filePath(QFileInfo(name.path()).fileName()));
        if (image.isNull()) {
            std::fprintf(stderr, "manual: missing picture %s\n", qPrintable(name.toString()));
            m_missing = true;
            return QTextDocument::loadResource(type, name);
        }
        image.setDevicePixelRatio(std::max({1.0, image.width() / m_fit.width(), image.height() / m_fit.height()}));
        return image;
    }

private:
    QString m_shots;
    QSizeF m_fit;
    bool m_missing = false;
};

struct Chapter {
    QString title;
    int page = 0;
};

std::vector<Chapter> ChaptersOf(const QString& markdown)
{
    std::vector<Chapter> chapters;
    static const QRegularExpression heading(QStringLiteral("^## +(.+?)\\s*$"), QRegularExpression::MultilineOption);
    for (auto it = heading.globalMatch(markdown); it.hasNext();) chapters.push_back({it.next().captured(1), 0});
    return chapters;
}

// The contents list stands where the Markdown has the line "[contents]"; its page
// numbers are padded so the list takes the same room before and after they are known.
QString WithContents(const QString& markdown, const std::vector<Chapter>& chapters)
{
    QString list;
    for (const Chapter& c : chapters)
        list += QStringLiteral("- %1 \u2014 %2\n").arg(c.title, QStringLiteral("%1").arg(c.page, 3, 10, QChar(u'\u2007')));
    QString out = markdown;
    out.replace(QStringLiteral("[contents]"), list);
    return out;
}

// The document is laid out as one long column and cut into pages here: only between
// lines, between table rows and around pictures, and always before a chapter.
struct Cuts {
    std::vector<qreal> allowed;
    std::vector<qreal> chapters;
};

Cuts CutsOf(QTextDocument& doc)
{
    Cuts cuts;
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    // A heading stays with what follows it: no cut between the two.
    bool afterHeading = false;
    for (auto it = doc.rootFrame()->begin(); !it.atEnd(); ++it) {
        if (QTextFrame* frame = it.currentFrame()) {
            const QRectF box = layout->frameBoundingRect(frame);
            if (!afterHeading) cuts.allowed.push_back(box.top());
            if (auto* table = qobject_cast<QTextTable*>(frame))
                for (int row = 1; row < table->rows(); ++row)
                    cuts.allowed.push_back(layout->blockBoundingRect(table->cellAt(row, 0).firstCursorPosition().block()).top());
            cuts.allowed.push_back(box.bottom());
            afterHeading = false;
            continue;
        }
        const QTextBlock block = it.currentBlock();
        const QRectF box = layout->blockBoundingRect(block);
        const int level = block.blockFormat().headingLevel();
        if (level == 2) cuts.chapters.push_back(box.top());
        const QTextLayout* lines = block.layout();
        for (int i = (afterHeading ? 1 : 0); lines && i < lines->lineCount(); ++i) cuts.allowed.push_back(box.top() + lines->lineAt(i).y());
        afterHeading = level > 0;
        if (!afterHeading) cuts.allowed.push_back(box.bottom());
    }
    std::sort(cuts.allowed.begin(), cuts.allowed.end());
    return cuts;
}

// Page tops, each page at most pageHeight tall.
std::vector<qreal> Paginate(const Cuts& cuts, qreal height, qreal pageHeight)
{
    std::vector<qreal> tops{0};
    while (height - tops.back() > 0.5) {
        const qreal top = tops.back();
        qreal next = top + pageHeight;
        const auto chapter = std::find_if(cuts.chapters.begin(), cuts.chapters.end(), [&](qreal c) { return c > top + 0.5; });
        if (chapter != cuts.chapters.end() && *chapter <= next) {
            next = *chapter;
        } else if (next < height) {
            const auto fit = std::upper_bound(cuts.allowed.begin(), cuts.allowed.end(), next);
            if (fit != cuts.allowed.begin() && *std::prev(fit) > top + 0.5) next = *std::prev(fit);
        }
        if (next >= height - 0.5) break;
        tops.push_back(next);
    }
    return tops;
}

void Prepare(QTextDocument& doc, const QString& markdown, qreal width, QPaintDevice* device)
{
    doc.setMarkdown(markdown);
    doc.documentLayout()->setPaintDevice(device);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(10);
    doc.setDefaultFont(font);
    doc.setDocumentMargin(0);
    doc.setTextWidth(width);
}

int PageOf(const std::vector<qreal>& tops, qreal y)
{
    return int(std::upper_bound(tops.begin(), tops.end(), y + 0.5) - tops.begin());
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: lumiqo-manual-pdf <manual.md> <shots folder> <output.pdf>\n");
        return 2;
    }
    QFile source(args[1]);
    if (!source.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "manual: cannot read %s\n", qPrintable(args[1]));
        return 1;
    }
    const QString markdown = QString::fromUtf8(source.readAll());

    // Written beside the target and renamed, so a failed run never leaves half a manual.
    const QString output = args[3];
    const QString partial = output + QStringLiteral(".part");
    QPdfWriter writer(partial);
    writer.setResolution(kResolution);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 18, 20, 14),
                                     QPageLayout::Millimeter));
    writer.setTitle(QStringLiteral("Lumiqo User Manual"));
    writer.setCreator(QStringLiteral("Lumiqo"));

    const QRectF paint = writer.pageLayout().paintRectPixels(kResolution);
    const qreal footer = kFooterPoints * kResolution / 72.0;
    const qreal pageHeight = paint.height() - footer;
    // Picture sizes in the layout's 96-dpi units.
    const QSizeF fit(paint.width() * 96.0 / kResolution, pageHeight * 0.8 * 96.0 / kResolution);

    std::vector<Chapter> chapters = ChaptersOf(markdown);
    ManualDocument doc(args[2], fit);
    std::vector<qreal> tops;
    // Twice: the second time with the contents list's page numbers, which take the
    // same room as the placeholders of the first.
    for (int pass = 0; pass < 2; ++pass) {
        Prepare(doc, WithContents(markdown, chapters), paint.width(), &writer);
        const Cuts cuts = CutsOf(doc);
        tops = Paginate(cuts, doc.documentLayout()->documentSize().height(), pageHeight);
        for (size_t i = 0; i < chapters.size() && i < cuts.chapters.size(); ++i) chapters[i].page = PageOf(tops, cuts.chapters[i]);
    }
    if (doc.MissingPictures()) return 1;

    QPainter painter(&writer);
    QFont footerFont(QStringLiteral("Liberation Sans"));
    footerFont.setPointSizeF(8);
    const qreal height = doc.documentLayout()->documentSize().height();
    for (size_t i = 0; i < tops.size(); ++i) {
        if (i > 0) writer.newPage();
        const qreal top = tops[i];
        const qreal bottom = i + 1 < tops.size() ? tops[i + 1] : height;
        painter.save();
        painter.translate(0, -top);
        doc.drawContents(&painter, QRectF(0, top, paint.width(), bottom - top));
        painter.restore();
        painter.setFont(footerFont);
        painter.setPen(QColor(90, 90, 90));
        painter.drawText(QRectF(0, pageHeight, paint.width(), footer), Qt::AlignRight | Qt::AlignBottom,
                         QStringLiteral("Lumiqo User Manual \u2014 %1").arg(i + 1));
    }
    if (!painter.end()) {
        std::fprintf(stderr, "manual: cannot write %s\n", qPrintable(partial));
        return 1;
    }
    QFile::remove(output);
    if (!QFile::rename(partial, output)) {
        std::fprintf(stderr, "manual: cannot write %s\n", qPrintable(output));
        return 1;
    }
    return 0;
}
