#include "ImageFolderPanel.h"

#include "app/ShellFrame.h"

#include "Oscura.h"

#include "skin/SkinButton.h"
#include "skin/SkinEdit.h"

#include "platform/StringTable.h"
#include "platform/UiServices.h"

namespace {

constexpr UINT IDS_SELECT_DIRECTORY = 61581;

} // namespace

CImageFolderPanel::CImageFolderPanel(IShellFrame* frame, QWidget* parent)
    : CPanelDialog(parent, QStringLiteral("Arial"), 8), m_frame(frame)
{
    setObjectName(QStringLiteral("imageFolderPanel"));
    SetTemplateSize(132, 37);
    OnInitDialog();
}

CImageFolderPanel::~CImageFolderPanel()
{
    DestroyWindowHandle();
}

void CImageFolderPanel::OnInitDialog()
{
    SetBackgroundFile(QStringLiteral("panel_small_bg.bmp"));
    m_editFolder = new CSkinEdit(this);
    m_editFolder->Create(WS_VISIBLE | WS_TABSTOP, RECT::fromQRect(MapDialogRect(11, 4, 109, 12)), this, IDC_FOLDER);
    m_editFolder->SetBitmaps(297, 296);
    m_editFolder->SetPassFocusOnClick(TRUE, nullptr);
    m_btnBrowse = new CSkinButton(this);
    m_btnBrowse->Create(QStringLiteral("Browse..."), BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP,
                        RECT::fromQRect(MapDialogRect(41, 21, 46, 12)), this, IDC_BROWSE);
    m_btnBrowse->SetBitmaps(194, 196, 195, 197, 0, 0, SKIN_DRAW_ACTUAL_SIZE, 0, 4);
    connect(m_btnBrowse, &QAbstractButton::clicked, this, [this] { OnBrowse(); });

    CameraMgrParameter mgr;
    OscuraGetMgrParameter(&mgr);
    m_strFolder = mgr.capture.path;
    m_editFolder->setText(m_strFolder);
}

QString CImageFolderPanel::GetFolderText() const
{
    return m_editFolder->text();
}

void CImageFolderPanel::SetFolderText(const QString& folder)
{
    m_editFolder->setText(folder);
    m_strFolder = folder;
}

void CImageFolderPanel::OnBrowse()
{
    // The browser starts at the folder shown.
    m_strFolder = m_editFolder->text();
    QString path = Ui().GetExistingDirectory(LumiqoString(IDS_SELECT_DIRECTORY), m_strFolder);
    if (path.isEmpty()) return;
    // The root keeps its one separator; any other folder gets a trailing one. No
    // length limit: a path is a QString here.
    if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
    SetFolderText(path);
    if (m_frame && m_frame->Links().thumbnailBar) m_frame->Links().thumbnailBar->OpenPath(path);
}
