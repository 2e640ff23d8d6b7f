// The Parameter panel over the real camera library with the default simulated
// camera: backup and restore of the teams, the library's refusals, the folder the
// browser offers, and the live area's background.
#include "LiveRoadFixture.h"
#include "NullCaptureSave.h"
#include "skin/CollapsiblePanelDlg.h"
#include "ParamTeamPanel.h"

#include "platform/Paths.h"
#include "platform/Settings.h"
#include "testsupport/FileSizeLimit.h"
#include "skin/SkinComboBox.h"
#include "skin/SkinFrameControls.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

using namespace testsupport;

namespace {

// The File Save panel as far as the Parameter panel uses it.
struct FakeFileSave : NullCaptureSave {
    // Saving a team asks for this configuration and passes it to the library, which is how the
    // name "slide" gets there in the backup test.
    BOOL GetCaptureConfig(CaptureConfig* out) const override
    {
        *out = config;
        return TRUE;
    }
    // Takes the capture configuration the library holds at this moment and counts the call, so a
    // test can tell both that a reload happened and whether it came after the restore.
    void ReloadCaptureConfig() override
    {
        ++reloads;
        CameraMgrParameter mgr;
        OscuraGetMgrParameter(&mgr);
        config = mgr.capture;
    }
    // A private copy: it changes only when a test sets it or a reload fetches it, not when the
    // library's configuration changes.
    CaptureConfig config;
    int reloads = 0;
};

// Here the library is real, so the tests judge by its state, read back with OscuraGetMgrParameter,
// by the messages shown and by the files on disk, not by a list of recorded calls.
class TeamRoadTest : public LiveRoadTest {
protected:
    // Null when the page's slot holds no panel of this type, so each test asserts on the result
    // before using it.
    CParamTeamPanel* Team() const { return dynamic_cast<CParamTeamPanel*>(Page()->Panels().paramTeam.window); }
    static QStringList TeamNames()
    {
        CameraMgrParameter mgr;
        OscuraGetMgrParameter(&mgr);
        QStringList names;
        // Only the first teamCount entries are in use. A name's position in the result is also the
        // index that OscuraSetParamterTeamName takes.
        for (int i = 0; i < mgr.teamCount; ++i) names << mgr.teamNames[static_cast<size_t>(i)];
        return names;
    }
    static QString LastMessage()
    {
        const QStringList texts = testsupport::Ui().MessageTexts();
        return texts.isEmpty() ? QString() : texts.last();
    }
    static QColor BarColour(CColorPanelDlg* bar)
    {
        const QImage shot = Grab(bar);
        // One pixel in from the corner is enough to read the bar's ground colour.
        return PixelAt(shot, 1, 1);
    }
    // A point of the live preview beside the picture, if the fitted picture leaves one.
    QPoint Beside() const
    {
        // The sides are tried in the order left, top, right, bottom, and a margin counts only if
        // it is more than 2 pixels wide. With the preview starting at 0 and the picture at 10, the
        // point is 1 pixel in from the left edge at half height. A picture that fills the preview
        // gives (-1, -1).
        const QRect surface = Preview()->DrawSurface()->geometry();
        const QRect all = Preview()->rect();
        if (surface.left() > all.left() + 2) return QPoint(all.left() + 1, all.center().y());
        if (surface.top() > all.top() + 2) return QPoint(all.center().x(), all.top() + 1);
        if (surface.right() < all.right() - 2) return QPoint(all.right() - 1, all.center().y());
        if (surface.bottom() < all.bottom() - 2) return QPoint(all.center().x(), all.bottom() - 1);
        return QPoint(-1, -1);
    }
    QColor PreviewGround() const
    {
        const QPoint p = Beside();
        // Without a margin the colour is invalid and equals neither the grey nor the black, so a
        // missing margin cannot pass as the right background.
        if (p.x() < 0) return QColor();
        const QImage shot = Grab(Preview());
        return PixelAt(shot, p.x(), p.y());
    }
};

TEST_F(TeamRoadTest, BackupRestoresTheTeamsAndTheFileSaveConfiguration)
{
    MakeFrame();
    Panel()->OnPlay();
    ASSERT_TRUE(Playing());
    CParamTeamPanel* team = Team();
    ASSERT_NE(team, nullptr);
    FakeFileSave fileSave;
    fileSave.config.path = HomeFolder() + QStringLiteral("/Pictures/");
    fileSave.config.fileName = QStringLiteral("slide");
    // The page now points at a local object, so the slot has to be emptied again before this test
    // ends; the last line does that.
    Page()->Panels().fileSave = {team, nullptr, &fileSave};

    team->NameCombo()->lineEdit()->setText(QStringLiteral("Alpha"));
    team->OnSave();
    ASSERT_EQ(LastMessage(), QStringLiteral("Save parameter successed!"));
    ASSERT_TRUE(TeamNames().contains(QStringLiteral("Alpha")));
    CameraMgrParameter mgr;
    // Also kept as the base for the changed configuration further down, which then differs from
    // the saved one in its file name only.
    OscuraGetMgrParameter(&mgr);
    EXPECT_EQ(mgr.capture.fileName, QStringLiteral("slide")) << "the File Save panel's configuration went in";

    const QString backup = TempRoot() + QStringLiteral("/backup");
    // Answers the next folder browser. Backup and restore each open one, so the folder is queued
    // again before the restore.
    testsupport::Ui().QueueFolder(backup);
    team->OnBackup();
    ASSERT_EQ(LastMessage(), QStringLiteral("Parameter set backup successfully!"));

    // Renamed afterwards, and the capture name changed.
    const int alpha = static_cast<int>(TeamNames().indexOf(QStringLiteral("Alpha")));
    const QString beta = QStringLiteral("Beta");
    OscuraSetParamterTeamName(alpha, &beta);
    CaptureConfig changed = mgr.capture;
    changed.fileName = QStringLiteral("other");
    OscuraSetCameraCaptureConfig(&changed);
    // The rename went straight to the library, past the panel. The list is filled with "Beta"
    // first, so that finding "Alpha" in it later proves the restore refreshed it.
    team->FillTeamList();
    ASSERT_TRUE(TeamNames().contains(beta));

    testsupport::Ui().QueueFolder(backup);
    team->OnRecover();
    EXPECT_EQ(LastMessage(), QStringLiteral("Parameter set successful recovery!"));
    EXPECT_TRUE(TeamNames().contains(QStringLiteral("Alpha"))) << "the name is back";
    EXPECT_FALSE(TeamNames().contains(beta));
    QStringList listed;
    for (int i = 0; i < team->NameCombo()->GetCount(); ++i) listed << team->NameCombo()->itemText(i);
    EXPECT_TRUE(listed.contains(QStringLiteral("Alpha"))) << "the list shows it";
    EXPECT_EQ(fileSave.reloads, 1) << "the File Save panel re-reads its configuration";
    // The library held "other" until the restore, so a reload made too early would have copied
    // that name over "slide".
    EXPECT_EQ(fileSave.config.fileName, QStringLiteral("slide")) << "the restored one, not the old copy";
    // The double negative checks that IsExpanded is not zero: the Parameter section is open after
    // the restore.
    EXPECT_FALSE(Page()->Section(ICapturePageHost::SECTION_PARAMETER)->IsExpanded() == 0);
    // Detaches fileSave while it still exists; the page lives on after this local object is gone.
    Page()->Panels().fileSave = {};
}

TEST_F(TeamRoadTest, RefusedBackupsAndRestoresSaySo)
{
    MakeFrame();
    CParamTeamPanel* team = Team();
    ASSERT_NE(team, nullptr);
    const QString empty = TempRoot() + QStringLiteral("/nothing");
    // The folder has to exist, so that the restore fails for its missing contents and not for a
    // missing folder.
    QDir().mkpath(empty);
    testsupport::Ui().QueueFolder(empty);
    team->OnRecover();
    EXPECT_EQ(LastMessage(), QStringLiteral("Parameter set failure recovery!")) << "no manifest, no restore";

    testsupport::Ui().QueueFolder(GetDataFolder());
    team->OnBackup();
    EXPECT_EQ(LastMessage(), QStringLiteral("Parameter set backup failed!")) << "never onto the data folder";

    // Cancelling the browser does nothing.
    testsupport::Ui().Clear();
    // No folder is queued, so the browser comes back as cancelled. The messages were cleared first
    // because the refusal above is still among them.
    team->OnBackup();
    EXPECT_TRUE(testsupport::Ui().MessageTexts().isEmpty());
}

// A team that could not be written to the settings store is gone after a restart:
// the user hears so, and the store keeps what it held.
TEST_F(TeamRoadTest, ATeamTheFullDiskCannotKeepIsReportedNotSaved)
{
    MakeFrame();
    Panel()->OnPlay();
    ASSERT_TRUE(Playing());
    CParamTeamPanel* team = Team();
    ASSERT_NE(team, nullptr);
    team->NameCombo()->lineEdit()->setText(QStringLiteral("Kept"));
    team->OnSave();
    ASSERT_EQ(LastMessage(), QStringLiteral("Save parameter successed!"));
    QFile store(SettingsFilePath());
    ASSERT_TRUE(store.open(QIODevice::ReadOnly));
    const QByteArray before = store.readAll();
    store.close();
    // Shows that a successful save reaches the file at once. Without this, an unchanged file after
    // the failed save would prove nothing.
    ASSERT_TRUE(before.contains("Kept"));

    team->NameCombo()->lineEdit()->setText(QStringLiteral("Lost"));
    {
        // The limit holds only inside this block, so it meets the save alone and not the checks
        // that follow.
        testsupport::FileSizeLimit full(16);
        team->OnSave();
    }
    EXPECT_EQ(LastMessage(), QStringLiteral("Save parameter failed!"));
    ASSERT_TRUE(store.open(QIODevice::ReadOnly));
    // The comparison is byte for byte: a store cut short or half rewritten by the failed save
    // would show up here.
    EXPECT_EQ(store.readAll(), before) << "the store is left whole";
}

// A backup whose settings export is not ours holds nothing to restore.
TEST_F(TeamRoadTest, AGarbageSettingsExportIsNotASuccessfulRestore)
{
    MakeFrame();
    CParamTeamPanel* team = Team();
    ASSERT_NE(team, nullptr);
    const QString backup = TempRoot() + QStringLiteral("/backup");
    testsupport::Ui().QueueFolder(backup);
    team->OnBackup();
    ASSERT_EQ(LastMessage(), QStringLiteral("Parameter set backup successfully!"));
    // Only the settings export is overwritten and the rest of the backup stays as the panel wrote
    // it, so the failure must come from this file.
    QFile exported(backup + QStringLiteral("/Lumiqo.settings"));
    ASSERT_TRUE(exported.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QByteArray garbage;
    // A fixed pattern, the same on every run: i = 0 gives 12 and i = 1 gives 85. The remainder is
    // at most 250, so with the 1 added the bytes run from 1 to 251 and none is zero.
    for (int i = 0; i < 4096; ++i) garbage.append(static_cast<char>((i * 73 + 11) % 251 + 1));
    exported.write(garbage);
    exported.close();

    testsupport::Ui().QueueFolder(backup);
    team->OnRecover();
    EXPECT_EQ(LastMessage(), QStringLiteral("Parameter set failure recovery!"));
}

TEST_F(TeamRoadTest, TheBrowserOpensInTheDesktopFolderOfTheProgram)
{
    MakeFrame();
    CParamTeamPanel* team = Team();
    ASSERT_NE(team, nullptr);
    const QString desktop = HomeFolder() + QStringLiteral("/Desktop");
    // The program's folder is made only inside a desktop folder that already exists, so that one
    // has to be there before the browser opens.
    QDir().mkpath(desktop);
    testsupport::Ui().Clear();
    team->OnBackup(); // cancelled
    const auto calls = testsupport::Ui().CallsOf(QStringLiteral("GetExistingDirectory"));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, QStringLiteral("Select a directory"));
    // The recorded call keeps the browser's title in text and the folder it starts in as caption.
    EXPECT_EQ(calls[0].caption, desktop + QStringLiteral("/Lumiqo/"));
    EXPECT_TRUE(QFileInfo(desktop + QStringLiteral("/Lumiqo")).isDir()) << "made as the browser opens";
}

TEST_F(TeamRoadTest, BackgroundTurnsBlackAndBackToGreyLeavingFullScreen)
{
    MakeFrame();
    Panel()->OnPlay();
    ASSERT_TRUE(Playing());
    CParamTeamPanel* team = Team();
    ASSERT_NE(team, nullptr);
    CColorPanelDlg* bar = frame->ColorBar(0);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(BarColour(bar), QColor(189, 189, 189));

    // Checked first, because without a margin PreviewGround has no pixel to read and the colour
    // checks below would fail for the wrong reason.
    ASSERT_GE(Beside().x(), 0) << "the fitted picture leaves a margin in this frame";
    EXPECT_EQ(PreviewGround(), QColor(189, 189, 189));

    team->ToggleBackground();
    EXPECT_TRUE(team->IsBlackBackground());
    EXPECT_EQ(BarColour(bar), QColor(0, 0, 0));
    EXPECT_EQ(PreviewGround(), QColor(0, 0, 0)) << "around the live picture";
    team->ToggleBackground();
    EXPECT_FALSE(team->IsBlackBackground());
    EXPECT_EQ(BarColour(bar), QColor(189, 189, 189));
    EXPECT_EQ(PreviewGround(), QColor(189, 189, 189));

    // Black goes with full screen.
    team->ToggleBackground();
    // Entering full screen keeps the black background; only leaving it resets the colour, with no
    // further call to ToggleBackground.
    Preview()->ToggleFullScreen();
    ASSERT_TRUE(frame->IsFullScreen());
    EXPECT_TRUE(team->IsBlackBackground());
    Preview()->ToggleFullScreen();
    ASSERT_FALSE(frame->IsFullScreen());
    EXPECT_FALSE(team->IsBlackBackground());
    EXPECT_EQ(BarColour(bar), QColor(189, 189, 189));
    // Lets the preview settle in its normal size before it is grabbed.
    PumpEvents(50);
    EXPECT_EQ(PreviewGround(), QColor(189, 189, 189)) << "grey again after full screen";
}

} // namespace
