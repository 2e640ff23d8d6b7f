/*
 * Provides a simple caption band with a title, the camera combo, a device name field and a close
 * button. The constructor builds the controls from the same template units, ids and object names
 * as CCaptionBar, paintEvent() draws the background and title, and resizeEvent() keeps the close
 * button at the right edge. The frame is known by its handle alone, and closing is requested by a
 * posted message.
 */
#include "CaptionStrip.h"

#include "app/ShellMessages.h"

#include "Oscura.h"

#include "skin/SkinComboBox.h"
#include "skin/SkinEdit.h"

#include "platform/DialogUnits.h"
#include "platform/SkinResources.h"
#include "platform/StringTable.h"
#include "platform/UiServices.h"

#include <QPainter>
#include <QToolButton>

namespace {

const DialogUnits& Units()
{
    static const DialogUnits units(QStringLiteral("Arial"), 9);
    return units;
}

} // namespace

CCaptionStrip::CCaptionStrip(HWND frame, QWidget* parent)
    : QWidget(parent), m_frame(frame), m_background(LoadSkinFile(QStringLiteral("title_bg.bmp")))
{
    setObjectName(QStringLiteral("captionBar"));
    const DialogUnits& du = Units();
    setFont(du.Font());

    m_combo = new CSkinComboBox(this);
    // RECT takes edges, not sizes, so each right and bottom is written as start plus extent: 30 +
    // 94 = 124.
    m_combo->Create(CBS_DROPDOWNLIST, du.MapRect(RECT{30, 2, 30 + 94, 2 + 98}), this, IDC_CAMERA_COMBO);
    m_combo->setObjectName(QStringLiteral("cameraCombo"));
    m_combo->SetBitmaps(624, 625, 627, 626);
    m_combo->SetCenterText(TRUE);

    m_name = new CSkinEdit(this);
    m_name->Create(0, du.MapRect(RECT{50, 3, 50 + 75, 3 + 12}), this, IDC_DEVICE_NAME);
    m_name->setObjectName(QStringLiteral("deviceName"));
    m_name->setReadOnly(true);
    m_name->SetBitmaps(368, 367);
    m_name->SetPassFocusOnClick(TRUE, nullptr);
    // It overlaps the combo, so it stays hidden until someone shows it.
    m_name->hide();

    m_close = new QToolButton(this);
    m_close->setObjectName(QStringLiteral("closeButton"));
    m_close->setText(QStringLiteral("\u2715"));
    m_close->setAutoRaise(true);
    connect(m_close, &QToolButton::clicked, this, [this] { PostMessage(m_frame, WM_CLOSE, 0, 0); });
}

int CCaptionStrip::BarHeight()
{
    return Units().ToPixelsY(15);
}

void CCaptionStrip::UpdateCameraState()
{
    CameraMgrParameter mgr;
    OscuraGetMgrParameter(&mgr);
    m_combo->setEnabled(mgr.runState != RUN_STATE_PLAYING);
}

void CCaptionStrip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (!m_background.isNull()) p.drawImage(rect(), m_background);
    else p.fillRect(rect(), QColor(216, 220, 227));
    // White text suits the bitmap, black the light fill used when the bitmap could not be loaded.
    p.setPen(m_background.isNull() ? QColor(Qt::black) : QColor(Qt::white));
    p.setFont(font());
    // The program's title beside the camera controls.
    const int x = m_combo->geometry().right() + 12;
    // The 24 pixels kept free are the 20 of the close button and a gap of 4. With width 600 and x
    // 200 the text gets 376 and ends at 576. A narrow strip gives 0, not a negative width.
    p.drawText(QRect(x, 0, std::max(0, width() - x - 24), height()), Qt::AlignVCenter | Qt::AlignLeft, AppTitle());
}

void CCaptionStrip::resizeEvent(QResizeEvent*)
{
    // Close button: 20 x 20 at the right edge, vertically centred a little low.
    m_close->setGeometry(width() - 20, (height() - 20) / 2 + 3, 20, 20);
}
