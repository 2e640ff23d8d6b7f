/*
 * Opens a document through the desktop and turns every outcome but success into one message box.
 * OpenDocumentOrSay checks the file first, then hands over to OpenWithDesktop, whose callback
 * builds its text with OpenFailureText.
 */
#include "DocumentOpener.h"

#include "platform/StringTable.h"
#include "platform/UiServices.h"

#include <QFileInfo>

namespace {

// Causes, below the message that names the document.
constexpr UINT IDS_OPEN_NO_OPENER = 61940;
constexpr UINT IDS_OPEN_NO_PROGRAM = 61941;
constexpr UINT IDS_OPEN_FAILED = 61942;
constexpr UINT IDS_OPEN_MISSING = 61943;

} // namespace

QString OpenFailureText(UINT failedId, const QString& path, OpenOutcome outcome)
{
    // The part after the last dot, in capitals: "guide.pdf" gives "PDF". Only the causes for
    // NoProgram and Failed have a place for it.
    const QString type = QFileInfo(path).suffix().toUpper();
    QString cause;
    switch (outcome) {
    // Success has no text, so callers test the outcome before showing a box.
    case OpenOutcome::Opened: return QString();
    case OpenOutcome::Missing: cause = LumiqoString(IDS_OPEN_MISSING); break;
    case OpenOutcome::NoOpener: cause = LumiqoString(IDS_OPEN_NO_OPENER); break;
    case OpenOutcome::NoProgram: cause = LumiqoString(IDS_OPEN_NO_PROGRAM).arg(type); break;
    case OpenOutcome::Failed: cause = LumiqoString(IDS_OPEN_FAILED).arg(type); break;
    }
    return LumiqoString(failedId) + QLatin1Char('\n') + path + QLatin1Char('\n') + cause;
}

void OpenDocumentOrSay(const QString& path, UINT failedId)
{
    // A missing document is reported here: an opener may accept a path it then
    // cannot open.
    if (!QFileInfo(path).isFile()) {
        AfxMessageBox(OpenFailureText(failedId, path, OpenOutcome::Missing));
        return;
    }
    // Path and id are captured by value, so the callback can still use them if the outcome comes
    // after this function has returned.
    OpenWithDesktop(path, [path, failedId](OpenOutcome outcome) {
        if (outcome != OpenOutcome::Opened) AfxMessageBox(OpenFailureText(failedId, path, outcome));
    });
}
