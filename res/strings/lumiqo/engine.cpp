// Texts of the image engine.
#include "platform/StringEntries.h"

namespace {
const StringEntry kEngineStrings[] = {
    {61578, "Unit:"}, // the cross ruler's label (IDS_RULER_UNIT)
    {61582, "Open image file"},
    {61583, "Save image file"},
};
const StringTableRegistrar kRegistrar(StringDomain::Lumiqo, kEngineStrings);
} // namespace
