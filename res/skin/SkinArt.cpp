/*
 * Paints the skin's pictures in code, one QImage for each inventory entry. PaintSkinArt finds the
 * entry's family in the Painters table, turns its state text into a State and calls the table's
 * function with the pixel size; that function picks a drawing routine with its colours, glyph or
 * variant. Routines that begin with NewImage paint on an opaque ground, so rounded corners blend
 * into the surface the control sits on. The palette constants below are shared by all of them.
 * Failure travels as a null image, which PaintSkinArt passes to its caller.
 */
#include "SkinArt.h"

#include "SkinIcons.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <functional>
#include <map>

namespace {

// ---- Palette -------------------------------------------------------------------
// Panels: the section face and a slightly lighter page; ink is a deep slate.
const QColor kFace = skinpalette::kSectionFace;
// The page background's top, the selected tab and the logo's ground all take this colour, so a
// change here moves the three together.
const QColor kPage(214, 219, 228);
const QColor kInk(34, 44, 62);
const QColor kInkDisabled(150, 158, 173);
const QColor kAccent(52, 108, 178);
const QColor kAccentDeep(36, 82, 146);
const QColor kAccentTint(212, 226, 246);
const QColor kPlay(40, 140, 92);
const QColor kStop(190, 66, 56);
const QColor kRecord(204, 52, 44);
// Frame chrome (caption bar, tool bars): dark slate with light glyphs.
const QColor kChrome(52, 60, 74);
const QColor kChromeEdge(33, 39, 50);
const QColor kChromeHighlight(72, 82, 100);
const QColor kChromeHover(78, 90, 110);
const QColor kChromeGlyph(224, 230, 239);
const QColor kChromeGlyphDim(112, 122, 138);
const QColor kCloseHover(196, 64, 56);
// Check boxes and radio buttons.
const QColor kMarkEdge(112, 128, 158);
const QColor kMarkDisabledEdge(170, 178, 194);
const QColor kMarkDisabledFill(221, 225, 233);
const QColor kClosePressed(156, 44, 40);

// Other stands for any state text StateOf does not know. The switches send it to their default
// branch, so it mostly looks like Normal, but tests that name Normal leave it out: PushButton, for
// example, gives it no sheen.
enum class State { Normal, Hover, Pressed, Disabled, Other };

// The comparison is case-sensitive, so "Hover" would come out as Other. "enabled" is a second word
// for Normal.
State StateOf(const SkinEntry& e)
{
    if (e.state == QLatin1String("normal") || e.state == QLatin1String("enabled")) return State::Normal;
    if (e.state == QLatin1String("hover")) return State::Hover;
    if (e.state == QLatin1String("pressed")) return State::Pressed;
    if (e.state == QLatin1String("disabled")) return State::Disabled;
    return State::Other;
}

// Colours of one raised control in one state: a vertical gradient from top to bottom, the outline,
// and the ink for the glyph drawn on it.
struct Face {
    QColor top;
    QColor bottom;
    QColor border;
    QColor ink;
};

// The push-button faces of panels and dialogs: hover lifts and takes the accent
// edge, pressed (and checked) sinks into the accent tint, disabled goes flat grey.
Face ButtonFace(State s)
{
    switch (s) {
    case State::Hover: return {QColor(255, 255, 255), QColor(224, 235, 251), kAccent, kInk};
    case State::Pressed: return {QColor(186, 204, 232), QColor(207, 221, 242), kAccentDeep, kInk};
    case State::Disabled: return {QColor(223, 227, 235), QColor(223, 227, 235), QColor(174, 182, 198), kInkDisabled};
    default: return {QColor(252, 253, 255), QColor(232, 237, 246), QColor(128, 143, 172), kInk};
    }
}

// The accented counterpart of ButtonFace: even at rest it has a blue tint and the accent edge.
// Disabled borrows the plain button's grey, so the two kinds look alike once they cannot be
// pressed.
Face PrimaryFace(State s)
{
    switch (s) {
    case State::Hover: return {QColor(240, 246, 255), QColor(206, 224, 250), kAccentDeep, kInk};
    case State::Pressed: return {QColor(170, 195, 232), QColor(194, 214, 242), kAccentDeep, kInk};
    case State::Disabled: return ButtonFace(State::Disabled);
    default: return {QColor(230, 240, 253), QColor(204, 222, 247), kAccent, kInk};
    }
}

// Red-tinted faces that ActionButton takes in place of ButtonFace when its recording argument is
// set. The ink stays the same throughout; only the ground and the edge change.
Face RecordingFace(State s)
{
    switch (s) {
    case State::Hover: return {QColor(255, 248, 247), QColor(251, 226, 223), kRecord, kInk};
    case State::Pressed: return {QColor(238, 196, 192), QColor(246, 214, 210), QColor(160, 40, 34), kInk};
    default: return {QColor(255, 241, 239), QColor(249, 221, 217), QColor(196, 72, 60), kInk};
    }
}

// Light tiles of the measurement palette and the icon buttons on panels.
Face TileFace(State s)
{
    // Pressed is the one state that also turns the ink blue, so the glyph's main strokes change
    // colour along with the tile.
    switch (s) {
    case State::Hover: return {QColor(255, 255, 255), QColor(236, 243, 253), kAccent, kInk};
    case State::Pressed: return {QColor(196, 214, 240), QColor(214, 228, 247), kAccentDeep, kAccentDeep};
    case State::Disabled: return {QColor(214, 220, 232), QColor(214, 220, 232), QColor(178, 186, 202), kInkDisabled};
    default: return {QColor(243, 246, 251), QColor(229, 234, 243), QColor(156, 168, 192), kInk};
    }
}

QImage NewImage(QSize size, const QColor& ground)
{
    // A new QImage holds uninitialised pixels, so the fill is needed even where the caller paints
    // over everything. The premultiplied format is the one QPainter blends into most directly;
    // GenerateSkin converts it before writing the file.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(ground);
    return image;
}

// Draws a rounded plate inside r. It leaves antialiasing on and its own pen and brush set, so
// callers must choose theirs before drawing on.
void FillFace(QPainter& p, const QRectF& r, qreal radius, const Face& f, qreal borderWidth = 1.0)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, f.top);
    g.setColorAt(1, f.bottom);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(f.border, borderWidth));
    p.setBrush(g);
    // A stroke lies half on each side of its path, so the path moves in by half the border. With r
    // from 0 to 40 and a border of 1 it runs from 0.5 to 39.5 and the stroke covers 0 to 40
    // exactly; without the inset the outer half would be cut off at the image's edge.
    const qreal inset = borderWidth / 2;
    p.drawRoundedRect(r.adjusted(inset, inset, -inset, -inset), radius, radius);
}

// Inner top highlight that makes a raised face read as raised.
void Sheen(QPainter& p, const QRectF& r, qreal radius, int alpha)
{
    p.setPen(QPen(QColor(255, 255, 255, alpha), 1));
    p.setBrush(Qt::NoBrush);
    // An offset of 1.5 is the middle of the second pixel row, just under a one-pixel border. Both
    // ends stop a radius short, to stay off the rounded corners.
    p.drawLine(QPointF(r.left() + radius, r.top() + 1.5), QPointF(r.right() - radius, r.top() + 1.5));
}

