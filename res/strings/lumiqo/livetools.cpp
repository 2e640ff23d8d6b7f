// Texts of the caption bar (Help menu and its failures) and the live tool bar's tooltips.
#include "platform/StringTable.h"

namespace {
const StringEntry kStrings[] = {
    {61467, "About Lumiqo"},
    {61482, "Help"},
    {61483, "Lumiqo.pdf"},
    {61494, "Zoom In"},
    {61495, "Zoom Out"},
    {61496, "1:1"},
    {61497, "Zoom Fit"},
    {61499, "Crop"},
    {61506, "Restore"},
    {61507, "Flip Horizontal"},
    {61508, "Flip Vertical"},
    {61510, "Comparison"},
    {61511, "Open the file of help failed!"},
    {61512, "Full Screen"},
    {61513, "Black Ground"},
    {61622, "Update"},
};
StringTableRegistrar g_registrar(StringDomain::Lumiqo, kStrings);
} // namespace
