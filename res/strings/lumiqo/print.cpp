// Texts of the print layout dialog.
#include "platform/StringEntries.h"

namespace {
const StringEntry kStrings[] = {
    {61616, "Print images are full!"},
};
StringTableRegistrar g_registrar(StringDomain::Lumiqo, kStrings);
} // namespace