QImage PushButton(QSize size, const Face& f, State s)
{
    QImage img = NewImage(size, kFace);
    QPainter p(&img);
    const QRectF r(0, 0, size.width(), size.height());
    FillFace(p, r, 3, f);
    if (s == State::Normal || s == State::Hover) Sheen(p, r, 3, 200);
    if (s == State::Pressed) { // sunken: shade under the top edge
        p.setPen(QPen(QColor(0, 0, 0, 28), 1));
        p.drawLine(QPointF(3, 1.5), QPointF(size.width() - 3, 1.5));
    }
    // Painting ends before the image is handed back, because the painter points at img and must
    // not still be active on it when it is moved out. The other routines here end theirs for the
    // same reason.
    p.end();
    return img;
}

// Bundles the colours and stroke width DrawGlyph needs. For ground, callers give a colour close to
// the one under the glyph; on a gradient that is usually the middle of it.
GlyphInk InkFor(const QColor& ink, const QColor& accent, const QColor& ground, qreal stroke = 2.0)
{
    GlyphInk g;
    g.ink = ink;
    g.accent = accent;
    g.ground = ground;
    g.stroke = stroke;
    return g;
}

// Blends linearly from a at t = 0 to b at t = 1 and always returns an opaque colour, whatever
// alpha came in. t must stay within 0 to 1, since nothing here clamps the result: 200 and 240 at
// 0.25 give 210.
QColor Mix(const QColor& a, const QColor& b, qreal t)
{
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t);
}

// Icon button on a light panel (measurement palette, AE lock, slots).
QImage Tile(QSize size, State s, const QString& glyph, qreal glyphShare = 0.74, const QString& pressedGlyph = QString())
{
    QImage img = NewImage(size, kFace);
    QPainter p(&img);
    const QRectF r(0, 0, size.width(), size.height());
    const Face f = TileFace(s);
    FillFace(p, r, 3, f, s == State::Pressed ? 1.5 : 1.0);
    if (s == State::Normal || s == State::Hover) Sheen(p, r, 3, 180);
    // The glyph gets a centred square cut from the shorter side. On a 32 by 28 tile the default
    // share gives 28 * 0.74 = 20.72, so the box starts at x 5.64 and y 3.64.
    const qreal side = std::min(size.width(), size.height()) * glyphShare;
    const QRectF box(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
    const QColor accent = s == State::Disabled ? kInkDisabled : (s == State::Pressed ? kAccentDeep : kAccent);
    const QColor ground = Mix(f.top, f.bottom, 0.5);
    // The second glyph replaces the first only while pressed and only if one was given, as for the
    // closed lock. When DrawGlyph reports failure the whole picture becomes null, so a missing
    // glyph is counted as missing art instead of being written out as a bare tile.
    if (!DrawGlyph(p, s == State::Pressed && !pressedGlyph.isEmpty() ? pressedGlyph : glyph, box,
                   InkFor(f.ink, accent, ground, 1.9)))
        return QImage();
    p.end();
    return img;
}

// Glyph button on the dark frame chrome (tool bars, caption bar).
QImage ChromeButton(QSize size, State s, const QString& glyph, qreal glyphShare, bool closeButton = false)
{
    QImage img = NewImage(size, kChrome);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF r = QRectF(0, 0, size.width(), size.height()).adjusted(1, 1, -1, -1);
    QColor glyphColour = kChromeGlyph;
    // Only hover and pressed draw a plate. At rest and when disabled the glyph lies straight on
    // the bar's colour, so the button has no visible outline until the mouse reaches it.
    if (s == State::Hover) {
        p.setPen(Qt::NoPen);
        p.setBrush(closeButton ? kCloseHover : kChromeHover);
        p.drawRoundedRect(r, 3, 3);
        glyphColour = Qt::white;
    } else if (s == State::Pressed) {
        p.setPen(closeButton ? Qt::NoPen : QPen(QColor(120, 164, 222), 1));
        p.setBrush(closeButton ? kClosePressed : kAccent);
        // The further half pixel makes room for the one-pixel outline, which the hover plate
        // lacks. The close button has no outline here but keeps the same inset.
        p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        glyphColour = Qt::white;
    } else if (s == State::Disabled) {
        glyphColour = kChromeGlyphDim;
    }
    const qreal side = std::min(size.width(), size.height()) * glyphShare;
    const QRectF box(size.width() / 2.0 - side / 2, size.height() / 2.0 - side / 2, side, side);
    const QColor accent = s == State::Disabled ? kChromeGlyphDim : QColor(126, 182, 240);
    const QColor ground = s == State::Pressed ? kAccent : (s == State::Hover ? kChromeHover : kChrome);
    if (!DrawGlyph(p, glyph, box, InkFor(glyphColour, accent, ground, 1.9))) return QImage();
    p.end();
    return img;
}

// ---- Panel controls ------------------------------------------------------------

QImage CheckBox(QSize size, State s)
{
    QImage img = NewImage(size, kFace);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF r = QRectF(0, 0, size.width(), size.height()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Pressed stands for the checked box and is the only state with a tick. Hover has no look of
    // its own: it shares the last branch with Normal and Other.
    if (s == State::Pressed) {
        p.setPen(QPen(kAccentDeep, 1));
        p.setBrush(kAccent);
        p.drawRoundedRect(r, 2.5, 2.5);
        DrawGlyph(p, QStringLiteral("tick"), r.adjusted(1, 1, -1, -1), InkFor(Qt::white, Qt::white, kAccent, 2.1));
    } else if (s == State::Disabled) {
        p.setPen(QPen(kMarkDisabledEdge, 1));
        p.setBrush(kMarkDisabledFill);
        p.drawRoundedRect(r, 2.5, 2.5);
    } else {
        p.setPen(QPen(kMarkEdge, 1));
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, QColor(240, 243, 248));
        g.setColorAt(1, Qt::white);
        p.setBrush(g);
        p.drawRoundedRect(r, 2.5, 2.5);
    }
    p.end();
    return img;
}

QImage RadioButton(QSize size, State s)
{
    QImage img = NewImage(size, kFace);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF r = QRectF(0, 0, size.width(), size.height()).adjusted(1, 1, -1, -1);
    const QPointF c = r.center();
    // The radius comes from the width alone, so the picture should be square; one wider than tall
    // would have its circle cut off above and below. At 13 pixels the circle's radius is 5.5 and
    // the dot's 5.5 * 0.52 = 2.86.
    const qreal radius = r.width() / 2;
    const bool disabled = s == State::Disabled;
    p.setPen(QPen(disabled ? kMarkDisabledEdge : (s == State::Pressed ? kAccentDeep : kMarkEdge), 1));
    p.setBrush(disabled ? kMarkDisabledFill : QColor(Qt::white));
    p.drawEllipse(c, radius, radius);
    if (s == State::Pressed) {
        p.setPen(Qt::NoPen);
        p.setBrush(kAccent);
        p.drawEllipse(c, radius * 0.52, radius * 0.52);
    }
    p.end();
    return img;
}

QImage FoldArrow(QSize size, bool down)
{
    QImage img = NewImage(size, kFace);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(52, 66, 94));
    // Corners are fractions of the size, so the arrow scales with the picture. On 10 by 10 the
    // downward one runs from (1.2, 2) and (8.8, 2) to its tip at (5, 8.5); the other points right.
    const qreal w = size.width(), h = size.height();
    QPainterPath t;
    if (down) {
        t.moveTo(w * 0.12, h * 0.2);
        t.lineTo(w * 0.88, h * 0.2);
        t.lineTo(w * 0.5, h * 0.85);
    } else {
        t.moveTo(w * 0.3, h * 0.06);
        t.lineTo(w * 0.78, h * 0.5);
        t.lineTo(w * 0.3, h * 0.94);
    }
    t.closeSubpath();
    p.drawPath(t);
    p.end();
    return img;
}

