// Ids of the library's string table (texts in res/strings/oscura/).
#pragma once

#include "platform/StringTable.h"

constexpr UINT IDS_UNKNOWN_DEVICE = 1;     // "Unknown Device"
constexpr UINT IDS_DEFAULT_FILE_NAME = 21; // "Lm"
constexpr UINT IDS_PARAM_NULL = 22;        // "PARAM_NULL"
constexpr UINT IDS_PATH_NOT_EXISTS = 27;   // "This path not  exists!"
constexpr UINT IDS_CAPTURE_FAILED = 28;    // a picture could not be written
constexpr UINT IDS_COMPANY_NAME = 32;      // the maker's display name
constexpr UINT IDS_PROGRAM_NAME = 65;      // "Lumiqo"

// Display name of camera model n: IDS_MODEL_NAME_BASE + n. Model 1 has a second
// name for devices whose name does not carry the model's own code.
constexpr UINT IDS_MODEL_NAME_BASE = 100;
constexpr UINT IDS_MODEL_1_OTHER_NAME = 150;

// AVI recording: the file cannot be created (%1 the name); a write error ended it
// (%1 the system's reason, %2 the name).
constexpr UINT IDS_RECORDING_OPEN_FAILED = 80;
constexpr UINT IDS_RECORDING_WRITE_FAILED = 81;
