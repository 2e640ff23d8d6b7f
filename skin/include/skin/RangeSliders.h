// Bitmap range sliders created in code over a placeholder control: a bar with a low
// and a high thumb (CDualThumbSlider) and optionally a middle thumb (CTriThumbSlider).
// While a thumb is dragged the values go into the parent's window text and a
// notification is posted to the parent, which reads the values with the getters.
#pragma once

#include "skin/SkinCommon.h"

#include <QImage>
#include <QWidget>
#include <array>

// A bitmap static: shows its bitmap at its own size; clicks pass to the parent.
class CBitmapStatic : public QWidget {
    Q_OBJECT
public:
    explicit CBitmapStatic(QWidget* parent = nullptr);
    void SetBitmap(const QImage& bitmap);
    const QImage& Bitmap() const { return m_bitmap; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_bitmap;
};

class CRangeSliderBase : public QWidget {
    Q_OBJECT
public:
    enum { GRAB_NONE = 0, GRAB_LOW = 1, GRAB_HIGH = 2, GRAB_MIDDLE = 3 };

    // Values are kept as given: with the minimum 0 every caller passes, the stored
    // value is the value the getters return.
    void SetRange(int min, int max);
    void SetLowHigh(int low, int high);
    int GetLow() const { return m_low; }
    int GetHigh() const { return m_high; }
    int Grabbed() const { return m_grabbed; }
    QWidget* Bar() { return &m_bar; }
    QWidget* LowThumb() { return &m_lowThumb; }
    QWidget* HighThumb() { return &m_highThumb; }
    // Places the control so that its bar covers the parent's columns
    // [left, left + barWidth), with room for the thumbs at both ends.
    void AlignBarWith(int left, int barWidth);

protected:
    CRangeSliderBase(int initialMiddle, UINT notifyMessage, std::array<int, 4> childIds, QWidget* parent);
    // Creates the window and its bitmap children; FALSE when a bitmap id is 0.
    BOOL CreateBase(QWidget* parent, const RECT& rect, UINT id, UINT barBitmap, UINT lowBitmap, UINT highBitmap,
                    UINT middleBitmap, bool withMiddle);
    void SetMiddleBase(int middle);
    void PlaceThumb(CBitmapStatic& thumb, int value);
    // The bar keeps its bitmap's width where the control allows it, and narrows so
    // that both thumbs stay inside the control at every value.
    int BarWidthFor(int controlWidth) const;
    void FitBar();
    void resizeEvent(QResizeEvent* event) override;

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    CBitmapStatic m_bar;
    CBitmapStatic m_lowThumb;
    CBitmapStatic m_highThumb;
    CBitmapStatic m_middleThumb;
    bool m_hasMiddle = false;
    BYTE m_grabbed = GRAB_NONE;
    int m_rangeMin = 0;
    int m_rangeMax = 5;
    int m_low = 0;
    int m_high = 5;
    int m_middle = 2;
    QImage m_background;
    QImage m_barBitmap;
    UINT m_notifyMessage;
};

class CDualThumbSlider : public CRangeSliderBase {
    Q_OBJECT
public:
    explicit CDualThumbSlider(QWidget* parent = nullptr);
    BOOL Create(QWidget* parent, const RECT& rect, UINT id, UINT barBitmap, UINT lowBitmap, UINT highBitmap);
    BOOL Create(QWidget* parent, int left, int top, int right, int bottom, UINT id, UINT barBitmap, UINT lowBitmap,
                UINT highBitmap)
    {
        return Create(parent, RECT{left, top, right, bottom}, id, barBitmap, lowBitmap, highBitmap);
    }
};

class CTriThumbSlider : public CRangeSliderBase {
    Q_OBJECT
public:
    explicit CTriThumbSlider(QWidget* parent = nullptr);
    BOOL Create(QWidget* parent, const RECT& rect, UINT id, UINT barBitmap, UINT lowBitmap, UINT highBitmap,
                UINT middleBitmap);
    BOOL Create(QWidget* parent, int left, int top, int right, int bottom, UINT id, UINT barBitmap, UINT lowBitmap,
                UINT highBitmap, UINT middleBitmap)
    {
        return Create(parent, RECT{left, top, right, bottom}, id, barBitmap, lowBitmap, highBitmap, middleBitmap);
    }
    void SetMiddle(int middle) { SetMiddleBase(middle); }
    int GetMiddle() const { return m_middle; }
    QWidget* MiddleThumb() { return &m_middleThumb; }
};