// Up and down buttons of duration entries: drawn stretched with the control's own edge.
QImage SpinButton(QSize size, State s, bool up)
{
    QImage img = NewImage(size, kFace);
    QPainter p(&img);
    const Face f = ButtonFace(s);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, f.top);
    g.setColorAt(1, f.bottom);
    // Square and without a border, unlike PushButton: the fill must reach the image's edges, since
    // the control supplies the outline.
    p.fillRect(img.rect(), g);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(s == State::Disabled ? kInkDisabled : (s == State::Hover || s == State::Pressed ? kAccentDeep : kInk));
    // Half the arrow's width and height in pixels, fixed whatever the button's size. On 16 by 10
    // the centre is (8, 5) and the arrow spans x 4.5 to 11.5 and y 3 to 7; a picture under 7 by 4
    // would clip it.
    const qreal cx = size.width() / 2.0, cy = size.height() / 2.0, hw = 3.5, hh = 2.0;
    QPainterPath t;
    if (up) {
        t.moveTo(cx - hw, cy + hh);
        t.lineTo(cx + hw, cy + hh);
        t.lineTo(cx, cy - hh);
    } else {
        t.moveTo(cx - hw, cy - hh);
        t.lineTo(cx + hw, cy - hh);
        t.lineTo(cx, cy + hh);
    }
    t.closeSubpath();
    p.drawPath(t);
    p.end();
    return img;
}

QImage SpinTick(QSize size)
{
    // PushButton has ended its painter by now, which is what lets a second one open on the same
    // image: an image takes one active painter at a time. ComboBox and ActionButton build on a
    // finished picture in the same way.
    QImage img = PushButton(size, ButtonFace(State::Normal), State::Normal);
    QPainter p(&img);
    const qreal side = std::min(size.width(), size.height()) * 0.7;
    DrawGlyph(p, QStringLiteral("tick"), QRectF((size.width() - side) / 2, (size.height() - side) / 2, side, side),
              InkFor(kAccent, kAccent, Qt::white, 2.0));
    p.end();
    return img;
}

// Edit backgrounds: square corners so they sit on any ground (panels, caption bar).
QImage EditField(QSize size, bool enabled)
{
    QImage img = NewImage(size, enabled ? QColor(252, 253, 255) : QColor(228, 232, 239));
    QPainter p(&img);
    const int w = size.width(), h = size.height();
    if (enabled) {
        p.setPen(QColor(226, 231, 240));
        // A pale line inside the top and left edges gives the enabled field some depth. It sits at
        // 1 because the frame drawn next takes row and column 0.
        p.drawLine(1, 1, w - 2, 1);
        p.drawLine(1, 1, 1, h - 2);
    }
    p.setPen(enabled ? QColor(138, 151, 177) : QColor(182, 189, 203));
    // With a one-pixel pen, drawRect covers one pixel more than the width and height it is given,
    // so w - 1 and h - 1 put the far edges on the last column and row. The frames further down
    // rely on this too.
    p.drawRect(0, 0, w - 1, h - 1);
    p.end();
    return img;
}

// The whole closed combo box; its drop button is the right-hand 20 pixels.
QImage ComboBox(QSize size, State s)
{
    const bool disabled = s == State::Disabled;
    QImage img = EditField(size, !disabled);
    QPainter p(&img);
    const int w = size.width(), h = size.height();
    // The button's left column. At a width of 120 it is 100, and the fill below covers columns 100
    // to 118, leaving 119 to the field's frame; the dividing line is then drawn over column 100. A
    // picture must be wider than 20 pixels for any of the field to remain.
    const int bx = w - 20;
    QColor buttonTop(242, 245, 250), buttonBottom(226, 232, 242);
    QColor glyph = kInk;
    if (s == State::Hover) {
        buttonTop = QColor(236, 244, 255);
        buttonBottom = kAccentTint;
        glyph = kAccentDeep;
    } else if (s == State::Pressed) {
        buttonTop = QColor(180, 200, 232);
        buttonBottom = QColor(198, 214, 240);
        glyph = kAccentDeep;
    } else if (disabled) {
        buttonTop = buttonBottom = QColor(220, 224, 232);
        glyph = kInkDisabled;
    }
    QLinearGradient g(0, 1, 0, h - 1);
    g.setColorAt(0, buttonTop);
    g.setColorAt(1, buttonBottom);
    p.fillRect(QRect(bx, 1, w - bx - 1, h - 2), g);
    p.setPen(disabled ? QColor(182, 189, 203) : (s == State::Normal ? QColor(176, 188, 210) : kAccent));
    p.drawLine(bx, 1, bx, h - 2);
    // Draws over the grey frame EditField left, so that the whole box lights up and not only its
    // button.
    if (s == State::Hover || s == State::Pressed) {
        p.setPen(kAccent);
        p.drawRect(0, 0, w - 1, h - 1);
    }
    // The glyph is limited by the button's width or the height, whichever is less: 16 pixels at a
    // height of 22, but 12.8 at a height of 16.
    const qreal side = std::min(20, h) * 0.8;
    DrawGlyph(p, QStringLiteral("chevron-down"), QRectF(bx + (w - bx - side) / 2.0, (h - side) / 2.0, side, side),
              InkFor(glyph, glyph, buttonBottom, 2.0));
    p.end();
    return img;
}

// ---- Sliders -------------------------------------------------------------------

QImage Channel(QSize size, const QColor& fill, const QColor& shade)
{
    QImage img = NewImage(size, kFace);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    // The groove is 4 pixels thick whatever the height and lies in the middle: at a height of 20
    // it fills rows 8 to 11. One pixel stays free at either end, and the darker line along its top
    // row makes it look cut in.
    const qreal th = 4;
    const QRectF track(1, (size.height() - th) / 2.0, size.width() - 2, th);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(track, 2, 2);
    p.setPen(QPen(shade, 1));
    p.drawLine(QPointF(track.left() + 2, track.top() + 0.5), QPointF(track.right() - 2, track.top() + 0.5));
    p.end();
    return img;
}

// The thumb's ground is the panel face, which is also its key colour (taken from
// pixel (0,0)), so it looks right drawn with or without transparency.
QImage Thumb(QSize size)
{
    QImage img = NewImage(size, kFace);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF body = QRectF(0, 0, size.width(), size.height()).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient g(body.topLeft(), body.topRight());
    g.setColorAt(0, Qt::white);
    g.setColorAt(1, QColor(222, 231, 245));
    p.setPen(QPen(kAccentDeep, 1));
    p.setBrush(g);
    p.drawRoundedRect(body, 2.6, 2.6);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(kAccent);
    // Two grip lines around the middle. At a height of 20 they take rows 8 and 11, with two rows
    // between them and eight above and below. Antialiasing is off here to keep each line exactly
    // one pixel thick.
    const int mid = size.height() / 2;
    p.drawLine(2, mid - 2, size.width() - 3, mid - 2);
    p.drawLine(2, mid + 1, size.width() - 3, mid + 1);
    // Ends the painter first, because the corner pixels below are written straight into the image.
    // They need resetting since the antialiased outline may tint them, and a tinted pixel (0,0)
    // would give a key colour that no longer matches the panel.
    p.end();
    // Corners stay exactly the key colour.
    for (const QPoint c : {QPoint(0, 0), QPoint(size.width() - 1, 0), QPoint(0, size.height() - 1),
                           QPoint(size.width() - 1, size.height() - 1)})
        img.setPixelColor(c, kFace);
    return img;
}

