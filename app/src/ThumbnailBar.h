// The thumbnail strip along the bottom of the image area: the thumbnail list of the
// current folder with the mouse handling that opens a picture, plays a video or
// deletes pictures, the "Current Picture:" status line, the thumbnail progress bar
// and the buttons that expand the strip over the right-hand area and collapse it.
// CImageListView is the bottom pane of the frame that hosts it.
#pragma once

#include "ThumbnailListCtrl.h"

#include "app/ShellRoles.h"

#include "skin/PanelDialog.h"
#include "skin/SkinButton.h"

#include <QLabel>
#include <QProgressBar>

#include <atomic>
#include <thread>

class CMainFrame;
class CSkinMenu;
class CVantiroDoc;

class CThumbnailBar : public CPanelDialog, public IThumbnailBarRole {
    Q_OBJECT
public:
    enum {
        IDD = 163,
        IDC_EXPAND = 1110,
        IDC_COLLAPSE = 1111,
        IDC_STATUS = 1112,
        IDC_PAGE_PREV = 1553,
        IDC_PAGE_NEXT = 1554,
        IDC_PROGRESS = 1555,
        ID_DELETE = 32771
    };
    static constexpr int kStatusHeight = 15;

    // frame: where the document, the control pane and the other windows are found
    // (null in tests of the strip alone).
    CThumbnailBar(CMainFrame* frame, QWidget* parent, int decoders = CThumbnailWorkers::DefaultDecoderCount());
    ~CThumbnailBar() override;

    // --- IThumbnailBarRole ------------------------------------------------------
    BOOL OpenPath(const QString& folder) override;
    BOOL OpenPathAtStart(const QString& folder) override;
    void RefreshList() override;
    void UpdateCurrentPicture(BOOL force) override;
    bool IsStripExpanded() const override { return m_list->IsStripExpanded(); }
    int GetPageItemIndex() const override { return m_nCurrentIndex; }

    CThumbnailListCtrl* List() const { return m_list; }
    CSkinButton* ExpandButton() const { return m_btnExpand; }
    CSkinButton* CollapseButton() const { return m_btnCollapse; }
    QLabel* StatusLine() const { return m_status; }
    QProgressBar* Progress() const { return m_progress; }
    CSkinMenu* Menu() const { return m_menu; }
    QString StatusText() const { return m_status->text(); }
    // The folder's first picture of the start is being decoded.
    bool IsStartPicturePending() const { return !m_strStartPicture.isEmpty(); }
    // Tests hold the decode of the start's first picture, to see the program run
    // without it.
    static void HoldStartPictureDecode(bool hold);

    // Handlers (callable from tests).
    void OnSize();
    void OnExpand();
    void OnCollapse();
    LRESULT OnThumbProgress(WPARAM done, LPARAM total);
    void OnClick(int item);
    void OnDoubleClick(int item);
    void OnRightClick(int item, const QPoint& globalPos);
    void OnHotTrack(int item);
    void OnDelete();
    void OnMouseMove();
    void OnMouseLeave();
    void OnCustomDraw(QPainter* painter, int item, const QRect& iconRect);
    // A picture opened from outside the strip (named on the command line): the strip
    // lists its folder and frames it, and the status line names it; a folder's first
    // picture still to come is not opened over it.
    void FollowPicture(const QString& path);

    LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void OnInitDialog(int decoders);
    // The control pane's current tab; -1 without a control pane.
    int CurrentTab() const;
    CVantiroDoc* Document() const;
    const ShellLinks* Links() const;
    // The first still picture of the list opened (or none), after a folder change
    // or a delete of the current picture. TRUE when one was opened.
    BOOL OpenFirstPicture();
    BOOL OpenFolder(const QString& folder, bool atStart);
    void ContinueOpenPath();
    // The start's first picture: decoded on a thread of its own and opened when the
    // decode is posted back, unless the user opened something meanwhile.
    void OpenFirstPictureLater(const QString& path);
    void OnStartPictureDecoded(bool decoded);
    void JoinStartDecoder();
    void OnMissingFile();
    void StartVideo(const QString& path);
    // Capture tab: the picture in the comparison pane, or on Yes in the image view
    // with the program switched to still-image work. A file that no longer exists
    // (exists false) is not opened, but the choice is offered all the same.
    void ShowOnCaptureTab(int index, const QString& path, bool exists);
    void SwitchToImageWork();
    void PostListChanged();
    void SetStatus(const QString& text);
    // The picture the picture tabs show: the engine's, or behind the live view's
    // measuring canvas the one last opened.
    QString CurrentPicturePath() const;

    CMainFrame* m_frame;
    CThumbnailListCtrl* m_list = nullptr;
    CSkinButton* m_btnExpand = nullptr;
    CSkinButton* m_btnCollapse = nullptr;
    CSkinButton* m_btnPagePrev = nullptr;
    CSkinButton* m_btnPageNext = nullptr;
    QLabel* m_status = nullptr;
    QProgressBar* m_progress = nullptr;
    CSkinMenu* m_menu = nullptr;
    BOOL m_bLeaveTracking = FALSE;
    int m_nCurrentIndex = 0;
    // Set while a click opens its picture: the selection the click made stands.
    bool m_bClickOpening = false;
    // OpenPath's listing had not arrived in time: the first picture opens when it does.
    bool m_bOpenPending = false;
    // The folder being opened is the start's: its first picture opens without the
    // GUI thread decoding it. GUI thread.
    bool m_bStartOpen = false;
    QString m_strStartPicture;   // being decoded; GUI thread
    int m_nStartOpenSerial = -1; // the document's open serial when that decode began; GUI thread
    std::thread m_startDecoder;  // started and joined on the GUI thread
    std::atomic<bool> m_bClosing{false};
    // FollowPicture's listing had not arrived in time: the picture is framed when it does.
    bool m_bFollowPending = false;
};

// The bottom pane of the frame's right-hand splitter: hosts the strip, which fills it.
class CImageListView : public QWidget {
    Q_OBJECT
public:
    CImageListView(CMainFrame* frame, QWidget* parent);
    CThumbnailBar* Bar() const { return m_bar; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CThumbnailBar* m_bar;
};
