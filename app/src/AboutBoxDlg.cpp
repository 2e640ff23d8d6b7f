/*
 * Places the texts first and sizes the box afterwards: each line is fitted to its text, the widest
 * one decides the width, and the OK button moves along with the right edge. The labels handle no
 * clicks themselves. The dialog receives the press and compares its position with the logo and the
 * web-site line, then opens the same string that the line shows.
 */
#include "AboutBoxDlg.h"

#include "skin/SkinWidgets.h"

#include "platform/DialogUnits.h"
#include "platform/SkinResources.h"
#include "platform/StringTable.h"
#include "platform/UiServices.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>

#include <algorithm>

CAboutBoxDlg::CAboutBoxDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("aboutBox"));
    setWindowTitle(QStringLiteral("About Lumiqo"));
    const DialogUnits du(QStringLiteral("Arial"), 9);
    setFont(du.Font());
    // Room for the texts first: the box is sized to them below.
    resize(4 * du.ToPixelsX(235), du.ToPixelsY(80));

    m_logo = new QLabel(this);
    m_logo->setObjectName(QStringLiteral("logo"));
    m_logo->setPixmap(QPixmap::fromImage(LoadSkinBitmap(610)));
    m_logo->setGeometry(du.MapRect(RECT{8, 8, 8 + 40, 8 + 40}).toQRect());
    m_logo->setScaledContents(true);

    int textRight = 0;
    auto line = [&](const QString& text, int y) {
        auto* label = new QLabel(text, this);
        label->setGeometry(du.MapRect(RECT{56, y, 56 + 170, y + 10}).toQRect());
        FitSkinLabel(label);
        // QRect::right() is the last pixel inside the label, so 1 is added to get the edge just
        // past it.
        textRight = std::max(textRight, label->geometry().right() + 1);
        return label;
    };
    line(QStringLiteral("Version " LUMIQO_VERSION), 8);
    line(QStringLiteral("Korvane Imaging"), 20);
    m_webSite = line(LumiqoString(61576), 32);
    m_webSite->setObjectName(QStringLiteral("webSite"));
    m_webSite->setCursor(Qt::PointingHandCursor);
    line(QStringLiteral("Tel: +1 555 0100  E-mail: support@korvane.example"), 44);

    // The template's size at least, wider where a text needs it (the right margin kept).
    const int width = std::max(du.ToPixelsX(235), textRight + du.ToPixelsX(235 - 56 - 170));
    setFixedSize(width, du.ToPixelsY(80));

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    const QRect okRect = du.MapRect(RECT{178, 60, 178 + 50, 60 + 14}).toQRect();
    // Shifts the button by what the box gained over the template's 235 units, which keeps its
    // right margin of 235 - (178 + 50) = 7 units.
    ok->setGeometry(okRect.translated(width - du.ToPixelsX(235), 0));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

void CAboutBoxDlg::mousePressEvent(QMouseEvent* event)
{
    const QPoint pt = event->position().toPoint();
    if (event->button() == Qt::LeftButton && (m_logo->geometry().contains(pt) || m_webSite->geometry().contains(pt))) {
        Ui().OpenDocument(LumiqoString(61576));
    }
    QDialog::mousePressEvent(event);
}