QImage LevelsBar(QSize size)
{
    QImage img = NewImage(size, kFace);
    QPainter p(&img);
    // The ramp starts and stops at the inside of the frame, so black and white lie next to the
    // frame and not hidden under it.
    QLinearGradient g(1, 0, size.width() - 1, 0);
    g.setColorAt(0, Qt::black);
    g.setColorAt(1, Qt::white);
    p.fillRect(img.rect().adjusted(1, 1, -1, -1), g);
    p.setPen(QColor(96, 106, 126));
    p.drawRect(0, 0, size.width() - 1, size.height() - 1);
    p.end();
    return img;
}

// Range-slider thumbs point up at the bar: dark for the low end, white for the
// high end, grey for the mid-tone.
QImage RangeThumb(QSize size, const QColor& fill)
{
    QImage img = NewImage(size, kFace);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    const qreal w = size.width(), h = size.height();
    // The tip is at the top centre, and the half-pixel insets keep the outline inside the picture
    // at the tip and along the base.
    const QPainterPath t = PathThrough({{w / 2.0, 0.5}, {w - 0.5, h - 0.5}, {0.5, h - 0.5}}, true);
    p.setPen(QPen(QColor(52, 60, 76), 1));
    p.setBrush(fill);
    p.drawPath(t);
    p.end();
    return img;
}

// Visible-spectrum colour of a wavelength (nm), for the dye colour scale.
QColor SpectrumColor(qreal nm)
{
    // Each band holds one channel at full strength while another rises or falls in a straight
    // line, so neighbouring bands meet without a jump. At 470 nm this gives r = 0, g = 30 / 50 =
    // 0.6 and b = 1.
    qreal r = 0, g = 0, b = 0;
    if (nm < 440) { r = (440 - nm) / 60; b = 1; }
    else if (nm < 490) { g = (nm - 440) / 50; b = 1; }
    else if (nm < 510) { g = 1; b = (510 - nm) / 20; }
    else if (nm < 580) { r = (nm - 510) / 70; g = 1; }
    else if (nm < 645) { r = 1; g = (645 - nm) / 65; }
    else { r = 1; }
    qreal fade = 1;
    // Dims both ends of the spectrum: the factor is 1 at 420 and 680 and has dropped to 0.675 at
    // 400 and 700. Much further out, below about 358 or above about 742, it turns negative, and
    // std::pow of a negative number with exponent 0.8 is not a number. HueScale stays within 400
    // to 700.
    if (nm < 420) fade = 0.35 + 0.65 * (nm - 380) / 40;
    else if (nm > 680) fade = 0.35 + 0.65 * (720 - nm) / 40;
    // Lifts black to 0.12 and holds full strength at 0.90, so the scale looks less harsh than pure
    // colours. The 0.6 from 470 nm becomes 0.12 + 0.78 * 0.66, about 0.64.
    auto soften = [&](qreal v) { return std::clamp(0.12 + 0.78 * std::pow(v * fade, 0.8), 0.0, 1.0); };
    return QColor::fromRgbF(soften(r), soften(g), soften(b));
}

QImage HueScale(QSize size)
{
    QImage img = NewImage(size, kFace);
    QPainter p(&img);
    const int w = size.width();
    for (int x = 1; x < w - 1; ++x) {
        // Spreads 400 to 700 nm over the columns inside the frame. At a width of 303, x = 1 is 400
        // and x = 301 is 700. The std::max guards the division at a width of 3, where a single
        // column is left and w - 3 is zero.
        p.setPen(SpectrumColor(400 + 300.0 * (x - 1) / std::max(1, w - 3)));
        p.drawLine(x, 1, x, size.height() - 2);
    }
    p.setPen(QColor(96, 106, 126));
    p.drawRect(0, 0, w - 1, size.height() - 1);
    p.end();
    return img;
}

QImage Separator(QSize size)
{
    QImage img = NewImage(size, kFace);
    QPainter p(&img);
    // The dark line lies just above the middle with the light one under it, which reads as an
    // engraved groove. A height of 2 uses rows 0 and 1; at a height of 1 the dark line falls
    // outside and only the light one shows.
    const int y = size.height() / 2 - 1;
    p.setPen(QColor(158, 170, 196));
    p.drawLine(0, y, size.width() - 1, y);
    p.setPen(QColor(228, 234, 246));
    p.drawLine(0, y + 1, size.width() - 1, y + 1);
    p.end();
    return img;
}

// ---- Tabs, caption bar ---------------------------------------------------------

QImage TabStrip(QSize size, int selected)
{
    QImage img = NewImage(size, skinpalette::kTabErase);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    // The strip is shared by three tabs and kept fractional: 200 pixels give 66.67 each, so no
    // leftover gathers at the right end. The selected index must be 0, 1 or 2.
    const qreal tw = size.width() / 3.0, h = size.height();
    const QColor line(150, 160, 180);
    // The order matters from here on: first the tabs behind, then the line along the bottom, then
    // the selected tab. Painted last, it covers its part of that line and so looks open towards
    // the page below.
    for (int i = 0; i < 3; ++i) {
        if (i == selected) continue;
        const QRectF r(i * tw + 1, 3, tw - 2, h - 3);
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, QColor(196, 203, 216));
        g.setColorAt(1, QColor(182, 190, 205));
        p.setPen(QPen(line, 1));
        p.setBrush(g);
        QPainterPath tab;
        // Reaches 2 pixels below the image, so the bottom corners' rounding is cut off and only
        // the top looks round. The selected tab does the same with its extra height of 3.
        tab.addRoundedRect(r.adjusted(0.5, 0.5, -0.5, 2), 3, 3);
        p.drawPath(tab);
    }
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(line);
    p.drawLine(0, size.height() - 1, size.width() - 1, size.height() - 1);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF r(selected * tw, 0, tw, h + 3);
    p.setPen(QPen(line, 1));
    p.setBrush(kPage);
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, 0), 3.5, 3.5);
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    // The accent bar marks the selected tab, set in 2 pixels from each side to clear the rounded
    // corners.
    p.drawRoundedRect(QRectF(r.left() + 2, 1, r.width() - 4, 3), 1.5, 1.5);
    p.end();
    return img;
}

QImage CaptionPill(QSize size, State s)
{
    QImage img = NewImage(size, kChrome);
    QPainter p(&img);
    const QRectF r = QRectF(0, 0, size.width(), size.height()).adjusted(0.5, 1.5, -0.5, -1.5);
    Face f;
    switch (s) {
    case State::Hover: f = {QColor(255, 255, 255), QColor(234, 241, 252), QColor(126, 176, 236), kInk}; break;
    case State::Pressed: f = {QColor(188, 207, 236), kAccentTint, kAccent, kInk}; break;
    default: f = {QColor(232, 237, 245), QColor(212, 219, 231), QColor(92, 104, 124), kInk}; break;
    }
    // A radius of half the height turns both ends into half circles. The rectangle is set in by
    // 1.5 pixels above and below, so the caption colour shows as a thin margin.
    FillFace(p, r, r.height() / 2, f);
    p.end();
    return img;
}

