// Texts of the updater.
#include "platform/StringEntries.h"

namespace {

// Entries 120, 121, 125, 127, 128 and 129 hold the marker %1, and 129 also %2; a reworded or
// translated text has to keep them, or the folder, package or cause is lost from the message.
// Entry 125 ends with a full stop after %1, so a cause that brings its own would show two.
const StringEntry kUpdaterStrings[] = {
    {101, "关于 LumqUpdate(&A)..."},
    {102, "Check the updated version..."},
    {103, "A new version of the software can be updated!"},
    {104, "Is the latest version software!"},
    {105, "Connect to the server failed!"},
    {106, "Download new application success!"},
    {107, "Download new application failed!"},
    {108, "files extracted successfully!"},
    {109, "Archive contains no data!"},
    {110, "Internal Error!"},
    {111, "The software is running!\n Choice ok to close software!"},
    {112, "Download complete"},
    {113, "Install"},
    // Why an update cannot go on: each failure names its cause.
    {120, "This copy of Lumiqo cannot be updated here: the folder %1 cannot be written. An installed package is updated by the system's package manager."},
    {121, "No publisher key is configured (%1 is missing): updates cannot be verified, so none is looked for."},
    {122, "The server's version file is not trusted: it is not signed with the publisher key."},
    {123, "The server's version file is damaged."},
    {124, "The downloaded package is damaged: its size or digest is not the signed one."},
    {125, "Nothing was installed: %1."},
    {126, "The running program could not be closed."},
    {127, "The folder %1 cannot be written."},
    {128, "This copy of Lumiqo was installed by the package %1: it is updated by the system's package manager."},
    {129, "The new files are installed, but the installed version could not be recorded in %1: %2. The update may be offered again."},
};

// Ids count within their domain: 128 here is the package message, but "HD-1080" under Oscura. The
// table stays above this object because objects of one source file are initialized in the order of
// their definition.
const StringTableRegistrar kRegistrar(StringDomain::LumqUpdate, kUpdaterStrings);

} // namespace
