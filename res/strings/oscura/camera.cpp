/*
 * Registers a few general texts and the camera display names when static objects are constructed,
 * in the Oscura domain that the chart, company, driver camera and recording tables also use.
 */
#include "platform/StringEntries.h"

namespace {
// Model 29, for example, has entry 129, "HD-500". The numbering has gaps: models 10 and 18 have no
// name here.
const StringEntry kStrings[] = {
    {1, "Unknown Device"},
    {21, "Lm"},
    {22, "PARAM_NULL"},
    {27, "This path not  exists!"},
    {28, "The picture could not be saved:"},
    // Camera model display names (100 + model id).
    {101, "MC-130"},
    {102, "MC-200"},
    {103, "MC-300"},
    {104, "MC-310"},
    {105, "MC-500"},
    {106, "MC-510"},
    {107, "CC-140"},
    {108, "CC-140M"},
    {109, "CC-285"},
    {111, "MC-900"},
    {112, "MC-1000"},
    {113, "MC-1400"},
    {114, "CC-500"},
    {115, "CC-500M"},
    {116, "MC-600"},
    {117, "CC-600"},
    {121, "MC-800"},
    {122, "CC-900"},
    {123, "MC-1200"},
    {124, "CC-1200"},
    {125, "CC-1600F"},
    {127, "HD-1080P"},
    {128, "HD-1080"},
    {129, "HD-500"},
    {130, "MC-2000"},
    {132, "HD-200"},
    {133, "HD-400"},
    {134, "HD-1080S"},
    {150, "MC-130E"},
};
StringTableRegistrar g_registrar(StringDomain::Oscura, kStrings);
} // namespace
