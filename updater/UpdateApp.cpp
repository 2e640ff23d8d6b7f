/*
 * Holds a named lock while the update dialog runs, and quits without one when the lock is taken.
 */
#include "updater/UpdateApp.h"

#include "platform/SingleInstance.h"

int CUpdateApp::InitInstance(const UpdateOptions& options)
{
    SingleInstanceLock lock(QStringLiteral("LumqUpdate"));
    if (!lock.TryLock()) return FALSE;
    CUpdateDlg dlg(options);
    dlg.exec();
    return FALSE;
}
