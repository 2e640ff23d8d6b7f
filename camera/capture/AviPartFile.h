// One file of an AVI recording: pixel conversion, encoder and AVI muxer over a file
// descriptor of our own. The file keeps the room its index will need reserved on
// disk ahead of the frames, so a full disk or a file-size limit ends the file with
// its index written rather than cut short. Used by the recorder's writer thread only.
#pragma once

#include "AviCodecTable.h"
#include "BandedConverter.h"

#include <QString>

#include <cstdint>
#include <vector>

extern "C" {
#include <libavutil/rational.h>
}

struct AVBufferRef;
struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVIOContext;
struct AVPacket;
struct AVStream;

namespace oscura_avi {

// Stream time base of `rate` frames per 1,000,000 s (1,000,000 / rate seconds a
// frame), reduced; for encoders that need it the denominator stays within 65535.
void StreamTimeBase(const AviCodec& codec, int rate, int* num, int* den);

// File bytes one uncompressed frame costs: rows padded to 4 bytes, its chunk header
// and its entries in both indexes.
std::int64_t UncompressedFrameBytes(int width, int height);
// Frames an uncompressed file of at most `budget` bytes holds, headers and index
// included (at least 1).
std::int64_t FramesPerPart(std::int64_t budget, int width, int height);

class AviPartFile {
public:
    AviPartFile() = default;
    ~AviPartFile();
    AviPartFile(const AviPartFile&) = delete;
    AviPartFile& operator=(const AviPartFile&) = delete;

    // Sets up the encoder, then creates the file and writes its header. exclusive:
    // an existing file is left as it is and the result is AVERROR(EEXIST); otherwise
    // it is replaced. 0 or a negative AVERROR code; on failure no file is left behind.
    // The file appears under its name with its first frame (or when finished), where
    // the file system allows files without a name; elsewhere at once, header written.
    int Open(const QString& path, const AviCodec& codec, int width, int height, int rate, bool exclusive);

    // One frame of bottom-up BGR rows, width x 3 bytes each, no padding. 0 or a
    // negative AVERROR code; after an error the file takes no further frames.
    int Write(const std::uint8_t* pixels);

    // Drains the encoder, writes the index, gives back the unused reserve and closes
    // the file. 0 or the first error met (including one Write reported).
    int Finish();

    bool IsOpen() const { return m_format != nullptr; }
    const QString& Path() const { return m_path; }
    // Frames in the file so far.
    std::int64_t Frames() const { return m_frames; }

private:
    int Encode(AVFrame* frame);
    // A frame of the encoder's format that the encoder no longer holds.
    AVFrame* FreeInput();
    int Mux(AVPacket* packet);
    // Makes sure the file has `end` bytes allocated on disk, in steps unless told.
    int Reserve(std::int64_t end, bool inSteps = true);
    // Makes the file: unnamed where the file system allows, else under m_path.
    int CreateFile();
    // Gives an unnamed file its name m_path.
    int Name();
    void Release();
    int Fail(int error);
    // Keeps the first error.
    int NoteError(int error) { return m_error < 0 ? m_error : (m_error = error); }

    static int WriteBytes(void* opaque, std::uint8_t* data, int size);
    static std::int64_t Seek(void* opaque, std::int64_t offset, int whence);

    const AviCodec* m_codec = nullptr;
    QString m_path;
    int m_width = 0;
    int m_height = 0;
    int m_rowBytes = 0;       // one input row
    int m_paddedRowBytes = 0; // one stored uncompressed row

    AVCodecContext* m_encoder = nullptr; // null for uncompressed frames
    BandedConverter m_convert; // BGR into the encoder's format, on a few threads
    // Pictures for the encoder, reused once it lets go of them (frame threads hold
    // a few), so a recording does not allocate per frame.
    std::vector<AVFrame*> m_inputs;
    AVBufferRef* m_rawBuffer = nullptr; // uncompressed: the packet's bytes, reused
    AVPacket* m_packet = nullptr;
    AVFormatContext* m_format = nullptr;
    AVStream* m_stream = nullptr;
    AVIOContext* m_io = nullptr;
    bool m_headerWritten = false;

    int m_fd = -1;
    bool m_exclusive = false; // a part: takes a free name only
    bool m_named = false;     // the file is under m_path (made so, or named since)
    std::int64_t m_position = 0;  // where the muxer writes next
    std::int64_t m_end = 0;       // bytes written so far: the file's final size
    std::int64_t m_allocated = 0; // bytes allocated on disk (the file's size while open)
    std::int64_t m_sizeLimit = -1; // the process's file-size limit, -1 for none

    AVRational m_timeBase{1, 1}; // of the frames we number
    std::int64_t m_nextPts = 0;
    std::int64_t m_frames = 0;
    int m_error = 0; // first error; stops further frames
};

} // namespace oscura_avi
