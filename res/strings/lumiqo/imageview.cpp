// Texts of the image view, its tool bar and the crop menu.
#include "platform/StringEntries.h"

namespace {
const StringEntry kStrings[] = {
    {61492, "Rotate Right"},
    {61493, "Rotate Left"},
    {61494, "Zoom In"},
    {61495, "Zoom Out"},
    {61496, "1:1"},
    {61497, "Zoom Fit"},
    {61498, "Move"},
    {61499, "Crop"},
    {61500, "Delete"},
    {61501, "Undo"},
    {61502, "Print"},
    {61503, "Save"},
    {61504, "Save As"},
    {61509, "Crop"},
    {61533, "Open"},
    // Our own: the trash refused the picture, which then stays listed with its note.
    {61771, "The image could not be moved to the trash:\n%1"},
};
StringTableRegistrar g_registrar(StringDomain::Lumiqo, kStrings);
} // namespace
