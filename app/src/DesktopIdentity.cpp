#include "DesktopIdentity.h"

#include "platform/SkinResources.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>

namespace {

// The program's emblem on the caption bar; the installed icon is drawn from it.
constexpr int kEmblemBitmap = 387;

} // namespace

void SetUpDesktopIdentity()
{
    const QString appId = QStringLiteral(LUMIQO_APP_ID);
    QGuiApplication::setDesktopFileName(appId);
    // The icon theme has the installed icon in every size; a copy that is not
    // installed (the build's program folder) has the emblem of its skin.
    QIcon icon = QIcon::fromTheme(appId);
    if (icon.isNull()) icon = QIcon(QPixmap::fromImage(LoadSkinBitmap(kEmblemBitmap)));
    QApplication::setWindowIcon(icon);
}
