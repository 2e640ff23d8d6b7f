// The image view's print commands (print with the print dialog, print to the default
// printer, print preview) over a replaceable print service: the program asks the
// user with Qt's print dialogs, tests hand out a PDF printer or cancel.
#pragma once

#include "platform/WinCompat.h"

#include <functional>
#include <memory>

class CImageEngine;
class IScrollView;
class QPrinter;
class QWidget;

class IPrintService {
public:
    virtual ~IPrintService() = default;
    // A printer set up for a one-page job: chosen in the print dialog when ask is
    // set (nullptr when the user cancels), else the default printer.
    virtual std::unique_ptr<QPrinter> GetPrinter(bool ask, QWidget* parent) = 0;
    // The print preview; paint draws the page on the printer it is given.
    virtual void Preview(QWidget* parent, const std::function<void(QPrinter&)>& paint) = 0;
};

// Replaces the print service (tests); nullptr returns to Qt's print dialogs.
void SetPrintService(std::unique_ptr<IPrintService> service);
IPrintService& PrintService();

// Runs ID_FILE_PRINT, ID_FILE_PRINT_DIRECT or ID_FILE_PRINT_PREVIEW: the page is the
// engine's print layout, drawn by DrawView on the printer. An empty layout starts no
// job. TRUE when the command is one of these.
BOOL RunPrintCommand(UINT command, CImageEngine& engine, IScrollView* view, QWidget* parent);
