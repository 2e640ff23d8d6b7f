// A whole frame over the real camera library with the default simulated camera,
// with the panels of the panels library installed into its Capture page.
#pragma once

#include "CameraControlPanel.h"
#include "CaptureSavePanel.h"
#include "PreviewControlPanel.h"
#include "FrameMaker.h"
#include "panels/PanelsInstall.h"
#include "CapturePage.h"
#include "LivePreviewWnd.h"
#include "MainFrame.h"
#include "ManageView.h"
#include "VantiroDoc.h"

#include "Oscura.h"
#include "sdk/SimControl.h"
#include "testsupport/TestSupport.h"

#include "skin/SkinComboBox.h"
#include "skin/SkinEdit.h"

#include <QFileInfo>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

class LiveRoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearShellCreationHooks();
        InstallLumiqoPanels();
    }
    void TearDown() override
    {
        OscuraUnInit();
        frame.reset();
        doc.reset();
        ClearShellCreationHooks();
        sdksim::ResetAll();
        OscuReflashCamera();
    }
    CMainFrame& MakeFrame(int w = 1280, int h = 860)
    {
        shelltest::MakeShownFrame(doc, frame, w, h);
        testsupport::PumpEvents(20);
        return *frame;
    }
    CCameraControlPanel* Panel() const { return dynamic_cast<CCameraControlPanel*>(frame->Links().mainControl); }
    CLivePreviewWnd* Preview() const { return frame->GetLivePreviewWnd(); }
    CCapturePage* Page() const { return qobject_cast<CCapturePage*>(frame->GetManageView()->CapturePage()); }
    // F9 as the user gives it: the File Save panel set to a JPEG named `name` in
    // `folder` (ending in a slash), the Capture button pressed. The path once the
    // picture is written and the capture is over; empty when that did not come
    // within the tests' ceiling.
    QString CaptureJpeg(const QString& folder, const QString& name) const
    {
        auto* fileSave = dynamic_cast<CCaptureSavePanel*>(Page()->Panels().fileSave.window);
        auto* preview = dynamic_cast<CPreviewControlPanel*>(Page()->Panels().previewControl.window);
        if (!fileSave || !preview) return QString();
        fileSave->FormatCombo()->SetCurSel(1); // .jpg
        fileSave->OnFormatChange();
        fileSave->PathEdit()->setText(folder);
        fileSave->FileNameEdit()->setText(name);
        if (!testsupport::WaitUntil([&] { return preview->CaptureButton()->isEnabled(); })) return QString();
        QTest::mouseClick(preview->CaptureButton(), Qt::LeftButton);
        const QString path = folder + name + QStringLiteral(".jpg");
        const bool written = testsupport::WaitUntil([&] {
            CameraMgrParameter mgr;
            OscuraGetMgrParameter(&mgr);
            return QFileInfo::exists(path) && !mgr.capturing;
        });
        testsupport::PumpEvents(50);
        return written ? path : QString();
    }
    // The strip shows this folder (as after Browse): the captures written into it
    // are listed there, those written elsewhere are not.
    void ShowInStrip(const QString& folder) const { frame->Links().thumbnailList->SetFolder(folder, TRUE); }
    static bool Playing()
    {
        CameraMgrParameter mgr;
        OscuraGetMgrParameter(&mgr);
        return mgr.runState == RUN_STATE_PLAYING;
    }

    std::unique_ptr<CVantiroDoc> doc;
    std::unique_ptr<CMainFrame> frame;
};
