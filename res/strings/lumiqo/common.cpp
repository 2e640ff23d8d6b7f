// Texts shared by several windows (folder choice, failed combination).
#include "platform/StringTable.h"

namespace {
const StringEntry kStrings[] = {
    {61516, "Combine the images failed!"},
    {61581, "Select a directory"},
};
StringTableRegistrar g_registrar(StringDomain::Lumiqo, kStrings);
} // namespace
