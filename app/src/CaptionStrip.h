// The band at the top of the frame that holds the caption bar. Until the caption bar
// itself is built it carries what the frame fills and the user needs: the program's
// title, the camera combo (1148) that the library fills through its handle, the
// device name field (1150) and a close button that asks the frame to close.
#pragma once

#include "app/ShellRoles.h"

#include "platform/WindowRegistry.h"

#include <QImage>
#include <QWidget>

class CSkinComboBox;
class CSkinEdit;
class QToolButton;

class CCaptionStrip : public QWidget, public ICaptionBarRole {
    Q_OBJECT
public:
    static constexpr int IDC_CAMERA_COMBO = 1148;
    static constexpr int IDC_DEVICE_NAME = 1150;

    explicit CCaptionStrip(HWND frame, QWidget* parent = nullptr);

    CSkinComboBox* CameraCombo() const { return m_combo; }
    CSkinEdit* DeviceName() const { return m_name; }
    // Height of the bar: 15 dialog units of its Arial 9 template.
    static int BarHeight();
    // Enables the camera combo only while the live preview is stopped.
    void UpdateCameraState() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    HWND m_frame;
    QImage m_background;
    CSkinComboBox* m_combo;
    CSkinEdit* m_name;
    QToolButton* m_close;
};
