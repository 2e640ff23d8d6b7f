// The comparison image the main program hands to the library and reads back:
// the library keeps its own copy and the record describing it.
#pragma once

#include "Oscura.h"

#include <mutex>
#include <vector>

class CComparisonImage {
public:
    // Copies the image; a smaller image reuses the larger block. OSCU_ERROR for bad
    // arguments, OSCU_NO_MEMORY (and no image kept) when memory ran out.
    int Set(const BYTE* data, int width, int height, int bytesPerPixel);
    int SetTransparency(float transparency);
    // OSCU_ERROR without an image.
    int SetShown(int on);
    ComparisonParam Record() const;
    // Frees the image.
    void Clear();

private:
    mutable std::mutex m_lock;
    ComparisonParam m_record; // lock
    std::vector<BYTE> m_image; // lock
};
