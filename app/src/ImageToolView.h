// The tool-bar view: the narrow pane right of the image view that holds the image
// tool bar over its whole client area. It never scrolls and draws nothing itself.
#pragma once

#include <QWidget>

class CImageToolBar;
class CMainFrame;

class CImageToolView : public QWidget {
    Q_OBJECT
public:
    explicit CImageToolView(CMainFrame* frame, QWidget* parent = nullptr);
    ~CImageToolView() override;

    CImageToolBar* ToolBar() const { return m_toolBar; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CImageToolBar* m_toolBar;
};
