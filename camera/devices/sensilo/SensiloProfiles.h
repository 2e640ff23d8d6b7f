// Capability profiles of the Sensilo cameras, as data: what each model offers and
// the values it starts with. A profile is chosen by USB product; the vendor
// matters for one product only.
#pragma once

#include "CameraDevice.h"

#include <cstdint>

enum class SensiloProfileId : char {
    None = 0,
    A = 'A', B = 'B', C = 'C', D = 'D', E = 'E', F = 'F', G = 'G', H = 'H', I = 'I', J = 'J', K = 'K', L = 'L',
    M = 'M', N = 'N', O = 'O', P = 'P', Q = 'Q', R = 'R', S = 'S', T = 'T', U = 'U', V = 'V', W = 'W', X = 'X',
};

// The profile of a camera with these USB ids; None for a product without one.
SensiloProfileId SelectSensiloProfile(std::int32_t vendorId, std::int32_t productId);

// Writes the profile into the device's info and param and appends its steps.
// Returns false for None.
bool ApplySensiloProfile(SensiloProfileId id, CCameraDevice& device);
