// Converts large BGR pictures into an encoder's pixel format with libswscale on a
// few threads: at 20 megapixels one thread alone takes most of a frame's time.
//
// The picture is cut into horizontal chunks that the calling thread and the helper
// threads take in turn. Each chunk gives exactly the bytes a conversion of the whole
// picture gives: formats without vertical chroma subsampling convert row by row, so
// a chunk is converted in place; for subsampled formats (4:2:0) a chroma row is
// filtered from the luma rows around it, so a chunk is converted together with a
// margin of rows above and below into a small scratch picture and only its own rows
// are copied out. One worker converts the whole picture at once, as does any
// worker count for a subsampled picture of an odd number of rows (its chroma rows
// are spread over the whole height).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

extern "C" {
#include <libavutil/pixfmt.h>
}

struct AVFrame;
struct SwsContext;

namespace oscura_avi {

class BandedConverter {
public:
    // Rows of one chunk (a multiple of 16, so chroma rows and dither rows line up).
    static constexpr int kChunkRows = 256;
    // Workers a recording uses at most, the calling thread included.
    static constexpr int kMaxWorkers = 4;

    BandedConverter() = default;
    ~BandedConverter();
    BandedConverter(const BandedConverter&) = delete;
    BandedConverter& operator=(const BandedConverter&) = delete;

    // Prepares width x height BGR24 to `format` on up to `workers` threads (the
    // caller's included; 1 converts the whole picture on the caller's thread) and
    // starts the helpers. chunkRows is rounded up to a multiple of 16. 0 or a negative AVERROR code.
    int Open(int width, int height, AVPixelFormat format, int workers, int chunkRows = kChunkRows);

    // Converts one picture: top row at `source`, `sourceStride` bytes (negative for
    // bottom-up storage) from one row to the next, into the planes of `planes`.
    // 0 or a negative AVERROR code.
    int Convert(const std::uint8_t* source, int sourceStride, std::uint8_t* const planes[4], const int strides[4]);

    // Stops and joins the helpers and frees the conversion state.
    void Close();

    int Workers() const { return static_cast<int>(m_lanes.size()); }

    // CPUs this process may run on (its affinity), at least 1.
    static int UsableCpus();

private:
    // One worker's own conversion state.
    struct Lane {
        std::vector<std::pair<int, SwsContext*>> contexts; // by source rows
        AVFrame* scratch = nullptr;                        // chunk and margins (subsampled formats)
    };

    // One picture's source and target.
    struct Job {
        const std::uint8_t* source = nullptr;
        int sourceStride = 0;
        std::uint8_t* planes[4] = {};
        int strides[4] = {};
    };

    // Vertical subsampling shift of plane `plane` (the chroma planes 1 and 2).
    int Shift(int plane) const;
    static const std::uint8_t* Row(const Job& job, int row);
    SwsContext* ContextFor(Lane& lane, int rows);
    int Scale(Lane& lane, const std::uint8_t* top, int stride, int rows, std::uint8_t* const planes[4],
              const int strides[4]);
    int ConvertRows(Lane& lane, const Job& job, int firstRow, int endRow);
    int ConvertChunk(Lane& lane, const Job& job, int chunk);
    void RunChunks(Lane& lane, const Job& job);
    void HelperLoop(int index);

    // Fixed from Open to Close.
    int m_width = 0;
    int m_height = 0;
    AVPixelFormat m_format = AV_PIX_FMT_NONE;
    int m_chunkRows = kChunkRows;
    int m_chunks = 0;
    int m_margin = 0;        // rows converted beyond a chunk on either side
    int m_planes = 0;
    int m_chromaShift = 0;   // log2 of the vertical chroma subsampling
    int m_planeBytes[4] = {}; // visible bytes of one row of each plane
    std::vector<Lane> m_lanes; // [0] is the calling thread's; [i] helper i's alone
    std::vector<std::thread> m_helpers;

    // The picture being converted, guarded by m_lock; helpers read it after they
    // see a new generation.
    std::mutex m_lock;
    std::condition_variable m_start; // helpers: a picture to convert, or stop
    std::condition_variable m_done;  // caller: every helper finished its chunks
    Job m_job;                      // [m_lock]
    std::uint64_t m_generation = 0; // [m_lock]
    int m_busy = 0;                 // [m_lock] helpers still converting
    bool m_stop = false;            // [m_lock]
    std::atomic<int> m_nextChunk{0};
    std::atomic<int> m_error{0};
};

} // namespace oscura_avi
