// Texts of the Main Control panel.
#include "platform/StringEntries.h"

namespace {
// The ids interleave with those of the other Lumiqo tables: 61616 is in print.cpp and 61617 in
// shell.cpp, just before 61618 here.
const StringEntry kStrings[] = {
    {61474, "   Play"},
    {61475, "   Stop"},
    {61481, "Camera Initialization Failed!"},
    {61618, "Auto WB"},
    {61619, "Manual WB"},
    {61860, "The resolution cannot be changed while pictures are being captured.\nChange it when the capture has ended."},
};
StringTableRegistrar g_registrar(StringDomain::Lumiqo, kStrings);
} // namespace
