#include "TerminationWatcher.h"

#include "platform/SingleInstance.h"
#include "platform/StringTable.h"
#include "platform/UiServices.h"
#include "platform/WidgetUiServices.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lumiqo"));
    InstallUiServices(std::make_unique<WidgetUiServices>());

    // One Lumiqo per user; a second start says so and ends.
    SingleInstanceLock instance(QStringLiteral("Lumiqo"));
    if (!instance.TryLock()) {
        AfxMessageBox(61476, MB_OK);
        return 0;
    }

    QMainWindow window;
    window.setWindowTitle(LumiqoString(57344));
    TerminationWatcher terminate([&window] { window.close(); });
    auto* label = new QLabel(QStringLiteral(
        "Lumiqo is being built.\n\n"
        "Not built yet: the main frame with its panes, the live preview, the camera panels,\n"
        "the image browser and the image tools. This window only shows that the program starts."));
    label->setAlignment(Qt::AlignCenter);
    label->setMargin(40);
    window.setCentralWidget(label);
    window.resize(900, 600);
    window.show();
    return app.exec();
}
