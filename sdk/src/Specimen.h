// The synthetic specimen the simulated cameras look at: stained cells with nuclei,
// fibres and fine texture on a vignetted bright field. Rendered once per
// resolution, flip and defocus into the sensor's sample layout.
#pragma once

#include "SimModels.h"

#include <cstdint>
#include <vector>

namespace sdksim {

// Value of a fully transmitting, unvignetted point at reference exposure.
inline constexpr int kSpecimenWhite = 40000;

struct SpecimenKey {
    int resolution = -1;
    bool flipH = false;
    bool flipV = false;
    int defocus = 0;
    friend bool operator==(const SpecimenKey&, const SpecimenKey&) = default;
};

// One sample per pixel in stored-row order (bottom-up): the Bayer colour of the
// pixel for colour sensors (stored row even: B G B G, odd: G R G R), luminance for
// grey sensors. Deterministic for a given model and key.
std::vector<std::uint16_t> RenderSpecimen(const SimModel& model, const SpecimenKey& key);

// Bayer channel (0 blue, 1 green, 2 red) of a stored pixel.
inline int BayerChannel(int storedRow, int x) { return (storedRow & 1) ? ((x & 1) ? 2 : 1) : ((x & 1) ? 1 : 0); }

} // namespace sdksim
