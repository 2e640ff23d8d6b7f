/*
 * Runs a modal dialog through a replaceable function held in a function-local static, falling back
 * to exec() when none is installed.
 */
#include "ImageToolsModal.h"

#include <QDialog>

namespace {

ImageToolsModalRunner& Runner()
{
    static ImageToolsModalRunner runner;
    return runner;
}

} // namespace

void SetImageToolsModalRunner(ImageToolsModalRunner runner)
{
    Runner() = std::move(runner);
}

int RunImageToolsModal(QDialog& dialog)
{
    if (Runner()) return Runner()(dialog);
    return dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}