// The program's emblem: an objective's ring with a bright specimen at its centre.
void Emblem(QPainter& p, const QRectF& box, const QColor& ring, const QColor& core)
{
    const qreal s = std::min(box.width(), box.height());
    const QPointF c = box.center();
    // Saved and restored because pen, brush and antialiasing all change below; the caller gets its
    // painter back as it was.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(ring, s * 0.1));
    p.setBrush(Qt::NoBrush);
    // All measures are shares of the box's shorter side. The ring's middle is at 0.38 and its
    // stroke is 0.1 wide, so it ends at 0.43, inside the half side of 0.5.
    p.drawEllipse(c, s * 0.38, s * 0.38);
    // The gradient's centre is moved up and left of the disc's centre, and the small white spot
    // drawn last sits on the same side, so the core looks like a ball lit from the upper left.
    QRadialGradient g(c - QPointF(s * 0.06, s * 0.06), s * 0.24);
    g.setColorAt(0, core.lighter(150));
    g.setColorAt(1, core);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(c, s * 0.19, s * 0.19);
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawEllipse(c - QPointF(s * 0.07, s * 0.07), s * 0.05, s * 0.05);
    p.restore();
}

QImage CaptionEmblem(QSize size)
{
    QImage img = NewImage(size, kChrome);
    QPainter p(&img);
    // Leaves a pixel free on each side of the shorter dimension.
    const qreal side = std::min(size.width(), size.height()) - 2;
    Emblem(p, QRectF((size.width() - side) / 2.0, (size.height() - side) / 2.0, side, side), kChromeGlyph,
           QColor(92, 160, 232));
    p.end();
    return img;
}

// ---- Action buttons (capture, play, record) -------------------------------------

QImage ActionButton(QSize size, State s, const QString& glyph, const QColor& glyphAccent, bool recording)
{
    const Face f = recording ? RecordingFace(s) : ButtonFace(s);
    QImage img = PushButton(size, f, s);
    QPainter p(&img);
    // The glyph's size follows the height alone: a button 33 high gets a 24-pixel glyph starting
    // 4.5 from the top. It always begins 6 pixels from the left, leaving the rest of the face
    // empty, so the button must be higher than 9 pixels and wider than the glyph plus that margin.
    const qreal side = size.height() - 9;
    const QRectF box(6, (size.height() - side) / 2.0, side, side);
    const QColor accent = s == State::Disabled ? kInkDisabled : glyphAccent;
    if (!DrawGlyph(p, glyph, box, InkFor(f.ink, accent, Mix(f.top, f.bottom, 0.5), 1.9))) return QImage();
    p.end();
    return img;
}

// ---- Fluorescence slots ---------------------------------------------------------

QImage SlotClose(QSize size, State s)
{
    QImage img = NewImage(size, kFace);
    QPainter p(&img);
    // Pressed needs its own colours: a solid accent plate with a white cross, where a tile would
    // only take a light tint. The cross is drawn with a heavier stroke than other glyphs, 2.6
    // against about 2.
    const Face f = s == State::Pressed ? Face{kAccent, kAccentDeep, kAccentDeep, Qt::white} : TileFace(s);
    FillFace(p, QRectF(0, 0, size.width(), size.height()), 2, f);
    DrawGlyph(p, QStringLiteral("close"), QRectF(0, 0, size.width(), size.height()).adjusted(1, 1, -1, -1),
              InkFor(f.ink, f.ink, f.top, 2.6));
    p.end();
    return img;
}

// ---- Thumbnail strip -----------------------------------------------------------

QImage ThumbStripButton(QSize size, State s, const QString& glyph)
{
    const QColor ground = skinpalette::kThumbnailGround;
    QImage img = NewImage(size, ground);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF r = QRectF(0, 0, size.width(), size.height()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor glyphColour(246, 246, 246);
    if (s == State::Hover) {
        p.setPen(QPen(QColor(200, 200, 200), 1));
        p.setBrush(QColor(172, 172, 172));
        p.drawRoundedRect(r, 3, 3);
        glyphColour = Qt::white;
    } else if (s == State::Pressed) {
        p.setPen(QPen(kAccentDeep, 1));
        p.setBrush(kAccent);
        p.drawRoundedRect(r, 3, 3);
        glyphColour = Qt::white;
    } else if (s == State::Disabled) {
        glyphColour = QColor(184, 184, 184);
    } else {
        p.setPen(QPen(QColor(128, 128, 128), 1));
        p.setBrush(QColor(158, 158, 158));
        p.drawRoundedRect(r, 3, 3);
    }
    const qreal side = std::min(size.width(), size.height()) * 0.9;
    DrawGlyph(p, glyph, QRectF((size.width() - side) / 2.0, (size.height() - side) / 2.0, side, side),
              InkFor(glyphColour, glyphColour, ground, 2.2));
    p.end();
    return img;
}

QImage PageArrow(QSize size, bool next)
{
    QImage img = NewImage(size, skinpalette::kThumbnailGround);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(242, 242, 242));
    // Horizontal reach is derived from the height as well, so the arrow keeps its proportions on a
    // wide button. At a height of 20, hw is 8.4: the tip lies 6.7 to one side of the centre and
    // the back edge 5.9 to the other.
    const qreal cx = size.width() / 2.0, cy = size.height() / 2.0, hw = size.height() * 0.42;
    QPainterPath t;
    if (next) {
        t.moveTo(cx - hw * 0.7, cy - hw);
        t.lineTo(cx + hw * 0.8, cy);
        t.lineTo(cx - hw * 0.7, cy + hw);
    } else {
        t.moveTo(cx + hw * 0.7, cy - hw);
        t.lineTo(cx - hw * 0.8, cy);
        t.lineTo(cx + hw * 0.7, cy + hw);
    }
    t.closeSubpath();
    p.drawPath(t);
    p.end();
    return img;
}

// ---- Lock controls of the main control panel ------------------------------------

QImage LockToggle(QSize size, State s)
{
    QImage img = NewImage(size, kFace);
    QPainter p(&img);
    // There is no plate here, so state shows only in the glyph: closed and blue while pressed,
    // open otherwise, grey when disabled.
    const QColor ink = s == State::Disabled ? kInkDisabled : (s == State::Pressed ? kAccentDeep : kInk);
    DrawGlyph(p, s == State::Pressed ? QStringLiteral("lock-closed") : QStringLiteral("lock-open"),
              QRectF(0, 0, size.width(), size.height()), InkFor(ink, ink, kFace, 2.0));
    p.end();
    return img;
}

