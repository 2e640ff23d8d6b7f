// The comparison image record and the library's copy of the image.
#include "ComparisonImage.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

// Keeps one private copy of an image together with the record that describes it, both guarded by
// one mutex. Set validates the arguments, grows the block if needed, copies the pixels and then
// fills in the record, which marks the image as shown. The block never shrinks on a smaller image,
// so the record's dimensions, not the vector's size, tell how many bytes are valid.
int CComparisonImage::Set(const BYTE* data, int width, int height, int bytesPerPixel)
{
    if (!data || width <= 0 || height <= 0 || bytesPerPixel <= 0 || bytesPerPixel > 8)
        return OSCU_ERROR;
    // Widened before multiplying: 40000 x 30000 x 3 is 3.6 billion bytes, more than a 32-bit int
    // holds.
    const std::uint64_t bytes = std::uint64_t(width) * std::uint64_t(height) * std::uint64_t(bytesPerPixel);
    if (bytes > std::uint64_t(std::numeric_limits<std::ptrdiff_t>::max()))
        return OSCU_NO_MEMORY;
    std::lock_guard<std::mutex> lock(m_lock);
    // A smaller image reuses the larger block.
    if (m_image.size() < bytes) {
        try {
            m_image.resize(std::size_t(bytes));
        } catch (const std::bad_alloc&) {
            // The previous image goes too, so the record never describes pixels that were not
            // replaced.
            m_image.clear();
            m_image.shrink_to_fit();
            m_record.data = nullptr;
            m_record.width = m_record.height = 0;
            m_record.show = 0;
            return OSCU_NO_MEMORY;
        }
    }
    std::memcpy(m_image.data(), data, std::size_t(bytes));
    m_record.data = m_image.data();
    m_record.width = width;
    m_record.height = height;
    m_record.bytesPerPixel = bytesPerPixel;
    m_record.show = 1;
    return OSCU_OK;
}

int CComparisonImage::SetTransparency(float transparency)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_record.transparency = transparency;
    return OSCU_OK;
}

int CComparisonImage::SetShown(int on)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // The data pointer doubles as the sign that an image is held.
    if (!m_record.data)
        return OSCU_ERROR;
    m_record.show = on;
    return OSCU_OK;
}

ComparisonParam CComparisonImage::Record() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_record;
}

void CComparisonImage::Clear()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_image.clear();
    m_image.shrink_to_fit();
    m_record.data = nullptr;
}
