#include "platform/StringEntries.h"

namespace {
const StringEntry kStrings[] = {
    {32, "Korvane (korvane.example)"}, // the maker; same text as the program's profile key
    {65, "Lumiqo"},
};
StringTableRegistrar g_registrar(StringDomain::Oscura, kStrings);
} // namespace
