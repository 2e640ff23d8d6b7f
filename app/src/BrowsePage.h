// The Browse page: the second page of the control pane. Two sections that never
// fold, the current picture's information and the folder chooser, above the maker's
// logo and Check Update (the page mechanics are the Capture page's).
#pragma once

#include "ControlPage.h"

#include "app/PageHosts.h"

class CBrowsePage : public CControlPage, public IBrowsePageHost {
    Q_OBJECT
public:
    enum { IDD = 133 };

    explicit CBrowsePage(QWidget* parent);
    ~CBrowsePage() override;

    // --- IBrowsePageHost ----------------------------------------------------------
    QWidget* PageWindow() override { return this; }
    void AttachSectionPanel(int section, QWidget* panel) override;

private:
    void OnInitDialog();
};
