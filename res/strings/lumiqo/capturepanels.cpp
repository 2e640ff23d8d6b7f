// Texts of the File Save panel, its recording and series dialogs and the capture
// progress panel.
#include "platform/StringEntries.h"

namespace {
const StringEntry kStrings[] = {
    {61461, "Video Compressor Settings"},
    {61547, "Continuous Shooting"},
    {61549, "Frame"},
    {61550, "Sec"},
    {61850, "The file name must be a plain name, without \"/\":\n%1"},
    {61851, "The folder does not exist or cannot be written:\n%1"},
    {61852, "There is not enough free space in the folder:\n%1"},
    {61891, "The capture settings could not be saved to %1.\nThey apply until the program ends."},
};
StringTableRegistrar g_registrar(StringDomain::Lumiqo, kStrings);
} // namespace
