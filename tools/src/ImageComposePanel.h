// The Image page's "Advanced" section: Extend DoF, Stitching and HDR, each running the
// image fusion dialog in its mode. The panel owns the one fusion worker of the
// program, which the frame stops and joins at close.
#pragma once

#include "FusionNames.h"
#include "FusionRunner.h"

#include "app/ImagePanelRoles.h"

#include "skin/PanelDialog.h"

#include <functional>
#include <memory>

class CImageFusionDlg;
class CSkinButton;
class IShellFrame;

class CImageComposePanel : public CPanelDialog, public IImageComposeRole {
    Q_OBJECT
public:
    enum { IDD = 709, IDC_EXTEND_DOF = 1193, IDC_HDR = 1336, IDC_STITCHING = 1435 };

    CImageComposePanel(IShellFrame* frame, QWidget* parent = nullptr);
    ~CImageComposePanel() override;

    void UpdateControlStates() override;
    void OnExtendDoF();
    void OnStitching();
    void OnHdr();

    std::shared_ptr<CFusionRunner> Runner() const { return m_runner; }
    // Test seams: the clock that stamps result names and the stitching entry point.
    void SetClock(FusionClock clock) { m_clock = std::move(clock); }
    void SetStitchFunction(StitchFunction stitch) { m_runner->SetStitchFunction(std::move(stitch)); }

private:
    void OnInitDialog();
    void RunFusionDialog(int mode);

    IShellFrame* m_frame;
    std::shared_ptr<CFusionRunner> m_runner;
    FusionClock m_clock;
    CSkinButton* m_btnExtendDoF = nullptr;
    CSkinButton* m_btnStitching = nullptr;
    CSkinButton* m_btnHdr = nullptr;
};

// Builds the panel into the Image page's section and registers its worker with the
// frame (a creation hook of the tools library).
void BuildImageComposePanel(IShellFrame& frame);
