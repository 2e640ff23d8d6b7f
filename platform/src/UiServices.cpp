/*
 * Routes message boxes, file dialogs and shell actions through one replaceable service object.
 * Ui() hands out the installed object, or creates a recording one that shows nothing, logs each
 * request and answers from queues filled beforehand. The free functions add the rules around it:
 * worker threads do not wait for a message box, and the application title serves as the default
 * caption. The recorder's own mutex guards its log and queues; a separate one guards the installed
 * object and the title.
 */
#include "platform/UiServices.h"

#include "platform/WindowRegistry.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>

namespace {

std::mutex g_servicesMutex;
std::unique_ptr<UiServices> g_services;
QString g_appTitle = QStringLiteral("Lumiqo");

} // namespace

UiServices::~UiServices() = default;

// ---- RecordingUiServices -------------------------------------------------

void RecordingUiServices::Record(Call call)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls.push_back(std::move(call));
}

int RecordingUiServices::MessageBox(const QString& text, const QString& caption, UINT type)
{
    // Record takes and releases m_mutex itself, so it has to run before the lock below; the mutex
    // is not recursive.
    Record({QStringLiteral("MessageBox"), text, caption, type, {}});
    std::lock_guard<std::mutex> lock(m_mutex);
    // Without a queued answer the box counts as confirmed with OK, which is not a Yes for callers
    // that compare with IDYES.
    if (m_answers.empty()) return IDOK;
    const int answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

QString RecordingUiServices::GetOpenFileName(FileDialogRequest& request)
{
    // The dialog's caption is stored where a message box has its text, and the start folder where
    // it has its caption; the filter and proposed name go in the list.
    Record({QStringLiteral("GetOpenFileName"), request.caption, request.folder, 0, {request.filter, request.fileName}});
    std::lock_guard<std::mutex> lock(m_mutex);
    // With nothing queued the result is an empty path.
    if (m_files.empty()) return QString();
    QString path = m_files.front();
    m_files.pop_front();
    return path;
}

QString RecordingUiServices::GetSaveFileName(FileDialogRequest& request)
{
    Record({QStringLiteral("GetSaveFileName"), request.caption, request.folder, 0, {request.filter, request.fileName}});
    // Open and save dialogs draw from the same queue, so queued names must follow the order in
    // which the dialogs will be requested, whatever their kind.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_files.empty()) return QString();
    QString path = m_files.front();
    m_files.pop_front();
    return path;
}

QString RecordingUiServices::GetExistingDirectory(const QString& caption, const QString& folder)
{
    Record({QStringLiteral("GetExistingDirectory"), caption, folder, 0, {}});
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_folders.empty()) return QString();
    QString path = m_folders.front();
    m_folders.pop_front();
    return path;
}

bool RecordingUiServices::GetColor(const QColor& initial, QColor* chosen)
{
    Record({QStringLiteral("GetColor"), initial.name(), QString(), 0, {}});
    std::lock_guard<std::mutex> lock(m_mutex);
    // With no colour queued the call reports false and leaves *chosen untouched.
    if (m_colors.empty()) return false;
    // A null pointer is accepted, and the queued colour is used up all the same.
    if (chosen) *chosen = m_colors.front();
    m_colors.pop_front();
    return true;
}

bool RecordingUiServices::OpenDocument(const QString& path)
{
    Record({QStringLiteral("OpenDocument"), path, QString(), 0, {}});
    std::lock_guard<std::mutex> lock(m_mutex);
    // One flag answers OpenDocument and StartProgram alike, and MoveToTrash too unless it performs
    // the real move.
    return m_shellResult;
}

bool RecordingUiServices::StartProgram(const QString& program, const QStringList& arguments)
{
    Record({QStringLiteral("StartProgram"), program, QString(), 0, arguments});
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_shellResult;
}

bool RecordingUiServices::MoveToTrash(const QString& path)
{
    Record({QStringLiteral("MoveToTrash"), path, QString(), 0, {}});
    bool perform;
    // Both flags are copied under the lock so that the file operation itself runs without holding
    // it.
    bool result;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        perform = m_performTrash;
        result = m_shellResult;
    }
    // When the real move is switched on, its outcome is returned and the preset result is ignored.
    if (perform) return QFile::moveToTrash(path);
    return result;
}

void RecordingUiServices::QueueMessageBoxAnswer(int answer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_answers.push_back(answer);
}

