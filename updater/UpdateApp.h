// The updater's application object: one running updater per user, then the dialog.
#pragma once

#include "updater/UpdateDlg.h"

class CUpdateApp {
public:
    // Returns FALSE as the dialog program's InitInstance does: the program ends when
    // the dialog closes, and a second updater ends at once without a window.
    static int InitInstance(const UpdateOptions& options);
};
