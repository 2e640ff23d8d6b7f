// How the image tools run their modal dialogs. The program runs each with exec();
// a test installs a runner that shows the dialog, acts for the user and ends it, so
// nothing blocks.
#pragma once

#include "platform/WinCompat.h"

#include <functional>

class QDialog;

// Returns IDOK or IDCANCEL.
using ImageToolsModalRunner = std::function<int(QDialog& dialog)>;

// An empty runner puts exec() back.
void SetImageToolsModalRunner(ImageToolsModalRunner runner);
int RunImageToolsModal(QDialog& dialog);
