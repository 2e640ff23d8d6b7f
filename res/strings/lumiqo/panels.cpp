// Texts of the Main Control panel.
#include "platform/StringEntries.h"

namespace {
const StringEntry kStrings[] = {
    {61474, "   Play"},
    {61475, "   Stop"},
    {61481, "Camera Initialization Failed!"},
    {61618, "Auto WB"},
    {61619, "Manual WB"},
};
StringTableRegistrar g_registrar(StringDomain::Lumiqo, kStrings);
} // namespace
