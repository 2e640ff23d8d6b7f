#include "platform/StringEntries.h"

namespace {
// Display names of the driver cameras (by the id each adapter loads).
const StringEntry kStrings[] = {
    {2, "UC-320"},
    {3, "UC-500"},
    {6, "UC-1000"},
    {9, "UC-140B"},
    {12, "UC-140BX"},
    {17, "UC-130"},
    {26, "UC-500F"},
    {29, "UC-530"},
    {30, "UC-1200"},
    {31, "UC-130B"},
    {67, "UC-320G"},
};
StringTableRegistrar g_registrar(StringDomain::Oscura, kStrings);
} // namespace
