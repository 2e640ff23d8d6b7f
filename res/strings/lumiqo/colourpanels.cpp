// Texts of the Color Control and Fluorescence Mode panels and the fluorescence wizard.
#include "platform/StringEntries.h"

namespace {
const StringEntry kStrings[] = {
    {61490, "No color temperature area or color temperature had exposed to the area!"},
    {61491, "FlatFielding failed!"},
    {61608, "Exposure:"},
    {61609, "Gain:"},
    {61621, "\u2103"},
};
StringTableRegistrar g_registrar(StringDomain::Lumiqo, kStrings);
} // namespace
