// Records of the fluorescence tools: the dye catalogue's entries, the colouring
// request of the combine panel and the exposures of the HDR merge.
#pragma once

#include "platform/WinCompat.h"

#include <QString>
#include <cstdint>
#include <vector>

// One dye of the catalogue (its name is the key it is stored under).
struct DyeInfo {
    std::int32_t excitationNm = 0; // excitation peak
    std::int32_t emissionNm = 0;   // emission peak
    std::int32_t red = 0;          // display colour, 0..255 each
    std::int32_t green = 0;
    std::int32_t blue = 0;
};

inline bool operator==(const DyeInfo& a, const DyeInfo& b)
{
    return a.excitationNm == b.excitationNm && a.emissionNm == b.emissionNm && a.red == b.red &&
           a.green == b.green && a.blue == b.blue;
}

// Fills the process-wide dye map and slider list once; later calls return at once.
// Image engines call it when they are constructed.
void BuildDyeCatalogue();

// The display colour of an emission peak (spectral colour, channels truncated).
// Dyes listed with their own colour keep it.
void DyeColorForEmission(int emissionNm, int& red, int& green, int& blue);

struct PseudoColorParams {
    BOOL autoLevels = FALSE; // stretch the levels before tinting
    QString name;            // not read by the colouring
    std::vector<QString> files;
    std::vector<DyeInfo> dyes; // the first entry's colour is the tint
};

struct HdrMergeParams {
    QString outputPath;              // its extension selects the format
    std::vector<QString> inputPaths; // the first three are merged
    // Set by the merge: the input it could not read, and why.
    QString refusedPath;
    QString refusedWhy;
};
