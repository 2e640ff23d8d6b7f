// The skin inventory: every bitmap id and skin file the program loads, with the size
// and look of its picture. Read from inventory.tsv by the artwork generator and by
// the checks of the generated art.
#pragma once

#include <QColor>
#include <QSize>
#include <QString>
#include <vector>

struct SkinEntry {
    QString name;       // bitmap id ("194") or skin file name ("panel_bg.bmp")
    int width = 0;      // in `unit`
    int height = 0;
    QString unit;       // "px" or "du"
    QString font;       // template font of a "du" size ("Arial 8"), else "-"
    QString sizeFrom;   // table, template, layout or chosen
    QString art;        // drawing routine ("button", "tool:zoom-in", ...)
    QString state;      // normal, hover, pressed, disabled, enabled, static, ...
    QString role;       // the control and what it shows
    QString colours;    // colours the control's owner paints around it

    bool IsFile() const;  // a skin file rather than a bitmap id
    int Id() const;       // the bitmap id, -1 for a file
    // The picture's size in pixels (dialog units converted with the template font).
    QSize PixelSize() const;
    // File name in the skin folder: "<id>.png" or the skin file's own name.
    QString OutputName() const;
    // The art routine's family ("tool" of "tool:zoom-in") and its detail ("zoom-in").
    QString Family() const;
    QString Detail() const;
};

// Reads the inventory; false with a reason in *error when the file is unreadable
// or a row is malformed (every row must have all ten columns and a positive size).
bool ReadSkinInventory(const QString& path, std::vector<SkinEntry>* entries, QString* error);

namespace skinpalette {
// Colours the surrounding windows paint with, shared by the art and its checks.
inline const QColor kSectionFace(195, 205, 227); // collapsible section face; panel ground
inline const QColor kThumbnailGround(149, 149, 149);
inline const QColor kStatusStrip(189, 189, 189);
inline const QColor kTabErase(199, 204, 211);
} // namespace skinpalette
