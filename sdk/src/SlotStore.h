// The configuration slots a simulated camera keeps across program runs, as a real
// camera keeps its parameter teams in its own memory: one small text file per device
// name in the user's data folder, rewritten whole after every stored slot.
#pragma once

#include "SimCamera.h"

#include <string>

namespace sdksim {

// The file of a device name ("" when there is no user data folder).
std::string SlotFilePath(const std::string& deviceName);
// Reads the slots and the current slot kept for a device; missing or unreadable
// entries stay empty (a camera fresh from the factory).
void LoadSlots(const std::string& path, SlotArray& slots, int& current);
// Writes them through a temporary file; false when the file could not be written.
bool SaveSlots(const std::string& path, const SlotArray& slots, int current);

} // namespace sdksim
