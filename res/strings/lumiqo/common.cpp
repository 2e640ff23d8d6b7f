// Texts shared by several windows (questions, folder choice, help and why a document
// did not open, failed combination).
#include "platform/StringEntries.h"

namespace {
const StringEntry kStrings[] = {
    {61477, "Attention"},
    {61478, "Do you want to delete the image?"},
    {61511, "Open the file of help failed!"},
    {61516, "Combine the images failed!"},
    {61581, "Select a directory"},
    // Why a document (the manual, a video) did not open, below the message naming it.
    {61940, "No program to open files with is installed (xdg-open, from the package xdg-utils)."},
    {61941, "No program for %1 files is installed."},
    {61942, "No program could open this %1 file."},
    {61943, "The file does not exist."},
};
StringTableRegistrar g_registrar(StringDomain::Lumiqo, kStrings);
} // namespace
