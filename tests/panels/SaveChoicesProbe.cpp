// Lumiqo as the program runs it (its own parts, the real camera library with the
// default simulated camera), for the test that the File Save panel's choices outlive
// the program. "choose": once the live preview runs, the user picks ".bmp", "Use
// File Save Dialog" and "Combined Measurement", then closes the program. "show":
// once the live preview runs, the panel's choices are printed and the program closed.
// Each run prints the panel's choices as it found them ("found: ...").
#include "CapturePage.h"
#include "CaptureSavePanel.h"
#include "MainFrame.h"
#include "ManageView.h"
#include "ProgramParts.h"
#include "VantiroApp.h"

#include "Oscura.h"

#include "platform/UiServices.h"
#include "platform/WindowRegistry.h"
#include "skin/SkinButton.h"
#include "skin/SkinComboBox.h"
#include "skin/SkinMessages.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <cstdio>

namespace {

class PrintingUiServices : public RecordingUiServices {
public:
    int MessageBox(const QString& text, const QString& caption, UINT type) override
    {
        std::printf("message: %s\n", qPrintable(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '))));
        std::fflush(stdout);
        return RecordingUiServices::MessageBox(text, caption, type);
    }
};

void Print(const char* what, CCaptureSavePanel* panel)
{
    std::printf("%s: format %s, dialog %d, combine %d\n", what, qPrintable(panel->FormatCombo()->currentText()),
                panel->Button(CCaptureSavePanel::IDC_USE_DIALOG)->GetCheck(),
                panel->Button(CCaptureSavePanel::IDC_COMBINE)->GetCheck());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lumiqo"));
    const bool choose = argc > 1 && QByteArray(argv[1]) == "choose";
    InstallLumiqoProgramParts();
    InstallUiServices(std::make_unique<PrintingUiServices>());

    CVantiroApp lumiqo;
    if (!lumiqo.InitInstance({})) return 3;
    CMainFrame* frame = lumiqo.GetMainWnd();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        CameraMgrParameter mgr;
        OscuraGetMgrParameter(&mgr);
        auto* page = qobject_cast<CCapturePage*>(frame->GetManageView()->CapturePage());
        auto* panel = page ? dynamic_cast<CCaptureSavePanel*>(page->Panels().fileSave.window) : nullptr;
        if (mgr.runState != RUN_STATE_PLAYING || !panel) return;
        poll.stop();
        Print("found", panel);
        if (choose) {
            panel->FormatCombo()->SetCurSel(0); // .bmp
            SendMessage(panel->GetSafeHwnd(), WM_SKINCOMBO_SELCHANGE, CCaptureSavePanel::IDC_FORMAT, 0);
            QTest::mouseClick(panel->Button(CCaptureSavePanel::IDC_USE_DIALOG), Qt::LeftButton);
            QTest::mouseClick(panel->Button(CCaptureSavePanel::IDC_COMBINE), Qt::LeftButton);
            Print("chosen", panel);
        }
        frame->close();
    });
    poll.start(20);
    const int result = app.exec();
    const int exitCode = lumiqo.ExitInstance();
    return result != 0 ? result : exitCode;
}
