// The print commands of the image view and the program's print service (Qt's print
// and print preview dialogs).
#include "PrintService.h"

#include "app/ShellMessages.h"

#include "engine/ImageEngine.h"

#include "platform/UiServices.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace {

// The printer could not be opened (no printer, an unwritable file).
constexpr const char* kPrintFailed = "Failed to start print job.";

// Holds no state of its own: each call builds a high-resolution printer, so nothing chosen in one
// print dialog is carried in this object to the next job.
class QtPrintService final : public IPrintService {
public:
    std::unique_ptr<QPrinter> GetPrinter(bool ask, QWidget* parent) override
    {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // The layout is a single page, so the range is 1 to 1 on both paths, and the dialog below
        // offers neither a page range nor a selection.
        printer->setFromTo(1, 1);
        if (!ask) return printer;
        QPrintDialog dialog(printer.get(), parent);
        dialog.setMinMax(1, 1);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
        dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
        if (dialog.exec() != QDialog::Accepted) return nullptr;
        return printer;
    }

    void Preview(QWidget* parent, const std::function<void(QPrinter&)>& paint) override
    {
        QPrinter printer(QPrinter::HighResolution);
        QPrintPreviewDialog dialog(&printer, parent);
        // Qt emits paintRequested whenever the preview needs its page again, for example after a
        // change of orientation, so paint must be able to run several times. Capturing it by
        // reference holds because exec() returns only once the dialog is closed.
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                         [&paint](QPrinter* target) { paint(*target); });
        dialog.exec();
    }
};

std::unique_ptr<IPrintService>& Installed()
{
    static std::unique_ptr<IPrintService> service;
    return service;
}

// One page: the layout through the view's printing branch.
bool PrintPage(QPrinter& printer, CImageEngine& engine, IScrollView* view)
{
    // Begun by hand rather than in the constructor, so that a printer that cannot be opened gives
    // false instead of a painter that draws nothing.
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    if (view) {
        engine.DrawView(view, &painter);
    } else {
        engine.DrawPrintPage(&painter, PrintPageMetrics::FromDevice(printer));
    }
    return painter.end();
}

} // namespace

void SetPrintService(std::unique_ptr<IPrintService> service)
{
    // Destroys the service installed before, so a reference obtained earlier from PrintService()
    // must not be used after this call.
    Installed() = std::move(service);
}

IPrintService& PrintService()
{
    std::unique_ptr<IPrintService>& service = Installed();
    if (!service) service = std::make_unique<QtPrintService>();
    return *service;
}

BOOL RunPrintCommand(UINT command, CImageEngine& engine, IScrollView* view, QWidget* parent)
{
    if (command != ID_FILE_PRINT && command != ID_FILE_PRINT_DIRECT && command != ID_FILE_PRINT_PREVIEW)
        return FALSE;
    // The page is the print layout; without pictures there is nothing to print.
    const int n = engine.GetPrintImageCount();
    // TRUE means the command was recognised, not that a page was printed; a count outside 1 to
    // kMaxPrintImages ends here too.
    if (n < 1 || n > kMaxPrintImages) return TRUE;

    if (command == ID_FILE_PRINT_PREVIEW) {
        PrintService().Preview(parent, [&engine, view](QPrinter& printer) { PrintPage(printer, engine, view); });
        return TRUE;
    }
    std::unique_ptr<QPrinter> printer = PrintService().GetPrinter(command == ID_FILE_PRINT, parent);
    if (!printer) return TRUE; // cancelled
    if (!PrintPage(*printer, engine, view)) AfxMessageBox(QString::fromLatin1(kPrintFailed), MB_OK | MB_ICONERROR);
    return TRUE;
}
