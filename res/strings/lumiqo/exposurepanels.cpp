// Texts of the Exposure panel, the white balance wizard and the Parameter panel.
#include "platform/StringEntries.h"

namespace {
// Rows follow their use and not the order of their ids: 61690 stands beside 61524 because they are
// the two outcomes of one save. Each id occurs once in the table. Adjacent literals join into one
// text with nothing added between them, so a break inside a sentence needs its space before the
// closing quote, as in "illumination is " followed by "too dark". A \n starts a new line within
// the message.
const StringEntry kStrings[] = {
    // Parameter panel.
    {61523, "Group name cannot null!"},
    {61524, "Save parameter successed!"},
    {61690, "Save parameter failed!"}, // the library refused to store the team
    {61525, "Group full, cannot add!"},
    {61526, "Group not exists, cannot load!"},
    {61527, "Group not exists, cannot delete!"},
    {61634, "Parameter set backup successfully!"},
    {61635, "Parameter set backup failed!"},
    {61636, "Parameter set successful recovery!"},
    {61637, "Parameter set failure recovery!"},
    // White balance wizard.
    {61584, "This wizard is for getting proper white balance. Settings must be initialized before carrying out the "
            "wizard. "},
    {61585, "Microscope settings\nPlease adjust the light intensity of microscope properly. If the illumination is "
            "too dark or too bright, proper white balance cannot be obtained.\nSome filters, such as blue filter, "
            "might be needed."},
    {61586, "Move slide to blank area, away from specimen but still on glass.\nIf you use stereo microscope "
            "(epi-illumination), use white paper instead of specimen."},
    {61587, "White balance succeeded."},
    {61588, "White balance failed due to overexposure.\nPlease retry by reducing the light intensity of microscope, "
            "for example ND filter could be used. Or try to set exposure manually."},
    {61589, "Please set exposure manually, then get white balance again."},
    {61590, "Cancel"},
    {61591, "Initialize settings and continue"},
    {61592, "Next"},
    {61593, "Get white balance"},
    {61594, "Finish"},
    {61595, "Retry"},
    {61596, "Set exposure manually"},
    // Exposure panel: the channel list.
    {61597, "RGB"},
    {61598, "B"},
    {61599, "G"},
    {61600, "R"},
    {61601, "Gray"},
};
// Constructing this object hands over the table during static initialisation, without a call from
// elsewhere in the file. It stands below kStrings because objects in one file are initialised in
// order of definition.
StringTableRegistrar g_registrar(StringDomain::Lumiqo, kStrings);
} // namespace
