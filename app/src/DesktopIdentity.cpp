#include "DesktopIdentity.h"

#include "platform/Paths.h"
#include "platform/SkinResources.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QPixmap>

namespace {

// The program's emblem on the caption bar; the installed icon is drawn from it.
constexpr int kEmblemBitmap = 387;

} // namespace

QIcon ProgramIcon(const QString& programFolder)
{
    const QString appId = QStringLiteral(LUMIQO_APP_ID);
    // Read from the files themselves: the icon theme's index (hicolor-icon-theme) is
    // not there on every system. Installed: <prefix>/share/icons/hicolor beside
    // <prefix>/lib/lumiqo; the build's program folder has them in ../icons.
    for (const QString& root : {programFolder + QStringLiteral("../../share/icons/hicolor/"),
                                programFolder + QStringLiteral("../icons/")}) {
        QIcon icon;
        const QDir sizes(root);
        for (const QString& size : sizes.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            const QString file = root + size + QStringLiteral("/apps/") + appId + QStringLiteral(".png");
            const QStringList side = size.split(u'x');
            if (side.size() == 2 && QFileInfo(file).isFile())
                icon.addFile(file, QSize(side[0].toInt(), side[1].toInt()));
        }
        if (!icon.availableSizes().isEmpty()) return icon;
    }
    QIcon icon = QIcon::fromTheme(appId);
    // Neither: the emblem of the skin.
    if (icon.isNull()) icon = QIcon(QPixmap::fromImage(LoadSkinBitmap(kEmblemBitmap)));
    return icon;
}

void SetUpDesktopIdentity()
{
    QGuiApplication::setDesktopFileName(QStringLiteral(LUMIQO_APP_ID));
    QApplication::setWindowIcon(ProgramIcon(GetAppPath()));
}
