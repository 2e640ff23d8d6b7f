// A frame over the real engine with the print pieces linked in, a print service
// that prints into a PDF file (or cancels) and helpers to drive the layout dialog.
#pragma once

#include "ImageViewFixture.h"
#include "PrintLayoutDlg.h"
#include "PrintService.h"
#include "PrintTools.h"

#include "app/ShellMessages.h"

#include "skin/SkinEdit.h"

#include <QFile>
#include <QPainter>
#include <QPrinter>

namespace printtest {

using namespace imageviewtest;

// Hands out a 600-dpi A4 PDF printer (or nothing, as a cancelled dialog) and records
// what it was asked.
class PdfPrintService : public IPrintService {
public:
    std::unique_ptr<QPrinter> GetPrinter(bool ask, QWidget*) override
    {
        asks.push_back(ask);
        if (cancel) return nullptr;
        return MakePrinter();
    }
    void Preview(QWidget*, const std::function<void(QPrinter&)>& paint) override
    {
        ++previews;
        std::unique_ptr<QPrinter> printer = MakePrinter();
        paint(*printer);
    }
    std::unique_ptr<QPrinter> MakePrinter() const
    {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(output);
        printer->setResolution(600);
        printer->setPageSize(QPageSize(QPageSize::A4));
        printer->setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
        return printer;
    }

    QString output;
    bool cancel = false;
    std::vector<bool> asks;
    int previews = 0;
};

class PrintTest : public ImageViewTest {
protected:
    void SetUp() override
    {
        ImageViewTest::SetUp();
        auto service = std::make_unique<PdfPrintService>();
        service->output = testsupport::TempRoot() + QStringLiteral("/page.pdf");
        printer = service.get();
        SetPrintService(std::move(service));
        Engine().ClearPrintImages();
    }
    void TearDown() override
    {
        ImageViewTest::TearDown();
        Engine().ClearPrintImages();
        SetPrintService(nullptr);
    }

    // The frame with the print pieces, a picture on show (Print wants one) and the
    // layout dialog opened by the tool bar's Print.
    CPrintLayoutDlg* OpenDialog()
    {
        AddShellCreationHook([](IShellFrame& f) { LinkPrintTools(f); });
        MakeFrame(1280, 800);
        EXPECT_TRUE(Open(WritePicture(QStringLiteral("shown.png"), 40, 30)));
        return ReopenDialog();
    }
    CPrintLayoutDlg* ReopenDialog()
    {
        Click(CImageToolBar::IDC_PRINT);
        testsupport::PumpEvents();
        return Dialog();
    }
    CPrintLayoutDlg* Dialog() const { return dynamic_cast<CPrintLayoutDlg*>(FindWindowReceiver(frame->PrintDialogHwnd())); }

    // Load with the file dialog answering path.
    void Load(CPrintLayoutDlg* dlg, const QString& path)
    {
        testsupport::Ui().QueueFileName(path);
        QTest::mouseClick(dlg->Button(CPrintLayoutDlg::IDC_LOAD), Qt::LeftButton);
    }
    static void ClickOn(CPrintLayoutDlg* dlg, int id)
    {
        QTest::mouseClick(dlg->Button(id), Qt::LeftButton);
    }
    static PrintSettings Settings()
    {
        PrintSettings s;
        Engine().GetPrintSettings(s);
        return s;
    }
    static std::vector<int> Multiples()
    {
        std::vector<int> out;
        for (const PrintImageItem& item : Settings().items) out.push_back(item.multiplePercent);
        return out;
    }
    // The preview drawn once, as a paint of the dialog does (fits and lays out).
    static void LayOut()
    {
        QImage scratch(10, 10, QImage::Format_RGB32);
        QPainter p(&scratch);
        Engine().DrawPrintPreview(&p);
    }

    PdfPrintService* printer = nullptr;
};

} // namespace printtest
