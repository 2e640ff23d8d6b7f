/*
 * Registers two recording failure texts under Oscura; %1 is the video file in 80 but the bracketed
 * detail in 81.
 */
#include "platform/StringEntries.h"

namespace {
// Texts of the AVI recording.
const StringEntry kStrings[] = {
    {80, "The video file %1 could not be created. Nothing was recorded."},
    {81, "The recording was stopped because the video file could not be written (%1). The frames recorded until then are kept in %2."},
};
StringTableRegistrar g_registrar(StringDomain::Oscura, kStrings);
} // namespace
