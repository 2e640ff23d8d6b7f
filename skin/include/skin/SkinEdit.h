// Edit fields drawn over a stretched skin bitmap with their text transparent:
// CSkinEdit (single line), CSkinMultiEdit (the multi-line text box) and the integer
// field CNumberEdit with its filter, range and return to the last valid value.
// All send WM_SKINEDIT_CHANGE to the parent on every text change.
#pragma once

#include "skin/SkinCommon.h"

#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

// The two backgrounds of an edit and where they are stretched.
struct SkinEditBackground {
    QImage m_bmpEnabled;
    QImage m_bmpDisabled;

    // The disabled bitmap falls back to the enabled id; ids 0 load nothing.
    void SetBitmaps(UINT enabledId, UINT disabledId);
    // fieldFit: the duration fields' placement (x - 3, y - 2, w + 3, h + 3); otherwise
    // (x - 2, y - 4, w + 2, h), leaving the lowest 4 rows of the client uncovered.
    void Draw(QPainter& p, const QRect& client, bool enabled, bool fieldFit) const;
};

// What CSkinEdit and CNumberEdit share: background, repaints, the change
// notification and the focus hand-off after a click. Not a class of its own in use.
class CSkinLineEditBase : public QLineEdit {
    Q_OBJECT
public:
    explicit CSkinLineEditBase(QWidget* parent = nullptr);

    // Creates the control as a template would (rect in the parent's pixels).
    bool Create(DWORD style, const RECT& rect, QWidget* parent, int id);
    void SetBitmaps(UINT enabledId, UINT disabledId);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

    // Reflected EN_UPDATE and EN_CHANGE, in that order, for every text change.
    virtual void OnTextChanged();
    void SendChange();

    SkinEditBackground m_background;
    BOOL m_bPassFocus = FALSE;
    QPointer<QWidget> m_pFocusTarget;
    BOOL m_bFieldFit = FALSE;
};

class CSkinEdit : public CSkinLineEditBase {
    Q_OBJECT
public:
    explicit CSkinEdit(QWidget* parent = nullptr);
    // target nullptr: the parent of the parent.
    void SetPassFocusOnClick(BOOL pass, QWidget* target = nullptr);
};

// The multi-line skinned text box (Enter starts a new line).
class CSkinMultiEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit CSkinMultiEdit(QWidget* parent = nullptr);

    bool Create(DWORD style, const RECT& rect, QWidget* parent, int id);
    void SetBitmaps(UINT enabledId, UINT disabledId);
    void SetPassFocusOnClick(BOOL pass, QWidget* target = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    SkinEditBackground m_background;
    BOOL m_bPassFocus = FALSE;
    QPointer<QWidget> m_pFocusTarget;
};

// Integer field. On every change the text is filtered (leading junk dropped, junk
// alone becomes "0"), read as a decimal integer saturating at the int range, and
// either taken as the last valid value (WM_NUMBEREDIT_VALID to the parent) or
// replaced at once by the last valid value, or emptied when there is none.
class CNumberEdit : public CSkinLineEditBase {
    Q_OBJECT
public:
    explicit CNumberEdit(QWidget* parent = nullptr);

    void SetPassFocusOnClick(BOOL pass);
    // Also makes min the last valid value.
    void SetRange(int min, int max);
    void SetFieldFit(BOOL fit);
    int GetRangeMin() const { return m_nMin; }
    int GetRangeMax() const { return m_nMax; }
    bool HasLastValid() const { return m_bHasLastValid; }
    int GetLastValid() const { return m_nLastValid; }

    // atol with saturation: leading blanks, a sign and digits; the rest is ignored.
    static int ParseInteger(const QString& text);

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void OnTextChanged() override;

private:
    // Returns true when it rewrote the text.
    bool FilterText();
    void Rewrite(const QString& text, bool caretAtStart);

    int m_nMax = 100;
    int m_nMin = 0;
    int m_nLastValid = 0;
    bool m_bHasLastValid = true;
    int m_nRewriting = 0;
};
