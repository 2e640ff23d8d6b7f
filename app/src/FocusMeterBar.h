// The focus meter strip laid over the image area while a region of interest is set:
// a peak meter over its whole client area, fed by the live preview's focus values.
#pragma once

#include "app/ShellRoles.h"

#include "platform/WindowRegistry.h"

#include <QWidget>

class CPeakMeterCtrl;

class CFocusMeterBar : public QWidget, public MessageReceiver, public IFocusMeterRole {
    Q_OBJECT
public:
    enum { IDD = 726 };

    explicit CFocusMeterBar(QWidget* parent);
    ~CFocusMeterBar() override;

    CPeakMeterCtrl* Meter() const { return m_meter; }

    void ShowCleared() override;
    void HideMeter() override { hide(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnInitDialog();

    CPeakMeterCtrl* m_meter = nullptr;
};
