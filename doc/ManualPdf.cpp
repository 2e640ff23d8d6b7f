// Typesets the user manual: Markdown with screenshots into an A4 PDF, with Qt's
// own text layout (no other typesetter on the machine). Each chapter starts a page,
// the contents list gives each chapter's page, every page carries its number.
// Pictures too wide for the column at a readable scale (the whole main window) get
// a page of their own after the page that names them, sized so that a viewer at
// 100 % shows them pixel for pixel.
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
#include <limits>
#include <vector>

namespace {

constexpr int kResolution = 300;
constexpr qreal kFooterPoints = 18;
// Screen pixels per inch: a viewer at 100 % shows a picture placed at this density
// pixel for pixel.
constexpr qreal kScreenPpi = 96;
// A picture that would be shrunk below this share of its pixel size to fit the
// column cannot be read at 100 %: it gets a page of its own.
constexpr qreal kLeastColumnScale = 0.85;
constexpr qreal kWideMarginMm = 10;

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

// A picture on a page of its own, named in the column by a line of its own.
struct WidePicture {
    QString caption;
    QImage image;
    QString reference; // the column's line that names it
    qreal y = 0;       // where that line lies in the column
};

// Replaces each picture line whose picture is too wide for the column with a line
// that sends the reader to the next page, and returns those pictures in order.
std::vector<WidePicture> TakeWidePictures(QString& markdown, const QString& shots, qreal columnWidth)
{
    std::vector<WidePicture> wide;
    static const QRegularExpression line(QStringLiteral("^!\\[([^\\]]*)\\]\\(([^)]+)\\)\\s*$"),
                                         QRegularExpression::MultilineOption);
    QString out;
    qsizetype from = 0;
    for (auto it = line.globalMatch(markdown); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QImage image(QDir(shots).filePath(QFileInfo(m.captured(2)).fileName()));
        if (image.isNull() || image.width() * kLeastColumnScale <= columnWidth) continue;
        WidePicture picture{m.captured(1), image, QStringLiteral("%1 (on the next page)").arg(m.captured(1)), 0};
        out += markdown.mid(from, m.capturedStart() - from) + QStringLiteral("*") + picture.reference + QStringLiteral("*");
        from = m.capturedEnd();
        wide.push_back(std::move(picture));
    }
    out += markdown.mid(from);
    markdown = out;
    return wide;
}

void PlaceReferences(QTextDocument& doc, std::vector<WidePicture>& wide)
{
    for (WidePicture& picture : wide)
        for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
            if (block.text() == picture.reference) {
                picture.y = doc.documentLayout()->blockBoundingRect(block).top();
                break;
            }
}

// The pages in print order: each column page (index >= 0) followed by the wide
// pictures (index -1 - n) it names.
std::vector<int> PageOrder(const std::vector<qreal>& tops, const std::vector<WidePicture>& wide)
{
    std::vector<int> order;
    for (size_t i = 0; i < tops.size(); ++i) {
        order.push_back(int(i));
        const qreal bottom = i + 1 < tops.size() ? tops[i + 1] : std::numeric_limits<qreal>::max();
        for (size_t n = 0; n < wide.size(); ++n)
            if (wide[n].y + 0.5 >= tops[i] && wide[n].y + 0.5 < bottom) order.push_back(-1 - int(n));
    }
    return order;
}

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

// The printed page number (from 1) of column position y.
int PageOf(const std::vector<qreal>& tops, const std::vector<int>& order, qreal y)
{
    const int column = int(std::upper_bound(tops.begin(), tops.end(), y + 0.5) - tops.begin()) - 1;
    return int(std::find(order.begin(), order.end(), column) - order.begin()) + 1;
}

// A page of its own for a wide picture: the picture at screen density with its
// caption under it.
QPageLayout WidePageLayout(const QImage& image, qreal captionMm)
{
    const qreal mmPerPixel = 25.4 / kScreenPpi;
    const QSizeF size(image.width() * mmPerPixel + 2 * kWideMarginMm,
                      image.height() * mmPerPixel + captionMm + 2 * kWideMarginMm);
    return QPageLayout(QPageSize(size, QPageSize::Millimeter, QString(), QPageSize::ExactMatch), QPageLayout::Portrait,
                       QMarginsF(kWideMarginMm, kWideMarginMm, kWideMarginMm, kWideMarginMm), QPageLayout::Millimeter);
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
    QString markdown = QString::fromUtf8(source.readAll());

    // Written beside the target and renamed, so a failed run never leaves half a manual.
    const QString output = args[3];
    const QString partial = output + QStringLiteral(".part");
    QPdfWriter writer(partial);
    writer.setResolution(kResolution);
    const QPageLayout columnLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 18, 20, 14),
                                   QPageLayout::Millimeter);
    writer.setPageLayout(columnLayout);
    writer.setTitle(QStringLiteral("Lumiqo User Manual"));
    writer.setCreator(QStringLiteral("Lumiqo"));

    const QRectF paint = writer.pageLayout().paintRectPixels(kResolution);
    const qreal footer = kFooterPoints * kResolution / 72.0;
    const qreal pageHeight = paint.height() - footer;
    // Picture sizes in the layout's 96-dpi units.
    const QSizeF fit(paint.width() * 96.0 / kResolution, pageHeight * 0.8 * 96.0 / kResolution);

    std::vector<Chapter> chapters = ChaptersOf(markdown);
    std::vector<WidePicture> wide = TakeWidePictures(markdown, args[2], fit.width());
    ManualDocument doc(args[2], fit);
    std::vector<qreal> tops;
    std::vector<int> order;
    // Twice: the second time with the contents list's page numbers, which take the
    // same room as the placeholders of the first.
    for (int pass = 0; pass < 2; ++pass) {
        Prepare(doc, WithContents(markdown, chapters), paint.width(), &writer);
        const Cuts cuts = CutsOf(doc);
        tops = Paginate(cuts, doc.documentLayout()->documentSize().height(), pageHeight);
        PlaceReferences(doc, wide);
        order = PageOrder(tops, wide);
        for (size_t i = 0; i < chapters.size() && i < cuts.chapters.size(); ++i)
            chapters[i].page = PageOf(tops, order, cuts.chapters[i]);
    }
    if (doc.MissingPictures()) return 1;

    QFont footerFont(QStringLiteral("Liberation Sans"));
    footerFont.setPointSizeF(8);
    QFont captionFont(QStringLiteral("Liberation Sans"));
    captionFont.setPointSizeF(10);
    captionFont.setItalic(true);
    constexpr qreal kCaptionMm = 12;
    const qreal height = doc.documentLayout()->documentSize().height();
    QPainter painter(&writer);
    for (size_t p = 0; p < order.size(); ++p) {
        const int i = order[p];
        if (p > 0) {
            writer.setPageLayout(i >= 0 ? columnLayout : WidePageLayout(wide[-1 - i].image, kCaptionMm));
            writer.newPage();
        }
        const QRectF area = writer.pageLayout().paintRectPixels(kResolution);
        const QRectF footerBox(0, area.height() - footer, area.width(), footer);
        if (i >= 0) {
            const qreal top = tops[i];
            const qreal bottom = i + 1 < int(tops.size()) ? tops[i + 1] : height;
            painter.save();
            painter.translate(0, -top);
            // Lines that touch a page's edge only are its neighbours': a clip that
            // merely touches them would still put their text, unseen, on this page,
            // where search and copy would find it.
            doc.drawContents(&painter, QRectF(0, top + 1, paint.width(), bottom - top - 2));
            painter.restore();
        } else {
            const WidePicture& picture = wide[-1 - i];
            const qreal scale = kResolution / kScreenPpi;
            const QRectF target(0, 0, picture.image.width() * scale, picture.image.height() * scale);
            painter.drawImage(target, picture.image);
            painter.setFont(captionFont);
            painter.setPen(Qt::black);
            painter.drawText(QRectF(0, target.bottom(), area.width(), kCaptionMm * kResolution / 25.4 - footer),
                             Qt::AlignLeft | Qt::AlignVCenter, picture.caption);
        }
        painter.setFont(footerFont);
        painter.setPen(QColor(90, 90, 90));
        painter.drawText(footerBox, Qt::AlignRight | Qt::AlignBottom,
                         QStringLiteral("Lumiqo User Manual \u2014 %1").arg(p + 1));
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