// Brackets that join the two resolution combos while the lock is on.
QImage LockMark(QSize size, bool upper)
{
    QImage img = NewImage(size, kFace);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(kAccent, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // The upper mark runs from the left end along the middle and then down to the bottom edge; the
    // lower one comes in at the top edge and turns left. Both upright parts reach the image's edge
    // at the same x, so two marks of equal width placed one above the other line up.
    const qreal x0 = 1.5, x1 = size.width() - 2.5, ym = size.height() / 2.0;
    QPainterPath b;
    if (upper) {
        b.moveTo(x0, ym);
        b.lineTo(x1, ym);
        b.lineTo(x1, size.height());
    } else {
        b.moveTo(x1, 0);
        b.lineTo(x1, ym);
        b.lineTo(x0, ym);
    }
    p.drawPath(b);
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawEllipse(QPointF(x0 + 0.5, ym), 1.6, 1.6);
    p.end();
    return img;
}

// ---- Emblems -------------------------------------------------------------------

QImage MakerLogo(QSize size)
{
    QImage img = NewImage(size, kPage);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    // The square is sized by the shorter side and anchored at the top left, not centred, so a
    // picture that is not square shows the page colour on the right or below.
    const qreal s = std::min(size.width(), size.height());
    const QRectF r(0.5, 0.5, s - 1, s - 1);
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, QColor(70, 92, 126));
    g.setColorAt(1, QColor(38, 52, 76));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(r, s * 0.2, s * 0.2);
    // A "K" of three prisms.
    p.setBrush(QColor(240, 244, 250));
    p.drawRoundedRect(QRectF(s * 0.27, s * 0.22, s * 0.13, s * 0.56), s * 0.03, s * 0.03);
    // This arm and the lower one share the edge from 0.44 to 0.56 at half height, which makes them
    // meet without a gap. Moving those points in one path means moving them in the other.
    const QPainterPath upper =
        PathThrough({{s * 0.44, s * 0.5}, {s * 0.64, s * 0.22}, {s * 0.78, s * 0.22}, {s * 0.56, s * 0.5}}, true);
    p.drawPath(upper);
    p.setBrush(QColor(110, 172, 236));
    const QPainterPath lower =
        PathThrough({{s * 0.44, s * 0.5}, {s * 0.56, s * 0.5}, {s * 0.78, s * 0.78}, {s * 0.64, s * 0.78}}, true);
    p.drawPath(lower);
    p.end();
    return img;
}

QImage AboutPicture(QSize size)
{
    QImage img = NewImage(size, Qt::white);
    QPainter p(&img);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, QColor(242, 246, 252));
    g.setColorAt(1, QColor(208, 218, 236));
    p.fillRect(img.rect(), g);
    const qreal side = std::min(size.width(), size.height()) * 0.82;
    // The ring is dark here because the ground is light; the caption bar's emblem has it the other
    // way round.
    Emblem(p, QRectF((size.width() - side) / 2.0, (size.height() - side) / 2.0, side, side), QColor(52, 66, 92),
           kAccent);
    p.end();
    return img;
}

QImage UpdaterIcon(QSize size)
{
    // Starts out transparent and not from NewImage, so the area outside the rounded square stays
    // clear. SkinArtHasAlpha must therefore name this art; otherwise GenerateSkin would convert it
    // to RGB888 and lose the transparency.
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    const qreal s = std::min(size.width(), size.height());
    QLinearGradient g(0, 0, 0, s);
    g.setColorAt(0, QColor(72, 128, 198));
    g.setColorAt(1, QColor(36, 80, 142));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(1, 1, s - 2, s - 2), s * 0.22, s * 0.22);
    // A circular arrow round the emblem's bright core.
    GlyphInk ink = InkFor(Qt::white, Qt::white, QColor(54, 104, 170), 2.4);
    DrawGlyph(p, QStringLiteral("rotate-right"), QRectF(s * 0.08, s * 0.06, s * 0.84, s * 0.84), ink);
    p.setBrush(QColor(255, 214, 120));
    p.drawEllipse(QPointF(s / 2.0, s * 0.54), s * 0.12, s * 0.12);
    p.end();
    return img;
}

// The program's icon for the desktop: the caption bar's emblem, large, on the
// frame's dark slate in a rounded square.
QImage ProgramIconArt(int side)
{
    QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    const qreal s = side;
    QLinearGradient g(0, 0, 0, s);
    g.setColorAt(0, kChrome.lighter(125));
    g.setColorAt(1, kChrome);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    // Each measure is a share of the side, so the icon has the same proportions from 16 to 256
    // pixels. The margin of 0.04 is 0.64 of a pixel at 16 and about 10 at 256.
    p.drawRoundedRect(QRectF(s * 0.04, s * 0.04, s * 0.92, s * 0.92), s * 0.2, s * 0.2);
    Emblem(p, QRectF(s * 0.12, s * 0.12, s * 0.76, s * 0.76), kChromeGlyph, QColor(92, 160, 232));
    p.end();
    return img;
}

// ---- Thumbnail placeholders ----------------------------------------------------

QImage VideoPlaceholder(QSize size)
{
    QImage img = NewImage(size, skinpalette::kThumbnailGround);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    const qreal w = size.width(), h = size.height();
    const QRectF film(w * 0.12, h * 0.16, w * 0.76, h * 0.68);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(58, 64, 76));
    p.drawRoundedRect(film, w * 0.03, w * 0.03);
    // sprocket holes
    p.setBrush(QColor(149, 149, 149));
    const int holes = 8;
    for (int i = 0; i < holes; ++i) {
        // Places each hole in the middle of its eighth of the film; the last term is half a hole's
        // width. At a picture width of 200 the film starts at 24 and is 152 wide, so the first
        // hole begins at 24 + 9.5 - 4 = 29.5.
        const qreal x = film.left() + film.width() * (i + 0.5) / holes - w * 0.02;
        p.drawRoundedRect(QRectF(x, film.top() + h * 0.035, w * 0.04, h * 0.05), 2, 2);
        p.drawRoundedRect(QRectF(x, film.bottom() - h * 0.085, w * 0.04, h * 0.05), 2, 2);
    }
    const QRectF frame(film.left() + w * 0.05, film.top() + h * 0.13, film.width() - w * 0.1, film.height() - h * 0.26);
    p.setBrush(QColor(96, 104, 120));
    p.drawRect(frame);
    // a play mark struck through: the video cannot be read
    const QPointF c = frame.center();
    const qreal r = frame.height() * 0.3;
    // The triangle reaches 0.6 r to the left and r to the right of the centre, which offsets its
    // heavier left side and makes it look centred.
    const QPainterPath play =
        PathThrough({{c.x() - r * 0.6, c.y() - r}, {c.x() + r, c.y()}, {c.x() - r * 0.6, c.y() + r}}, true);
    p.setBrush(QColor(214, 220, 230));
    p.drawPath(play);
    p.setPen(QPen(QColor(232, 120, 104), w * 0.025, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(c.x() - r * 1.3, c.y() + r * 1.2), QPointF(c.x() + r * 1.3, c.y() - r * 1.2));
    p.end();
    return img;
}

