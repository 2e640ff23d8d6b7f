#include "platform/StringEntries.h"

namespace {
// Texts of the library's charts.
const StringEntry kStrings[] = {
    {72, "5 min"},
};
StringTableRegistrar g_registrar(StringDomain::Oscura, kStrings);
} // namespace
