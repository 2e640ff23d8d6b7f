// Shared vocabulary of the skin controls: control ids and radio groups on plain
// widgets, the window a control notifies, the fixed system colours and the small
// drawing helpers (stretch, tile, 3-D edges, embossed text).
#pragma once

#include "platform/WinCompat.h"

#include <QImage>
#include <QRegion>
#include <QString>
#include <vector>

class QObject;
class QPainter;
class QWidget;

// Control id of a widget (0 when it has none); any widget may carry one.
int GetDlgCtrlID(const QWidget* control);
void SetDlgCtrlID(QWidget* control, int id);
// The direct child of parent with that id, or nullptr.
QWidget* GetDlgItem(const QWidget* parent, int id);

// WS_GROUP: the control starts a new group of its siblings.
void SetDlgGroupStart(QWidget* control, bool start);
bool IsDlgGroupStart(const QWidget* control);
// The siblings of control in dialog order (the focus chain, which is template order
// unless tab order was changed), windows excluded.
std::vector<QWidget*> DialogOrderedChildren(const QWidget* parent);
// Every member of control's group, in dialog order, control included; hidden and
// disabled members count.
std::vector<QWidget*> DlgGroupMembers(QWidget* control);

// The handle of the window a control notifies: the nearest ancestor that is a
// MessageReceiver; nullptr when there is none.
HWND NotifyTarget(const QObject* control);
// Shorthands that post or send msg to NotifyTarget(control).
BOOL PostToParent(const QObject* control, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT SendToParent(const QObject* control, UINT msg, WPARAM wParam, LPARAM lParam);

// Fixed system colours, so every machine draws the same.
enum SysColorIndex {
    COLOR_MENU = 4,
    COLOR_WINDOW = 5,
    COLOR_MENUTEXT = 7,
    COLOR_WINDOWTEXT = 8,
    COLOR_HIGHLIGHT = 13,
    COLOR_HIGHLIGHTTEXT = 14,
    COLOR_BTNFACE = 15,
    COLOR_BTNSHADOW = 16,
    COLOR_GRAYTEXT = 17,
    COLOR_BTNTEXT = 18,
    COLOR_BTNHIGHLIGHT = 20,
    COLOR_3DDKSHADOW = 21,
    COLOR_3DLIGHT = 22,
};
COLORREF GetSysColor(int index);
QColor SysQColor(int index);

// Bitmap resource by id, or a null image for id 0.
QImage LoadSkinBitmapOrNull(UINT id);

// StretchBlt (no smoothing, as COLORONCOLOR).
void StretchImage(QPainter& p, const QRect& dest, const QImage& image);
// The bitmap repeated from dest's top-left in steps of its size, cut to dest.
void TileImage(QPainter& p, const QRect& dest, const QImage& image);

enum class Edge { Raised, Sunken };
// DrawEdge with EDGE_RAISED or EDGE_SUNKEN and BF_RECT: two 1-pixel borders.
void DrawEdge(QPainter& p, const QRect& rect, Edge edge);

// Disabled text: once in COLOR_BTNHIGHLIGHT, then 1 pixel up and left in COLOR_GRAYTEXT.
void DrawEmbossedText(QPainter& p, const QRect& rect, int flags, const QString& text);

// Pixels of mask whose colour differs from outside, as a region; empty for a null mask.
QRegion RegionFromMask(const QImage& mask, COLORREF outside);
