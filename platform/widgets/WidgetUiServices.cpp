/*
 * Shows the program's message boxes, file dialogs and colour chooser, and hands documents,
 * programs and discarded files to the desktop. Each dialog takes the window active at that moment
 * as its parent. Open and save requests share RunFileDialog, which reads the request and writes
 * the accepted filter back into it. File and folder dialogs also share m_lastFolder: an accepted
 * choice sets it, and StartFolder reads it for a later request that names no folder. Cancelling
 * leaves it alone.
 */
#include "platform/WidgetUiServices.h"

#include "platform/Paths.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

namespace {

// Null while none of the program's windows is active; the dialog then opens without a parent.
QWidget* DialogParent()
{
    QWidget* w = QApplication::activeWindow();
    return w;
}

// The extension a save dialog gives a name typed without one under a filter: the
// caller's, else the filter's first pattern's ("JPEG (*.jpg *.jpeg)" gives "jpg").
QString SuffixOf(const FileDialogRequest& request, const QStringList& filters, const QString& filter)
{
    // Suffixes pair with filters by position, so the caller must list both in the same order. A
    // filter not in the list gives -1 and goes on to the pattern.
    const qsizetype index = filters.indexOf(filter);
    if (index >= 0 && index < request.defaultSuffixes.size() && !request.defaultSuffixes[index].isEmpty())
        return request.defaultSuffixes[index];
    // "All (*.*)" has no literal extension, so nothing matches and the result is empty: the name
    // then stays as typed.
    static const QRegularExpression firstPattern(QStringLiteral("\\*\\.([^\\s;*?)]+)"));
    const QRegularExpressionMatch m = firstPattern.match(filter);
    return m.hasMatch() ? m.captured(1) : QString();
}

} // namespace

int WidgetUiServices::MessageBox(const QString& text, const QString& caption, UINT type)
{
    QMessageBox box(DialogParent());
    box.setWindowTitle(caption);
    box.setText(text);
    // The icon is a number in bits 4 to 7, not a set of flags: the warning value 0x30 contains the
    // bits of error 0x10 and question 0x20, so the whole field is compared.
    switch (type & 0xF0) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    // The buttons in Win32's order, which the default-button flag counts in.
    QList<QMessageBox::StandardButton> buttons;
    switch (type & 0x0F) {
    case MB_OKCANCEL: buttons = {QMessageBox::Ok, QMessageBox::Cancel}; break;
    case MB_YESNOCANCEL: buttons = {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel}; break;
    case MB_YESNO: buttons = {QMessageBox::Yes, QMessageBox::No}; break;
    default: buttons = {QMessageBox::Ok}; break;
    }
    QMessageBox::StandardButtons all;
    for (QMessageBox::StandardButton b : buttons) all |= b;
    box.setStandardButtons(all);
    // A default past the end falls back to the first button: MB_DEFBUTTON3 with MB_YESNO asks for
    // index 2 of two and gets Yes.
    const qsizetype defaultIndex = (type & 0xF00) == MB_DEFBUTTON3 ? 2 : (type & 0xF00) == MB_DEFBUTTON2 ? 1 : 0;
    box.setDefaultButton(buttons.value(defaultIndex, buttons.front()));
    switch (box.exec()) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    default: return IDCANCEL;
    }
}

// May return an empty folder: for "/a/b.png" with none requested, RunFileDialog's selectFile call
// then moves the dialog to /a.
QString WidgetUiServices::StartFolder(const QString& requested, const QString& fileName) const
{
    // A requested folder, or a file name that names its own, is where to start.
    if (!requested.isEmpty() || fileName.contains(QLatin1Char('/'))) return requested;
    return m_lastFolder.isEmpty() ? GetDefaultCaptureFolder() : m_lastFolder;
}

QString WidgetUiServices::RunFileDialog(FileDialogRequest& request, bool open)
{
    QFileDialog dialog(DialogParent(), request.caption, StartFolder(request.folder, request.fileName), request.filter);
    dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    const QStringList filters = request.filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts);
    if (request.filterIndex >= 0 && request.filterIndex < filters.size()) dialog.selectNameFilter(filters[request.filterIndex]);
    if (!request.fileName.isEmpty()) dialog.selectFile(request.fileName);
    if (!open) {
        // No question here: a desktop's own dialog would ask about the bare name typed,
        // not the completed one written; the caller asks about that (ConfirmReplace).
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
        // Comes after selectNameFilter, so the suffix fits the filter shown first; the connection
        // below keeps it in step when the user picks another.
        dialog.setDefaultSuffix(SuffixOf(request, filters, dialog.selectedNameFilter()));
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, &request, &filters](const QString& f) {
            dialog.setDefaultSuffix(SuffixOf(request, filters, f));
        });
    }
    // Leaves before anything is stored, so a cancelled dialog changes neither the request nor
    // m_lastFolder.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    // A filter missing from the list, as with an empty filter string, gives -1 and is stored as 0.
    request.filterIndex = std::max(0, static_cast<int>(filters.indexOf(dialog.selectedNameFilter())));
    const QString chosen = dialog.selectedFiles().first();
    m_lastFolder = FolderOf(chosen);
    return chosen;
}

QString WidgetUiServices::GetOpenFileName(FileDialogRequest& request)
{
    return RunFileDialog(request, true);
}

QString WidgetUiServices::GetSaveFileName(FileDialogRequest& request)
{
    return RunFileDialog(request, false);
}

QString WidgetUiServices::GetExistingDirectory(const QString& caption, const QString& folder)
{
    const QString chosen = QFileDialog::getExistingDirectory(DialogParent(), caption, StartFolder(folder, QString()));
    if (!chosen.isEmpty()) m_lastFolder = WithTrailingSlash(chosen);
    return chosen;
}

bool WidgetUiServices::GetColor(const QColor& initial, QColor* chosen)
{
    const QColor c = QColorDialog::getColor(initial, DialogParent());
    // Cancelling yields an invalid colour; *chosen is then left untouched.
    if (!c.isValid()) return false;
    if (chosen) *chosen = c;
    return true;
}

bool WidgetUiServices::OpenDocument(const QString& path)
{
    // A web address (the maker's page) opens as such; anything else is a local file.
    const QUrl url(path);
    // QUrl lower-cases the scheme, so "HTTPS:" matches too.
    if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
        return QDesktopServices::openUrl(url);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool WidgetUiServices::StartProgram(const QString& program, const QStringList& arguments)
{
    // The program runs on by itself; true says that it started, not how it ended.
    return QProcess::startDetached(program, arguments);
}

bool WidgetUiServices::MoveToTrash(const QString& path)
{
    return QFile::moveToTrash(path);
}
