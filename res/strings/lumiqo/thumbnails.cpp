// Texts of the thumbnail strip and of the Browse and Image pages.
#include "platform/StringEntries.h"

namespace {
const StringEntry kStrings[] = {
    {61449, "This file not exists!"},
    {61455, "Image Information"},
    {61456, "Path"},
    {61457, "Image Processing"},
    {61460, "Label"},
    {61479, "Delete"},
    {61487, "Do you want to show the image?"},
    {61488, "Attention"},
    {61489, "The format image can not show!"},
    {61515, "Fluorescence"},
    {61528, "Current Picture:"},
    {61613, "Class Counting"},
    {61625, "Advanced"},
};
StringTableRegistrar g_registrar(StringDomain::Lumiqo, kStrings);
} // namespace