QImage RawPlaceholder(QSize size)
{
    QImage img = NewImage(size, QColor(226, 229, 235));
    QPainter p(&img);
    p.setPen(QColor(170, 176, 188));
    p.drawRect(0, 0, size.width() - 1, size.height() - 1);
    // A sensor's colour mosaic: the raw data before demosaicing.
    const QColor red(214, 120, 110), green(118, 178, 124), blue(112, 142, 206);
    const int cols = 6, rows = 4;
    // The largest whole-pixel square that fits six by four after a margin. At 160 by 120 that is
    // the smaller of 140 / 6 = 23 and 104 / 4 = 26, so 23, and the grid is 138 by 92 starting at
    // (11, 14). Tiles are drawn 2 pixels smaller than a cell, so the picture must be at least 38
    // by 28 for any to show.
    const int cell = std::min((size.width() - 20) / cols, (size.height() - 16) / rows);
    const int x0 = (size.width() - cell * cols) / 2, y0 = (size.height() - cell * rows) / 2;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            // Even rows alternate red and green and odd rows green and blue, so every two-by-two
            // block has two greens, as in a Bayer pattern.
            const QColor colour = (r % 2 == 0) ? (c % 2 == 0 ? red : green) : (c % 2 == 0 ? green : blue);
            p.fillRect(QRect(x0 + c * cell + 1, y0 + r * cell + 1, cell - 2, cell - 2), colour);
        }
    }
    p.setPen(QColor(120, 128, 142));
    p.drawRect(x0, y0, cell * cols - 1, cell * rows - 1);
    p.end();
    return img;
}

