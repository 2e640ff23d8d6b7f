// What the program and the camera library need of a user interface that is not a
// window of their own: message boxes, file and folder dialogs, the colour picker,
// opening a document, starting a program, moving a file to the trash.
//
// Lumiqo installs the widget implementation at start; without a host (tests, the
// library on its own) the recording double answers from a script and records
// every call. Calls made on a worker thread never block: they are queued to the GUI
// thread and answer the neutral default at once (IDOK, empty path, false).
#pragma once

#include "platform/PlatformExport.h"
#include "platform/StringTable.h"
#include "platform/WinCompat.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

struct FileDialogRequest {
    QString caption;
    QString folder;      // initial folder
    QString fileName;    // initial file name
    QString filter;      // Qt form: "Bitmap (*.bmp *.BMP);;JPEG (*.jpg *.jpeg)"
    int filterIndex = 0; // in/out: chosen filter (0-based)
    // Save dialogs: the extension (without the dot) a name typed without one gets,
    // per filter; a filter without one here takes its first pattern's. The dialog
    // does not ask about replacing a file: the caller does (ConfirmReplace).
    QStringList defaultSuffixes;
};

class LUMIQO_PLATFORM_EXPORT UiServices {
public:
    virtual ~UiServices();

    virtual int MessageBox(const QString& text, const QString& caption, UINT type) = 0;
    // Empty string when cancelled.
    virtual QString GetOpenFileName(FileDialogRequest& request) = 0;
    virtual QString GetSaveFileName(FileDialogRequest& request) = 0;
    virtual QString GetExistingDirectory(const QString& caption, const QString& folder) = 0;
    virtual bool GetColor(const QColor& initial, QColor* chosen) = 0;
    virtual bool OpenDocument(const QString& path) = 0;
    virtual bool StartProgram(const QString& program, const QStringList& arguments) = 0;
    virtual bool MoveToTrash(const QString& path) = 0;
};

// Records calls and answers them from scripted queues (tests, and the default when
// no host installed anything).
class LUMIQO_PLATFORM_EXPORT RecordingUiServices : public UiServices {
public:
    struct Call {
        QString kind; // "MessageBox", "GetOpenFileName", ...
        QString text; // message text, dialog caption, path or program
        QString caption;
        UINT type = 0;
        QStringList arguments;
    };

    int MessageBox(const QString& text, const QString& caption, UINT type) override;
    QString GetOpenFileName(FileDialogRequest& request) override;
    QString GetSaveFileName(FileDialogRequest& request) override;
    QString GetExistingDirectory(const QString& caption, const QString& folder) override;
    bool GetColor(const QColor& initial, QColor* chosen) override;
    bool OpenDocument(const QString& path) override;
    bool StartProgram(const QString& program, const QStringList& arguments) override;
    bool MoveToTrash(const QString& path) override;

    // Scripted answers, taken front first; an empty queue gives the default
    // (IDOK, cancelled dialog, no colour, true for the shell actions).
    void QueueMessageBoxAnswer(int answer);
    void QueueFileName(const QString& path); // open and save dialogs share it
    void QueueFolder(const QString& path);
    void QueueColor(const QColor& color);
    void SetShellResult(bool ok);
    // Really move files to the trash (off by default: the call is only recorded).
    void SetPerformTrash(bool on);

    std::vector<Call> Calls() const;
    std::vector<Call> CallsOf(const QString& kind) const;
    QStringList MessageTexts() const;
    void Clear();

private:
    void Record(Call call);

    mutable std::mutex m_mutex;
    std::vector<Call> m_calls;
    std::deque<int> m_answers;
    std::deque<QString> m_files;
    std::deque<QString> m_folders;
    std::deque<QColor> m_colors;
    bool m_shellResult = true;
    bool m_performTrash = false;
};

// Installs a new implementation (takes ownership) and returns the previous one.
LUMIQO_PLATFORM_EXPORT std::unique_ptr<UiServices> InstallUiServices(std::unique_ptr<UiServices> services);
// The installed implementation; a RecordingUiServices until a host installs one.
LUMIQO_PLATFORM_EXPORT UiServices& Ui();

// Message box from any thread. On a worker thread it is queued to the GUI thread and
// answers IDOK at once.
LUMIQO_PLATFORM_EXPORT int ShowMessageBox(const QString& text, const QString& caption, UINT type = MB_OK);
// A notice shown from the GUI thread's event loop, never within the caller (which
// may hold a lock that the box's own event loop would want again); at once when
// there is no application object.
LUMIQO_PLATFORM_EXPORT void ShowMessageBoxLater(const QString& text, const QString& caption, UINT type = MB_OK);
// Message box with a text of the program's string table; caption "Lumiqo".
LUMIQO_PLATFORM_EXPORT int AfxMessageBox(UINT stringId, UINT type = MB_OK, StringDomain domain = StringDomain::Lumiqo);
LUMIQO_PLATFORM_EXPORT int AfxMessageBox(const QString& text, UINT type = MB_OK);

// Before a file named in a save dialog is written: when `path` (the name the caller
// will write, completed as it completes it) names an existing file, asks "<name>
// already exists. Do you want to replace it?" with No as the default. The save
// dialogs never ask themselves, since a desktop's own dialog checks the bare name
// it returns, before Qt or the caller adds the extension. True when the name may be
// written (the user said Yes, or nothing is replaced); false leaves the file alone,
// as a cancelled dialog does.
LUMIQO_PLATFORM_EXPORT bool ConfirmReplace(const QString& path, const QString& caption);

// The application title, caption of every message box.
LUMIQO_PLATFORM_EXPORT QString AppTitle();
LUMIQO_PLATFORM_EXPORT void SetAppTitle(const QString& title);
