// Texts of the caption bar (Help menu and its failures) and the live tool bar's own tooltips
// (the zoom and crop tips are the image tool bar's, shared).
#include "platform/StringEntries.h"

namespace {
const StringEntry kStrings[] = {
    {61467, "About Lumiqo"},
    {61482, "Help"},
    {61483, "Lumiqo.pdf"},
    {61506, "Restore"},
    {61507, "Flip Horizontal"},
    {61508, "Flip Vertical"},
    {61510, "Comparison"},
    {61512, "Full Screen"},
    {61513, "Black Ground"},
    {61622, "Update"},
};
StringTableRegistrar g_registrar(StringDomain::Lumiqo, kStrings);
} // namespace
