// Texts of the image fusion dialog (extended depth of field, HDR, stitching).
#include "platform/StringEntries.h"

namespace {
const StringEntry kStrings[] = {
    {61579, "Stitch image failure!"},
    {61580, "Stitch image success!"},
    {61626, "Extend DoF"},
    {61627, "Stitching"},
    {61628, "HDR"},
    {61629, "Combine the images succeed!"},
    {61630, "Fuison images failed!"},
    {61631, "Fuison images succeed!"},
    {61632, "Only use 3 images!"},
    {61633, "Waiting......"},
    // A run stopped by Cancel, Esc or the close box.
    {61790, "Stopping......"},
    {61791, "Fusion cancelled, nothing was written."},
};
StringTableRegistrar g_registrar(StringDomain::Lumiqo, kStrings);
} // namespace
