// Texts of the measurement palette, the layer window and its name dialog, and the
// cell counter.
#include "platform/StringEntries.h"

namespace {
// Equal texts can have separate ids: "Layer" is both 61540 and 61572, so one can be reworded
// without changing the other. The last three texts hold one %1 each, the place marker that
// QString::arg fills; a reworded text must keep it, or the message no longer tells which file
// failed.
const StringEntry kStrings[] = {
    {61536, "Name"},
    {61537, "Cur"},
    {61538, "Visible"},
    {61539, "Background"},
    {61540, "Layer"},
    {61541, "Please enter the layer name!"},
    {61542, "Background can't be renamed!"},
    {61545, "Background layer can not be deleted."},
    {61551, "Line"},
    {61552, "Parallel"},
    {61553, "Perpendicular"},
    {61554, "Rectangle"},
    {61555, "2Point Circle"},
    {61556, "3Point Circle"},
    {61557, "Diameter Circle"},
    {61558, "Concentric Circle"},
    {61559, "Polygon"},
    {61560, "Arc"},
    {61561, "Angle"},
    {61562, "Count"},
    {61563, "Annotate"},
    {61564, "Select"},
    {61565, "Delete"},
    {61566, "Lock"},
    {61567, "Measurements List"},
    {61568, "Decimal"},
    {61569, "Calibrate Table"},
    {61570, "Calibrate"},
    {61571, "Show Scale Line"},
    {61572, "Layer"},
    {61573, "Clear all"},
    {61577, "Are you sure to delete all measurements?"},
    {61602, "Ruler"},
    {61603, "Polyline"},
    // Failures the user is told about.
    {61800, "The counts could not be written to %1."},
    {61801, "The layers could not be saved to %1."},
    {61802, "The layers could not be loaded from %1: the file is missing or is not a layer file."},
};
// The array is passed without a count, so a new row needs no change here.
StringTableRegistrar g_registrar(StringDomain::Lumiqo, kStrings);
} // namespace
