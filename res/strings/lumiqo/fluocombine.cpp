// Texts of the fluorescence combine panel (its third message, 61516, is shared).
#include "platform/StringEntries.h"

namespace {
const StringEntry kStrings[] = {
    {61610, "Size does not match!"},
    {61612, "No images!"},
};
StringTableRegistrar g_registrar(StringDomain::Lumiqo, kStrings);
} // namespace
