// The About box: the program's emblem, version and the maker's contacts. A click on
// the emblem or on the web-site line opens the maker's web page.
#pragma once

#include <QDialog>

class QLabel;

class CAboutBoxDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int IDC_LOGO = 1374;
    static constexpr int IDC_WEBSITE = 1437;

    explicit CAboutBoxDlg(QWidget* parent = nullptr);

    QLabel* Logo() const { return m_logo; }
    QLabel* WebSite() const { return m_webSite; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QLabel* m_logo;
    QLabel* m_webSite;
};
