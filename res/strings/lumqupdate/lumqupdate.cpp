// Texts of the updater.
#include "platform/StringEntries.h"

namespace {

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
};

const StringTableRegistrar kRegistrar(StringDomain::LumqUpdate, kUpdaterStrings);

} // namespace
