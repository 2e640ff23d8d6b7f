// The small modal dialog that asks for a layer's name on New and Rename.
#pragma once

#include "skin/SkinDialog.h"

class QLineEdit;
class QPushButton;

class CLayerNameDlg : public CSkinDialog {
    Q_OBJECT
public:
    enum { IDD = 629, IDC_NAME = 1150 };

    explicit CLayerNameDlg(QWidget* parent = nullptr);
    ~CLayerNameDlg() override;

    void SetName(const QString& name);
    void GetName(QString& out) const;
    QLineEdit* NameEdit() const { return m_edit; }

protected:
    void OnOK() override;
    void showEvent(QShowEvent* event) override;

private:
    void OnInitDialog();

    QLineEdit* m_edit = nullptr;
    QPushButton* m_btnOk = nullptr;
    QString m_strName;
};
