// Drop-down list painted from four whole-control bitmaps chosen by the state of the
// drop button (the right-hand 20 pixels), with the selected text drawn over it. The
// user's choice of an item is posted to the parent as WM_SKINCOMBO_SELCHANGE; a
// selection set by code posts nothing. The library fills it through its handle.
#pragma once

#include "skin/SkinCommon.h"

#include "platform/WindowInterfaces.h"
#include "platform/WindowRegistry.h"

#include <QComboBox>
#include <QImage>
#include <cstdint>

class CSkinComboBox : public QComboBox, public MessageReceiver, public IComboTarget {
    Q_OBJECT
public:
    static constexpr int kDropButtonWidth = 20;

    explicit CSkinComboBox(QWidget* parent = nullptr);
    ~CSkinComboBox() override;

    // Creates the control as a template would; CBS_DROPDOWN (2) makes it editable,
    // CBS_DROPDOWNLIST (3) a plain list.
    bool Create(DWORD style, const RECT& rect, QWidget* parent, int id);

    void SetBitmaps(UINT normal, UINT pressed, UINT hover, UINT disabled);
    void SetShowText(BOOL show);
    void SetCenterText(BOOL center);
    void SetMaxTextChars(int count);
    int GetMaxTextChars() const { return m_nMaxChars; }
    BOOL GetShowText() const { return m_bShowText; }
    int GetState() const { return m_nState; }

    // IComboTarget (GUI thread): none of these notify the parent.
    void ResetContent() override;
    int AddString(const QString& text) override;
    int SetCurSel(int index) override;
    int GetCurSel() const override;
    int GetCount() const override;
    // The first entry after startAfter (-1: from the top) that begins with prefix,
    // case-insensitive, wrapping round to startAfter itself; CB_ERR when none.
    int FindString(int startAfter, const QString& prefix) const;

    void hidePopup() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void SetState(std::uint8_t state);
    void OnUserSelChange();
    QRect DropButtonRect() const;

    QImage m_bmpNormal;
    QImage m_bmpPressed;
    QImage m_bmpDisabled;
    QImage m_bmpHover;
    std::uint8_t m_nState = 0;
    BOOL m_bShowText = TRUE;
    BOOL m_bCenterText = FALSE;
    int m_nMaxChars = 18;
};
