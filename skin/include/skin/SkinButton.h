// Push button, check box and radio button drawn entirely from skin bitmaps, and the
// auto-repeat button built on it.
#pragma once

#include "skin/SkinCommon.h"

#include "platform/WinTimer.h"
#include "platform/WindowRegistry.h"

#include <QAbstractButton>
#include <QImage>
#include <QRegion>

constexpr short SKIN_DRAW_ACTUAL_SIZE = 0;
constexpr short SKIN_DRAW_STRETCH = 1;
constexpr short SKIN_DRAW_TILE = 2;

// The button keeps its own check state and radio group (it is never Qt-checkable);
// the parent learns of a click through the clicked() signal, which comes after the
// new check state is in place and the rest of a radio group has been cleared.
// It answers BM_SETCHECK, BM_GETCHECK and WM_SKINBUTTON_RADIO_CLEAR through its handle.
class CSkinButton : public QAbstractButton, public MessageReceiver {
    Q_OBJECT
public:
    enum { KIND_PUSH = 0, KIND_CHECKBOX = 2, KIND_RADIO = 4 };

    explicit CSkinButton(QWidget* parent = nullptr);
    ~CSkinButton() override;

    // Creates the control as a dialog template would: the kind comes from the style
    // (BS_AUTOCHECKBOX, BS_AUTORADIOBUTTON, else push), WS_GROUP starts a radio group,
    // WS_VISIBLE shows it, WS_DISABLED disables it. rect is in the parent's pixels.
    bool Create(const QString& text, DWORD style, const RECT& rect, QWidget* parent, int id);
    // Takes the kind from a template style (what subclassing does).
    void PreSubclassWindow(DWORD style);

    void SetBitmaps(UINT normal, UINT pressed, UINT hover, UINT disabled, UINT focus, UINT mask, short drawMode,
                    short edge, short textMargin);
    COLORREF SetTextColor(COLORREF colour);
    void SetTooltipText(const QString& text);
    void SetAlignRight(BOOL right);

    // BM_SETCHECK / BM_GETCHECK without the message.
    void SetCheck(int check);
    int GetCheck() const;
    int GetKind() const { return m_nKind; }
    bool IsHover() const { return m_bHover; }
    bool IsCaptured() const { return m_bCaptured; }
    QRegion WindowRegion() const { return m_hRegion; }

    LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    QSize sizeHint() const override;
    // Where the text is drawn: the button inset by the text margin + 2 at each side
    // (before the 1-pixel shift of the pressed look).
    QRect TextRect() const;
    // Grows the button so its whole text fits its text rectangle in its font, the
    // pressed shift included: the template's size is the least size, never a clip.
    // Create, SetBitmaps, setText and a font change do it.
    void FitToText();
    // QAbstractButton::setText, then FitToText: a text set later (a caption from the
    // string table, Start / Stop) never clips either.
    void setText(const QString& text);

    static int GetBitmapWidth(const QImage& bitmap) { return bitmap.width(); }
    static int GetBitmapHeight(const QImage& bitmap) { return bitmap.height(); }
    static QRegion CreateRegionFromMask(const QImage& mask, COLORREF outside);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

    // The toggle of a check box or the check of a radio button that a click or the
    // space key makes.
    void ToggleByUser();
    void DrawBitmap(QPainter& p, const QImage& bitmap, const QRect& rect, short drawMode);
    void TileBitmap(QPainter& p, const QImage& bitmap, const QRect& rect);
    // The art over the whole of rect: corners kept, edges and middle stretched.
    void DrawFaceOver(QPainter& p, const QImage& bitmap, const QRect& rect);
    void ClearRadioGroup();

    BOOL m_bAlignRight = FALSE;
    bool m_bChecked = false;
    int m_nKind = KIND_PUSH;
    bool m_bHover = false;
    bool m_bCaptured = false;
    QImage m_bmpNormal;
    QImage m_bmpPressed;
    QImage m_bmpDisabled;
    QImage m_bmpMask;
    QImage m_bmpHover;
    QImage m_bmpFocus;
    short m_nTextMargin = 0;
    COLORREF m_crText;
    QRegion m_hRegion;
    int m_bEdge = 0;
    short m_nDrawMode = SKIN_DRAW_STRETCH;

private:
    // The mask's inside at the size last drawn, so stretching it is done once per size.
    QSize m_maskClipSize;
    QRegion m_maskClip;
};

// Repeats WM_LBUTTONDOWN (wParam = its id, lParam 0) to its parent every 50 ms while
// held. Stops on release, and also when it loses the focus, is hidden or disabled.
class CRepeatButton : public CSkinButton, public TimerHost {
    Q_OBJECT
public:
    static constexpr UINT_PTR kRepeatTimer = 10;
    static constexpr UINT kRepeatMs = 50;

    explicit CRepeatButton(QWidget* parent = nullptr);
    ~CRepeatButton() override;

    void OnTimer(UINT_PTR id) override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
};
