// Texts of the image tools: adjustment, levels, image information and path, stamp
// and ruler properties.
#include "platform/StringEntries.h"

namespace {
const StringEntry kStrings[] = {
    {61530, "Are you sure you want to rename files!"},
    {61531, "File already exists, cannot rename!"},
    {61532, "Rename faild!"},
    // Our own: a new name that is not a plain file name of the picture's folder.
    {61785, "The name is not a valid file name:\n%1"},
    // Our own: OK in the Levels dialog with a level field that holds no number.
    {61786, "Please enter an integer."},
    // Our own: the picture's note could not be written; the old note is kept.
    {61787, "The note could not be saved:\n%1"},
};
StringTableRegistrar g_registrar(StringDomain::Lumiqo, kStrings);
} // namespace
