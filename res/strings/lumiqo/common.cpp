// Texts shared by several windows (questions, folder choice, help, failed combination).
#include "platform/StringEntries.h"

namespace {
const StringEntry kStrings[] = {
    {61477, "Attention"},
    {61478, "Do you want to delete the image?"},
    {61511, "Open the file of help failed!"},
    {61516, "Combine the images failed!"},
    {61581, "Select a directory"},
};
StringTableRegistrar g_registrar(StringDomain::Lumiqo, kStrings);
} // namespace
