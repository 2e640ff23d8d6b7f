// Widget pieces every skinned panel and dialog builds with: the transparent label
// over the skin, and enabling a control that may be a skin slider.
#pragma once

class QLabel;
class QRect;
class QString;
class QWidget;

// A label with a control id at rect (pixels), transparent so the skin shows through.
QLabel* MakeSkinLabel(QWidget* parent, int id, const QString& text, const QRect& rect);

// Enables or disables control (nothing when null); a skin slider also draws its
// own enabled state.
void EnableSkinControl(QWidget* control, bool enable);
