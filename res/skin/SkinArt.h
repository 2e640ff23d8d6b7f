// Draws the picture of one skin inventory entry. One calm look throughout: light
// blue-grey panels, a dark slate frame (caption bar, tool bars) with light icons,
// one steel-blue accent for hover, pressed and checked states.
#pragma once

#include "SkinInventory.h"

#include <QImage>

// The entry's picture at its pixel size; a null image when the art routine is unknown.
QImage PaintSkinArt(const SkinEntry& entry);
// Whether the picture is kept with an alpha channel (icons of the window manager).
bool SkinArtHasAlpha(const SkinEntry& entry);
// The program's icon for the desktop's menus, side x side pixels with alpha.
QImage ProgramIcon(int side);
