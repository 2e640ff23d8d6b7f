// A whole frame over the process-wide image engine and the scripted stand-in of the
// camera library, with the tools installed: the measurement windows as the user
// meets them. The engine keeps the measuring object it made for the first view, a
// ScriptedMeasure that each test starts afresh.
#pragma once

#include "CaptionBar.h"
#include "ImagePage.h"
#include "MainFrame.h"
#include "ManageView.h"
#include "VantiroDoc.h"

#include "FakeOscura.h"
#include "tools/ToolsInstall.h"

#include "engine/ImageEngine.h"
#include "engine/ViewModes.h"

#include "platform/UiServices.h"
#include "testsupport/ScriptedMeasure.h"
#include "testsupport/TestSupport.h"

#include <QDir>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

// Stands in for the layer window where a test looks only at what the tools ask of it.
struct FakeLayerRole : ILayerManagerRole {
    void UpdateControlStates() override { calls << QStringLiteral("UpdateControlStates"); }
    void RefreshLayerList() override { calls << QStringLiteral("RefreshLayerList"); }
    void EnsureDrawingLayer() override { calls << QStringLiteral("EnsureDrawingLayer"); }
    QStringList calls;
};

class MeasureToolsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fakeoscura::Reset();
        ClearShellCreationHooks();
        InstallLumiqoTools();
        SetMeasureFactory([](HWND) { return std::make_unique<ScriptedMeasure>(); });
        ui = new RecordingUiServices;
        previousUi = InstallUiServices(std::unique_ptr<UiServices>(ui));
        ResetEngine();
    }
    void TearDown() override
    {
        frame.reset();
        doc.reset();
        ClearShellCreationHooks();
        ResetEngine();
        InstallUiServices(std::move(previousUi));
        fakeoscura::Reset();
    }

    static void ResetEngine()
    {
        CImageEngine& e = Eng();
        e.ReleaseImages();
        e.ShowRuler(FALSE);
        e.SetSaved();
        e.SetNotifyOnOpen(TRUE);
        e.SetDataFolder(testsupport::DataHome() + QStringLiteral("/Lumiqo/"));
        if (auto* m = dynamic_cast<ScriptedMeasure*>(e.GetMeasure())) *m = ScriptedMeasure();
    }
    static CImageEngine& Eng() { return *CImageEngine::GetInstance(); }

    CMainFrame& MakeFrame()
    {
        doc = std::make_unique<CVantiroDoc>();
        frame = std::make_unique<CMainFrame>(doc.get());
        doc->SetFrame(frame.get());
        frame->resize(1280, 860);
        frame->show();
        frame->RecalcFrameLayout();
        testsupport::PumpEvents(20);
        measure = dynamic_cast<ScriptedMeasure*>(Eng().GetMeasure());
        EXPECT_NE(measure, nullptr);
        if (measure) *measure = ScriptedMeasure();
        measure->m_targetKind = MEASURE_TARGET_VIEW;
        return *frame;
    }

    // A picture opened through the document, as a thumbnail click does.
    BOOL OpenPicture(const QString& name = QStringLiteral("cells.png"))
    {
        const QString path = testsupport::TempRoot() + QLatin1Char('/') + name;
        QImage image(64, 48, QImage::Format_RGB888);
        image.fill(QColor(120, 160, 90));
        EXPECT_TRUE(image.save(path));
        return doc->OnOpenDocument(path);
    }

    CImagePage* ImagePage() const { return qobject_cast<CImagePage*>(frame->GetManageView()->ImagePage()); }
    int ViewMode() const { return doc->m_nViewMode; }

    std::unique_ptr<CVantiroDoc> doc;
    std::unique_ptr<CMainFrame> frame;
    ScriptedMeasure* measure = nullptr;
    RecordingUiServices* ui = nullptr;
    std::unique_ptr<UiServices> previousUi;
};
