#pragma once

#include "platform/UiServices.h"

class QWidget;

// The real UI services of the main program: Qt dialogs parented to the main window,
// the desktop's document opener, detached programs, the desktop trash.
class WidgetUiServices : public UiServices {
public:
    int MessageBox(const QString& text, const QString& caption, UINT type) override;
    QString GetOpenFileName(FileDialogRequest& request) override;
    QString GetSaveFileName(FileDialogRequest& request) override;
    QString GetExistingDirectory(const QString& caption, const QString& folder) override;
    bool GetColor(const QColor& initial, QColor* chosen) override;
    bool OpenDocument(const QString& path) override;
    bool StartProgram(const QString& program, const QStringList& arguments) override;
    bool MoveToTrash(const QString& path) override;

    // Where a dialog asked for no folder starts: the folder last chosen in one of
    // these dialogs, else the user's Pictures folder (never the folder the program
    // was started from).
    QString StartFolder(const QString& requested, const QString& fileName) const;

private:
    QString RunFileDialog(FileDialogRequest& request, bool open);

    QString m_lastFolder; // GUI thread only, as the dialogs
};
