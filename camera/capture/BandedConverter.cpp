// Chunked BGR conversion: the chunks are handed out through one counter, so a
// worker that was preempted on a busy machine simply takes fewer of them.
#include "BandedConverter.h"

#include "platform/ThreadName.h"

extern "C" {
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <sched.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace oscura_avi {
namespace {

// Rows of 4:2:0 chroma filtering reach only a few luma rows; 16 keeps chroma and
// dither rows of the chunk at the phase they have in the whole picture.
constexpr int kSubsampledMargin = 16;
// Since each chunk starts on a multiple of 16, `first >> shift` in ConvertChunk lands exactly on a
// chroma row.
constexpr int kRowAlignment = 16;

} // namespace

int BandedConverter::Shift(int plane) const
{
    // An alpha plane (index 3) has full height, so it gets no shift, just like luma.
    return (plane == 1 || plane == 2) ? m_chromaShift : 0;
}

const std::uint8_t* BandedConverter::Row(const Job& job, int row)
{
    // The cast comes before the product so that large pictures do not overflow int. A negative
    // stride walks backwards: row 2 at stride -3000 is source - 6000.
    return job.source + static_cast<std::ptrdiff_t>(row) * job.sourceStride;
}

BandedConverter::~BandedConverter()
{
    // Destroying a std::thread that is still joinable terminates the process, so the helpers must
    // be joined before the members go away.
    Close();
}

int BandedConverter::UsableCpus()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    // The affinity call fails when the kernel's mask is larger than cpu_set_t; the fallback may
    // report 0 for unknown, hence the lower bound of 1.
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

int BandedConverter::Open(int width, int height, AVPixelFormat format, int workers, int chunkRows)
{
    // Joining any earlier helpers first lets the fields below change without the lock. It also
    // empties m_lanes, so after a failed Open, Convert answers EINVAL.
    Close();
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
    if (width <= 0 || height <= 0 || descriptor == nullptr || !sws_isSupportedInput(AV_PIX_FMT_BGR24) ||
        !sws_isSupportedOutput(format))
        return AVERROR(EINVAL);
    m_width = width;
    m_height = height;
    m_format = format;
    // Rounds up: 100 rows become 115 / 16 * 16 = 112. With 256-row chunks a height of 3000 gives
    // 12 chunks, the last one of 184 rows.
    m_chunkRows = (std::max(chunkRows, 1) + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
    m_chunks = (height + m_chunkRows - 1) / m_chunkRows;
    m_chromaShift = descriptor->log2_chroma_h;
    m_margin = m_chromaShift > 0 ? kSubsampledMargin : 0;
    m_planes = av_pix_fmt_count_planes(format);
    if (av_image_fill_linesizes(m_planeBytes, format, width) < 0) return AVERROR(EINVAL);

    // With an odd number of rows the whole picture's chroma rows do not sit at a
    // fixed pair of luma rows, so no chunk could match them: one worker.
    if ((height & ((1 << m_chromaShift) - 1)) != 0) workers = 1;
    workers = std::clamp(workers, 1, m_chunks);
    // The lanes get their final size before a helper starts, because helpers keep references into
    // this vector while converting.
    m_lanes.resize(static_cast<std::size_t>(workers));
    m_generation = 0;
    m_stop = false;
    for (int i = 1; i < workers; ++i) m_helpers.emplace_back([this, i] { HelperLoop(i); });
    return 0;
}

int BandedConverter::Convert(const std::uint8_t* source, int sourceStride, std::uint8_t* const planes[4],
                             const int strides[4])
{
    if (m_lanes.empty() || source == nullptr) return AVERROR(EINVAL);
    Job job;
    job.source = source;
    job.sourceStride = sourceStride;
    for (int p = 0; p < 4; ++p) {
        job.planes[p] = planes[p];
        job.strides[p] = strides[p];
    }
    // Without helpers the picture goes through one context in one call, needing neither margins
    // nor scratch.
    if (m_helpers.empty()) return ConvertRows(m_lanes[0], job, 0, m_height);

    // These resets need no lock: the previous call returned only after m_busy reached 0, so no
    // helper is taking chunks. This also means that only one Convert may run at a time.
    m_error = 0;
    m_nextChunk = 0;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_job = job;
        m_busy = static_cast<int>(m_helpers.size());
        ++m_generation;
    }
    m_start.notify_all();
    RunChunks(m_lanes[0], job);
    std::unique_lock<std::mutex> guard(m_lock);
    // Waits even for helpers that got no chunk, since they still read the counter, and the
    // picture's buffers must stay valid until the last one is done.
    m_done.wait(guard, [this] { return m_busy == 0; });
    return m_error;
}

void BandedConverter::Close()
{
    {
        // Setting the flag under the lock keeps a helper from missing it between testing its
        // condition and going to sleep.
        std::lock_guard<std::mutex> guard(m_lock);
        m_stop = true;
    }
    m_start.notify_all();
    for (std::thread& helper : m_helpers) helper.join();
    m_helpers.clear();
    for (Lane& lane : m_lanes) {
        for (auto& entry : lane.contexts) sws_freeContext(entry.second);
        av_frame_free(&lane.scratch);
    }
    m_lanes.clear();
}

SwsContext* BandedConverter::ContextFor(Lane& lane, int rows)
{
    // Width and format are fixed while open, so the row count alone identifies a context. Chunks
    // at the picture's edges have fewer rows than inner ones, so a lane holds just a few entries
    // and a linear search is enough.
    for (const auto& entry : lane.contexts) {
        if (entry.first == rows) return entry.second;
    }
    SwsContext* context = sws_getContext(m_width, rows, AV_PIX_FMT_BGR24, m_width, rows, m_format, SWS_BILINEAR,
                                         nullptr, nullptr, nullptr);
    if (context != nullptr) lane.contexts.emplace_back(rows, context);
    return context;
}

int BandedConverter::Scale(Lane& lane, const std::uint8_t* top, int stride, int rows, std::uint8_t* const planes[4],
                           const int strides[4])
{
    SwsContext* context = ContextFor(lane, rows);
    if (context == nullptr) return AVERROR(ENOMEM);
    const std::uint8_t* source[1] = {top};
    const int sourceStride[1] = {stride};
    sws_scale(context, source, sourceStride, 0, rows, planes, strides);
    return 0;
}

int BandedConverter::ConvertRows(Lane& lane, const Job& job, int firstRow, int endRow)
{
    std::uint8_t* planes[4] = {};
    for (int p = 0; p < m_planes; ++p)
        planes[p] = job.planes[p] + static_cast<std::ptrdiff_t>(firstRow >> Shift(p)) * job.strides[p];
    return Scale(lane, Row(job, firstRow), job.sourceStride, endRow - firstRow, planes, job.strides);
}

int BandedConverter::ConvertChunk(Lane& lane, const Job& job, int chunk)
{
    const int first = chunk * m_chunkRows;
    const int end = std::min(m_height, first + m_chunkRows);
    if (m_margin == 0) return ConvertRows(lane, job, first, end);

    // Made on the lane's first chunk and kept for later pictures until Close. Its height fits an
    // inner chunk with both margins, for example 256 + 32 = 288 rows.
    if (lane.scratch == nullptr) {
        AVFrame* scratch = av_frame_alloc();
        if (scratch == nullptr) return AVERROR(ENOMEM);
        scratch->format = m_format;
        scratch->width = m_width;
        scratch->height = m_chunkRows + 2 * m_margin;
        if (av_frame_get_buffer(scratch, 0) < 0) {
            av_frame_free(&scratch);
            return AVERROR(ENOMEM);
        }
        lane.scratch = scratch;
    }
    // Margins are cut off at the picture's edges. For chunk 1 of 256 rows in a 1000-row picture,
    // rows 240 to 528 are converted and 256 to 512 kept.
    const int from = std::max(0, first - m_margin);
    const int to = std::min(m_height, end + m_margin);
    const int result = Scale(lane, Row(job, from), job.sourceStride, to - from, lane.scratch->data,
                             lane.scratch->linesize);
    if (result < 0) return result;
    // Only the chunk's own rows leave the scratch; `from` is even, so its chroma
    // rows start at from >> shift.
    for (int p = 0; p < m_planes; ++p) {
        const int shift = Shift(p);
        const int endRow = (end + (1 << shift) - 1) >> shift;
        // In that example with a shift of 1, chroma rows 128 to 255 are copied, starting at
        // scratch row 128 - 120 = 8.
        for (int row = first >> shift; row < endRow; ++row)
            std::memcpy(job.planes[p] + static_cast<std::ptrdiff_t>(row) * job.strides[p],
                        lane.scratch->data[p] + static_cast<std::ptrdiff_t>(row - (from >> shift)) *
                                                    lane.scratch->linesize[p],
                        static_cast<std::size_t>(m_planeBytes[p]));
    }
    return 0;
}

void BandedConverter::RunChunks(Lane& lane, const Job& job)
{
    // Each worker's last fetch goes past the end, so 12 chunks and 4 workers leave the counter at
    // 16.
    for (int chunk = m_nextChunk.fetch_add(1); chunk < m_chunks; chunk = m_nextChunk.fetch_add(1)) {
        const int result = ConvertChunk(lane, job, chunk);
        int none = 0;
        // Only the first error is stored, as the exchange succeeds only while m_error is 0. The
        // remaining chunks are still converted.
        if (result < 0) m_error.compare_exchange_strong(none, result);
    }
}

void BandedConverter::HelperLoop(int index)
{
    SetThreadName("record-convert");
    std::uint64_t seen = 0;
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> guard(m_lock);
            // Comparing generations, not relying on the notification, lets a helper that starts
            // late still find a picture already posted.
            m_start.wait(guard, [&] { return m_stop || m_generation != seen; });
            if (m_stop) return;
            seen = m_generation;
            job = m_job;
        }
        RunChunks(m_lanes[static_cast<std::size_t>(index)], job);
        std::lock_guard<std::mutex> guard(m_lock);
        if (--m_busy == 0) m_done.notify_one();
    }
}

} // namespace oscura_avi
