// The layer file: every layer with its items as versioned UTF-8 text.
//
//   MensoriaLayers 1
//   current <index>
//   layer <visible 0|1> "<name>"
//   item <kind> <class> "<text>" <point count> <x> <y> ...
//   end
//
// Strings are quoted with backslash escapes (\\ \" \n \r \t); items belong to the
// layer above them; numbers are C-locale decimals. A file is read whole or not at
// all: anything unexpected (unknown version or kind, a bad number, a missing end,
// invalid UTF-8) fails the load.
#pragma once

#include "MeasureItem.h"

#include <QString>
#include <vector>

namespace mensoria {

struct MeasureLayer {
    QString name;
    bool visible = true;
    std::vector<MeasureItem> items;
};

struct LayerSet {
    std::vector<MeasureLayer> layers;
    int current = 0;
};

// Written beside the target and renamed over it: a failed save leaves the old file.
bool SaveLayerFile(const QString& path, const LayerSet& set);
// out is changed only on success.
bool LoadLayerFile(const QString& path, LayerSet& out);

QString QuoteText(const QString& text);

} // namespace mensoria
