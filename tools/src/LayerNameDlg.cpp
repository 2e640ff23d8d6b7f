/*
 * Asks for one layer name: the caller puts a proposal in with SetName, runs the dialog and reads
 * the answer with GetName. The text is held twice, in the edit and in m_strName, and only OK
 * copies the edit into the string, so after a cancel GetName still returns the proposal.
 */
#include "LayerNameDlg.h"

#include "skin/SkinCommon.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

CLayerNameDlg::CLayerNameDlg(QWidget* parent) : CSkinDialog(parent, QStringLiteral("MS Shell Dlg"), 8)
{
    setObjectName(QStringLiteral("layerNameDlg"));
    setWindowTitle(QStringLiteral("Layer"));
    OnInitDialog();
}

CLayerNameDlg::~CLayerNameDlg()
{
    DestroyWindowHandle();
}

void CLayerNameDlg::OnInitDialog()
{
    SetTemplateSize(185, 54);
    SetBackgroundFile(QStringLiteral("panel_small_bg.bmp"));
    auto* group = new QGroupBox(QStringLiteral("Layer name"), this);
    group->setGeometry(MapDialogRect(7, 7, 171, 37));
    m_edit = new QLineEdit(this);
    SetDlgCtrlID(m_edit, IDC_NAME);
    m_edit->setGeometry(MapDialogRect(25, 21, 75, 12));
    m_btnOk = new QPushButton(QStringLiteral("OK"), this);
    SetDlgCtrlID(m_btnOk, IDOK);
    m_btnOk->setGeometry(MapDialogRect(112, 21, 49, 12));
    m_btnOk->setDefault(true);
    connect(m_btnOk, &QPushButton::clicked, this, [this] { OnOK(); });
}

void CLayerNameDlg::SetName(const QString& name)
{
    m_strName = name;
    m_edit->setText(name);
}

void CLayerNameDlg::GetName(QString& out) const
{
    out = m_strName;
}

void CLayerNameDlg::OnOK()
{
    m_strName = m_edit->text();
    CSkinDialog::OnOK();
}

void CLayerNameDlg::showEvent(QShowEvent* event)
{
    CSkinDialog::showEvent(event);
    // Each showing focuses and selects the text, so typing replaces the proposed name at once.
    m_edit->setFocus();
    m_edit->selectAll();
}
