// The Image page: the third page of the control pane. Five sections with the image
// tools (adjustment open, the others folded) above the maker's logo and Check Update
// (the page mechanics are the Capture page's), and the floating measurement layer
// window it owns.
#pragma once

#include "ControlPage.h"

#include "app/PageHosts.h"

#include <QPointer>

class CImagePage : public CControlPage, public IImagePageHost {
    Q_OBJECT
public:
    enum { IDD = 134 };
    // Screen position of the layer window.
    static constexpr int kLayerWindowX = 212;
    static constexpr int kLayerWindowY = 80;

    explicit CImagePage(QWidget* parent);
    ~CImagePage() override;

    // --- IImagePageHost -----------------------------------------------------------
    QWidget* PageWindow() override { return this; }
    ImagePanels& Panels() override { return m_panels; }
    const ImagePanels& Panels() const override { return m_panels; }
    void AttachSectionPanel(int section, QWidget* panel) override;
    void AttachLayerWindow(QWidget* window, ILayerManagerRole* role) override;
    void RefreshPanels() override;
    void RefreshLayerList() override;

    QWidget* LayerWindow() const override { return m_layerWindow; }

    // WM_IMAGE_EDIT_RESET: the adjustment sliders back to their defaults.
    LRESULT OnImageEditReset(WPARAM wParam, LPARAM lParam);
    LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnInitDialog();

    ImagePanels m_panels;
    QPointer<QWidget> m_layerWindow;
};
