// Texts of the Capture page and the live preview.
#include "platform/StringEntries.h"

namespace {
const StringEntry kStrings[] = {
    {61450, "Main Control"},
    {61451, "Exposure Control"},
    {61452, "Color Control"},
    {61453, "Parameter"},
    {61454, "File Save"},
    {61535, "Open the program of update failed!"},
    {61548, "Video"},
    {61624, "Fluorescence Mode"},
};
StringTableRegistrar g_registrar(StringDomain::Lumiqo, kStrings);
} // namespace
