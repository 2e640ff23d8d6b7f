#include "VantiroDoc.h"

#include "MainFrame.h"
#include "ManageView.h"

#include "app/PageHosts.h"
#include "app/ShellEngine.h"

#include "skin/SkinFrameControls.h"

#include "platform/StringTable.h"
#include "platform/UiServices.h"

#include <QDir>

void CVantiroDoc::OfferToSaveEdited()
{
    ShellEngine& engine = Engine();
    if (engine.IsSaved()) return;
    // Marked first, so the question comes once per edit: the opens that follow (a tab
    // switch opens the last picture or the measuring canvas again) ask nothing more.
    engine.SetSaved();
    if (ShowMessageBox(LumiqoString(61617), AppTitle(), MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return;
    const ShellLinks* links = m_frame ? &m_frame->Links() : nullptr;
    if (links && links->imageToolBar) {
        links->imageToolBar->OnSaveAs();
    } else {
        engine.CommitAdjustments();
        QString written;
        engine.SaveAsDialog(written);
    }
}

BOOL CVantiroDoc::OnOpenDocument(const QString& path, OpenSource source)
{
    ShellEngine& engine = Engine();
    CMainFrame* frame = m_frame;
    if (engine.GetNotifyOnOpen()) ++m_nOpenSerial;

    if (source == OpenSource::ThumbnailPick && engine.IsFluoCombineActive()) {
        // The combine panel takes picked pictures; on the Capture tab nothing happens.
        CManageView* pane = frame ? frame->GetManageView() : nullptr;
        if (pane && pane->TabCtrl()->GetCurSel() != TAB_CAPTURE) {
            const HWND combine = frame->Links().combinePanelWnd;
            PostMessage(combine, WM_COMBINE_SELECT_IMAGE, static_cast<WPARAM>(m_nFileIndex), 0);
            PostMessage(combine, WM_COMBINE_OPEN_IMAGE, 0, 0);
        }
        return FALSE;
    }

    if (source == OpenSource::ThumbnailPick && frame && frame->PrintDialogHwnd()) {
        // While the print layout dialog is open a picked picture joins its layout.
        PostMessage(frame->PrintDialogHwnd(), WM_PRINT_ADD_IMAGE, static_cast<WPARAM>(m_nFileIndex), 0);
        return FALSE;
    }

    OfferToSaveEdited();

    const BOOL opened = engine.OpenImage(path, TRUE);
    m_bQuietOpen = opened && !engine.GetNotifyOnOpen();
    if (opened && engine.GetNotifyOnOpen()) {
        if (frame) {
            frame->m_strOpenedPath = path;
            PostMessage(frame->Links().combinePanelWnd, WM_COMBINE_SELECT_IMAGE, static_cast<WPARAM>(StripIndexOf(path)), 0);
        }
    }
    ResetViewAfterOpen();
    // A named file that does not open is said so, with the reason; the view and the
    // panels have been cleared together above. The program's own quiet opens (the
    // measuring canvas behind live video, a folder's first picture) say nothing.
    if (!opened && !path.isEmpty() && engine.GetNotifyOnOpen() && source != OpenSource::FolderFirstPicture)
        AfxMessageBox(QStringLiteral("Cannot open %1\n%2").arg(QDir::toNativeSeparators(path), engine.GetLastOpenError()),
                      MB_OK | MB_ICONERROR);
    return opened;
}

int CVantiroDoc::StripIndexOf(const QString& path) const
{
    QStringList strip;
    if (m_frame)
        if (IThumbnailListRole* list = m_frame->Links().thumbnailList) list->GetFileList(strip);
    const QString wanted = QDir::cleanPath(path);
    for (qsizetype i = 0; i < strip.size(); ++i)
        if (QDir::cleanPath(strip.at(i)) == wanted) return static_cast<int>(i);
    return m_nFileIndex;
}

void CVantiroDoc::RememberOpened(const QString& path)
{
    if (m_frame && !path.isEmpty()) m_frame->m_strOpenedPath = path;
}

void CVantiroDoc::ResetViewAfterOpen()
{
    Engine().ZoomActualSize();
    if (!m_frame) {
        m_nViewMode = VIEW_MODE_PAN;
        return;
    }
    const ShellLinks& links = m_frame->Links();
    if (links.imageView) links.imageView->UpdateScrollSizes();
    m_nViewMode = VIEW_MODE_PAN;
    if (links.measurePalette) links.measurePalette->ResetMeasureState();
    if (QWidget* view = m_frame->ImageView()) view->update();
    // The tools' panels follow the picture now shown (or its absence).
    if (links.imageInfoPanel) links.imageInfoPanel->RefreshInfo();
    if (IImagePageHost* image = m_frame->ImagePageHost()) {
        if (image->Panels().adjust) image->Panels().adjust->ResetSliders();
        if (image->Panels().stamp) image->Panels().stamp->ResetStamp();
        image->RefreshLayerList();
    }
}
