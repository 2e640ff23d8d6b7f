#include "platform/StringEntries.h"

namespace {
const StringEntry kStrings[] = {
    {61529, "Korvane (korvane.example)"}, // the maker; key of the settings store
};
StringTableRegistrar g_registrar(StringDomain::Lumiqo, kStrings);
} // namespace