QImage MissingPlaceholder(QSize size)
{
    QImage img = NewImage(size, QColor(226, 229, 235));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    const qreal w = size.width(), h = size.height();
    QPen dash(QColor(140, 148, 164), 1.5);
    // Dash lengths count in pen widths: at 1.5 pixels, 3 and 2 give dashes of 4.5 and gaps of 3.
    dash.setDashPattern({3, 2});
    p.setPen(dash);
    p.setBrush(QColor(238, 240, 244));
    const QRectF sheet(w * 0.3, h * 0.1, w * 0.4, h * 0.8);
    p.drawRoundedRect(sheet, 3, 3);
    // question mark
    const QPointF c(sheet.center().x(), sheet.top() + sheet.height() * 0.4);
    const qreal r = sheet.width() * 0.2;
    QPainterPath q;
    q.arcMoveTo(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 160);
    // Qt measures angles anticlockwise from three o'clock, so a negative sweep runs clockwise:
    // from 160, at the left, over the top to -70, just right of the bottom. The line that follows
    // leads from there to the centre and down, forming the stem.
    q.arcTo(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 160, -230);
    q.lineTo(c.x(), c.y() + r * 1.5);
    p.setPen(QPen(QColor(96, 106, 124), 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(q);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(96, 106, 124));
    p.drawEllipse(QPointF(c.x(), c.y() + r * 2.35), 2.0, 2.0);
    p.setPen(QColor(170, 176, 188));
    p.setBrush(Qt::NoBrush);
    p.setRenderHint(QPainter::Antialiasing, false);
    // The frame comes last, without antialiasing, so that it is an even one-pixel line.
    p.drawRect(0, 0, size.width() - 1, size.height() - 1);
    p.end();
    return img;
}

// ---- Backgrounds ---------------------------------------------------------------

// Flat section face; the lowest rows darken, so the 2-pixel strip each section
// shows under its face reads as its bottom edge whatever the stretch.
QImage PanelSmallBackground(QSize size)
{
    QImage img = NewImage(size, kFace);
    const QColor edge(146, 160, 190);
    const int h = size.height();
    // Only the lowest quarter darkens. At a height of 40 it begins at row 30 with t = 0 and ends
    // at row 39 with t = 1.
    const int start = h * 3 / 4;
    for (int y = start; y < h; ++y) {
        const qreal t = qreal(y - start) / std::max(1, h - 1 - start);
        // The cube keeps most of the change in the last rows: at row 35 of 40, t is 0.56 but the
        // blend only 0.17. At heights of 4 or less the one row treated has t = 0, so the picture
        // stays flat.
        const QColor c = Mix(kFace, edge, t * t * t);
        for (int x = 0; x < size.width(); ++x) img.setPixelColor(x, y, c);
    }
    return img;
}

QImage PageBackground(QSize size)
{
    QImage img = NewImage(size, kPage);
    QPainter p(&img);
    QLinearGradient g(0, 0, 0, size.height());
    // Begins with the flat page colour, so the top row matches the selected tab, which is filled
    // with the same colour.
    g.setColorAt(0, kPage);
    g.setColorAt(1, QColor(205, 211, 222));
    p.fillRect(img.rect(), g);
    p.end();
    return img;
}

QImage TitleBackground(QSize size)
{
    QImage img = NewImage(size, kChrome);
    QPainter p(&img);
    p.setPen(kChromeHighlight);
    // Light above and dark below give the bar a raised look. Every column is the same, so widening
    // the picture does not change it.
    p.drawLine(0, 0, size.width() - 1, 0);
    p.setPen(kChromeEdge);
    p.drawLine(0, size.height() - 1, size.width() - 1, size.height() - 1);
    p.end();
    return img;
}

QImage ToolBackground(QSize size)
{
    QImage img = NewImage(size, kChrome);
    QPainter p(&img);
    p.setPen(kChromeEdge);
    // The upright version of the title bar's edges: a dark first column with a light one beside
    // it, and every row alike.
    p.drawLine(0, 0, 0, size.height() - 1);
    p.setPen(kChromeHighlight);
    p.drawLine(1, 0, 1, size.height() - 1);
    p.end();
    return img;
}

// A detail normally is the glyph's name already; this one differs. An unknown name passes through
// unchanged, and Tile then returns a null image if DrawGlyph rejects it.
QString PaletteGlyph(const QString& detail)
{
    return detail == QLatin1String("delete") ? QStringLiteral("remove-item") : detail;
}

using Painter = std::function<QImage(const SkinEntry&, QSize, State)>;

// Maps a family name to the function that paints it. The table is built on the first call and kept
// for later ones. A new family needs an entry here, or PaintSkinArt returns a null image for it.
// Functions that leave the State unnamed give the same picture for every state.
const std::map<QString, Painter>& Painters()
{
    static const std::map<QString, Painter> painters = {
        {QStringLiteral("button"), [](const SkinEntry&, QSize z, State s) { return PushButton(z, ButtonFace(s), s); }},
        {QStringLiteral("button-primary"), [](const SkinEntry&, QSize z, State s) { return PushButton(z, PrimaryFace(s), s); }},
        {QStringLiteral("button-toggle"), [](const SkinEntry&, QSize z, State s) {
             // The checked look is the accent tint with a stronger edge.
             Face f = ButtonFace(s);
             // Only the colours are replaced. The state still goes to PushButton, so a checked
             // button also keeps the shade under its top edge.
             if (s == State::Pressed) f = {kAccentTint, QColor(188, 208, 238), kAccentDeep, kInk};
             return PushButton(z, f, s);
         }},
        {QStringLiteral("check"), [](const SkinEntry&, QSize z, State s) { return CheckBox(z, s); }},
        {QStringLiteral("radio"), [](const SkinEntry&, QSize z, State s) { return RadioButton(z, s); }},
        {QStringLiteral("lock"), [](const SkinEntry&, QSize z, State s) { return LockToggle(z, s); }},
        {QStringLiteral("lock-mark-upper"), [](const SkinEntry&, QSize z, State) { return LockMark(z, true); }},
        {QStringLiteral("lock-mark-lower"), [](const SkinEntry&, QSize z, State) { return LockMark(z, false); }},
        {QStringLiteral("ae-lock"), [](const SkinEntry&, QSize z, State s) {
             return Tile(z, s, QStringLiteral("lock-open"), 0.8, QStringLiteral("lock-closed"));
         }},
        {QStringLiteral("fold-right"), [](const SkinEntry&, QSize z, State) { return FoldArrow(z, false); }},
        {QStringLiteral("fold-down"), [](const SkinEntry&, QSize z, State) { return FoldArrow(z, true); }},
        {QStringLiteral("spin-up"), [](const SkinEntry&, QSize z, State s) { return SpinButton(z, s, true); }},
        {QStringLiteral("spin-down"), [](const SkinEntry&, QSize z, State s) { return SpinButton(z, s, false); }},
        {QStringLiteral("spin-tick"), [](const SkinEntry&, QSize z, State) { return SpinTick(z); }},
        {QStringLiteral("edit"), [](const SkinEntry&, QSize z, State s) { return EditField(z, s != State::Disabled); }},
        {QStringLiteral("combo"), [](const SkinEntry&, QSize z, State s) { return ComboBox(z, s); }},
        {QStringLiteral("channel"), [](const SkinEntry&, QSize z, State) {
             return Channel(z, QColor(168, 179, 201), QColor(140, 152, 176));
         }},
        {QStringLiteral("channel-active"), [](const SkinEntry&, QSize z, State) {
             return Channel(z, kAccent, kAccentDeep);
         }},
        {QStringLiteral("channel-hue"), [](const SkinEntry&, QSize z, State) {
             return Channel(z, QColor(150, 162, 186), QColor(124, 136, 162));
         }},
        {QStringLiteral("thumb"), [](const SkinEntry&, QSize z, State) { return Thumb(z); }},
        {QStringLiteral("levels-bar"), [](const SkinEntry&, QSize z, State) { return LevelsBar(z); }},
        {QStringLiteral("range-thumb-low"), [](const SkinEntry&, QSize z, State) { return RangeThumb(z, QColor(30, 34, 42)); }},
        {QStringLiteral("range-thumb-high"), [](const SkinEntry&, QSize z, State) { return RangeThumb(z, Qt::white); }},
        {QStringLiteral("range-thumb-mid"), [](const SkinEntry&, QSize z, State) { return RangeThumb(z, QColor(140, 146, 158)); }},
        {QStringLiteral("hue-scale"), [](const SkinEntry&, QSize z, State) { return HueScale(z); }},
        {QStringLiteral("separator"), [](const SkinEntry&, QSize z, State) { return Separator(z); }},
        {QStringLiteral("tab0"), [](const SkinEntry&, QSize z, State) { return TabStrip(z, 0); }},
        {QStringLiteral("tab1"), [](const SkinEntry&, QSize z, State) { return TabStrip(z, 1); }},
        {QStringLiteral("tab2"), [](const SkinEntry&, QSize z, State) { return TabStrip(z, 2); }},
        {QStringLiteral("caption"), [](const SkinEntry& e, QSize z, State s) {
             // The detail serves twice: as the glyph's name and to single out the close button,
             // which gets a smaller glyph and red plates in place of blue.
             const bool close = e.Detail() == QLatin1String("close");
             return ChromeButton(z, s, e.Detail(), close ? 0.62 : 0.86, close);
         }},
        {QStringLiteral("caption-pill"), [](const SkinEntry&, QSize z, State s) { return CaptionPill(z, s); }},
        {QStringLiteral("emblem"), [](const SkinEntry&, QSize z, State) { return CaptionEmblem(z); }},
        {QStringLiteral("tool"), [](const SkinEntry& e, QSize z, State s) { return ChromeButton(z, s, e.Detail(), 0.8); }},
        {QStringLiteral("palette"), [](const SkinEntry& e, QSize z, State s) { return Tile(z, s, PaletteGlyph(e.Detail())); }},
        {QStringLiteral("action"), [](const SkinEntry& e, QSize z, State s) {
             // The detail names the glyph and also chooses its accent colour. "recording" is the
             // only one to get the red face as well; a detail not listed here takes the general
             // accent.
             const QString d = e.Detail();
             if (d == QLatin1String("play")) return ActionButton(z, s, d, kPlay, false);
             if (d == QLatin1String("stop")) return ActionButton(z, s, d, kStop, false);
             if (d == QLatin1String("record")) return ActionButton(z, s, d, kRecord, false);
             if (d == QLatin1String("recording")) return ActionButton(z, s, d, kRecord, true);
             return ActionButton(z, s, d, kAccent, false);
         }},
        {QStringLiteral("slot"), [](const SkinEntry&, QSize z, State s) { return Tile(z, s, QStringLiteral("picture"), 0.8); }},
        {QStringLiteral("slot-close"), [](const SkinEntry&, QSize z, State s) { return SlotClose(z, s); }},
        {QStringLiteral("thumbbar"), [](const SkinEntry& e, QSize z, State s) {
             const QString d = e.Detail();
             if (d == QLatin1String("page-prev")) return PageArrow(z, false);
             if (d == QLatin1String("page-next")) return PageArrow(z, true);
             // Apart from the two page arrows and "expand", every detail gets the single downward
             // chevron, so a misspelt one would still draw a picture and raise no error. The page
             // arrows ignore the state.
             return ThumbStripButton(z, s, d == QLatin1String("expand") ? QStringLiteral("double-chevron-up")
                                                                       : QStringLiteral("chevron-down"));
         }},
        {QStringLiteral("placeholder"), [](const SkinEntry& e, QSize z, State) {
             const QString d = e.Detail();
             if (d == QLatin1String("video")) return VideoPlaceholder(z);
             if (d == QLatin1String("raw")) return RawPlaceholder(z);
             // Also the fallback for an unknown detail, as the tool background is in the "bg"
             // entry below.
             return MissingPlaceholder(z);
         }},
        {QStringLiteral("logo"), [](const SkinEntry&, QSize z, State) { return MakerLogo(z); }},
        {QStringLiteral("about"), [](const SkinEntry&, QSize z, State) { return AboutPicture(z); }},
        {QStringLiteral("updater-icon"), [](const SkinEntry&, QSize z, State) { return UpdaterIcon(z); }},
        {QStringLiteral("bg"), [](const SkinEntry& e, QSize z, State) {
             const QString d = e.Detail();
             if (d == QLatin1String("panel-small")) return PanelSmallBackground(z);
             if (d == QLatin1String("page")) return PageBackground(z);
             if (d == QLatin1String("title")) return TitleBackground(z);
             return ToolBackground(z);
         }},
    };
    return painters;
}

} // namespace

QImage ProgramIcon(int side)
{
    return ProgramIconArt(side);
}

// Tells GenerateSkin whether to write the picture with an alpha channel (ARGB32) or without
// (RGB888). Any further art with transparent parts has to be added here.
bool SkinArtHasAlpha(const SkinEntry& entry)
{
    return entry.art == QLatin1String("updater-icon");
}

// The one way from an inventory entry to its picture. A null result covers every kind of failure,
// and GenerateSkin reports it as missing art and goes on with the next entry.
QImage PaintSkinArt(const SkinEntry& entry)
{
    const auto& painters = Painters();
    const auto it = painters.find(entry.Family());
    if (it == painters.end()) return QImage();
    const QSize size = entry.PixelSize();
    // A width or height of zero or less is turned away before any painter runs, so the drawing
    // routines can count on at least one pixel each way.
    if (size.isEmpty()) return QImage();
    QImage image = it->second(entry, size, StateOf(entry));
    // Also catches a routine that gave up: a null image has size 0 by 0, which never equals the
    // size asked for.
    if (image.size() != size) return QImage();
    return image;
}
