#include "platform/StringEntries.h"

namespace {
const StringEntry kStrings[] = {
    {128, "Lumiqo\n\nLumiqo\n\n\nLumiqo.Document\nLumiqo Document"},
    {57344, "Lumiqo"},
    {61446, "Capture"},
    {61447, "Browse"},
    {61448, "Image"},
    {61462, "Unknown Device"},
    {61476, "Lumiqo is running!"},
    {61480, "No Camera!"},
    {61546, "Fluorescent synthesis is not complete!"},
    {61576, "https://korvane.example"}, // the maker's web page (About box)
    {61617, "This picture is edited. Do you want to save?"},
    // Start-up: the settings file could not be read and was set aside.
    {61890, "The settings file was damaged and could not be read. Lumiqo starts with its default settings.\n"
            "The damaged file was kept as:\n%1"},
};
StringTableRegistrar g_registrar(StringDomain::Lumiqo, kStrings);
} // namespace