void RecordingUiServices::QueueFileName(const QString& path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_files.push_back(path);
}

void RecordingUiServices::QueueFolder(const QString& path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_folders.push_back(path);
}

void RecordingUiServices::QueueColor(const QColor& color)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_colors.push_back(color);
}

void RecordingUiServices::SetShellResult(bool ok)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_shellResult = ok;
}

void RecordingUiServices::SetPerformTrash(bool on)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_performTrash = on;
}

std::vector<RecordingUiServices::Call> RecordingUiServices::Calls() const
{
    // Returns a copy, so the caller can go through it while other threads keep recording.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls;
}

std::vector<RecordingUiServices::Call> RecordingUiServices::CallsOf(const QString& kind) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<Call> out;
    for (const Call& c : m_calls)
        if (c.kind == kind) out.push_back(c);
    return out;
}

QStringList RecordingUiServices::MessageTexts() const
{
    QStringList out;
    // No lock is taken here, because CallsOf locks the mutex itself and returns its own copy.
    for (const Call& c : CallsOf(QStringLiteral("MessageBox"))) out << c.text;
    return out;
}

void RecordingUiServices::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls.clear();
    m_answers.clear();
    m_files.clear();
    m_folders.clear();
    m_colors.clear();
    // Besides emptying the log and queues, this restores the preset flags: shell actions report
    // success and nothing is really moved to the trash.
    m_shellResult = true;
    m_performTrash = false;
}

// ---- installation and helpers --------------------------------------------

std::unique_ptr<UiServices> InstallUiServices(std::unique_ptr<UiServices> services)
{
    std::lock_guard<std::mutex> lock(g_servicesMutex);
    // The previous object goes back to the caller, who can reinstall it later or let it be
    // destroyed outside this lock.
    std::unique_ptr<UiServices> old = std::move(g_services);
    g_services = std::move(services);
    return old;
}

UiServices& Ui()
{
    std::lock_guard<std::mutex> lock(g_servicesMutex);
    if (!g_services) g_services = std::make_unique<RecordingUiServices>();
    // The reference is used after the lock is released, so a replaced object has to stay alive
    // until calls still running on it have returned.
    return *g_services;
}

int ShowMessageBox(const QString& text, const QString& caption, UINT type)
{
    auto* app = QCoreApplication::instance();
    // Without an application object there is no event loop to queue to, so the box is shown
    // directly on the calling thread.
    if (app && !IsGuiThread()) {
        // Never block a worker on the GUI thread: show it there and answer at once.
        QMetaObject::invokeMethod(app, [text, caption, type] { Ui().MessageBox(text, caption, type); }, Qt::QueuedConnection);
        // The user's real choice never reaches a worker: a Yes/No question asked there returns
        // IDOK before the box is answered.
        return IDOK;
    }
    return Ui().MessageBox(text, caption, type);
}

void ShowMessageBoxLater(const QString& text, const QString& caption, UINT type)
{
    if (auto* app = QCoreApplication::instance()) {
        // Queued even when called on the GUI thread, so the caller finishes first and the box
        // appears once the event loop runs.
        QMetaObject::invokeMethod(app, [text, caption, type] { Ui().MessageBox(text, caption, type); }, Qt::QueuedConnection);
        return;
    }
    Ui().MessageBox(text, caption, type);
}

int AfxMessageBox(UINT stringId, UINT type, StringDomain domain)
{
    return ShowMessageBox(LoadStringRes(domain, stringId), AppTitle(), type);
}

int AfxMessageBox(const QString& text, UINT type)
{
    return ShowMessageBox(text, AppTitle(), type);
}

bool ConfirmReplace(const QString& path, const QString& caption)
{
    // Nothing to replace counts as consent, and no box is shown.
    if (!QFileInfo::exists(path)) return true;
    const QString text = QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(path).fileName());
    // Only an explicit Yes permits replacing. On a worker thread the immediate IDOK therefore
    // yields false, whatever the user clicks later. No is the default button.
    return ShowMessageBox(text, caption.isEmpty() ? AppTitle() : caption, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) ==
           IDYES;
}

QString AppTitle()
{
    std::lock_guard<std::mutex> lock(g_servicesMutex);
    return g_appTitle;
}

void SetAppTitle(const QString& title)
{
    std::lock_guard<std::mutex> lock(g_servicesMutex);
    g_appTitle = title;
}
