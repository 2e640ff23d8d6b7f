// Widget pieces every skinned panel and dialog builds with: the transparent label
// over the skin, sizing a control to its text, and enabling a control that may be a
// skin slider.
#pragma once

class QFont;
class QLabel;
class QRect;
class QString;
class QWidget;

// A label with a control id at rect (pixels), transparent so the skin shows through.
// It is at least as large as its text needs (FitSkinLabel).
QLabel* MakeSkinLabel(QWidget* parent, int id, const QString& text, const QRect& rect);

// Width of the widest line of text in font; carriage returns are not drawn.
int TextLineWidth(const QFont& font, const QString& text);

// Grows a text label so its whole text shows in its own font: the template's size in
// dialog units is the least size, never a clip. It grows away from its alignment
// edge (both ways when centred), stays inside its parent where the parent has room,
// and never shrinks. Labels that show a picture are left alone.
void FitSkinLabel(QLabel* label);

// Gives a control grown to `needed` (pixels, at least its own size) its place: the
// growth goes right for left alignment, left for right alignment, both ways when
// centred, then the control is moved back inside its parent where that has room.
void GrowControl(QWidget* control, int neededWidth, int neededHeight, bool alignRight, bool centred);

// Enables or disables control (nothing when null); a skin slider also draws its
// own enabled state.
void EnableSkinControl(QWidget* control, bool enable);
