// One AVI file: libswscale turns the bottom-up BGR rows the right way up into the
// encoder's format (in chunks on a few threads), libavcodec encodes every frame as
// a key frame, libavformat's AVI muxer writes through our own I/O callbacks.
// Uncompressed frames skip the encoder: each is one packet of bottom-up rows padded
// to 4 bytes, and the "BottomUp" marker tells the muxer to keep the header's height
// positive.
#include "AviPartFile.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/mathematics.h>
#include <libavutil/mem.h>
}

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace oscura_avi {
namespace {

constexpr int kIoBufferBytes = 256 * 1024;
// Header lists, the OpenDML super index, the RIFF/AVIX and index chunk headers.
constexpr std::int64_t kFixedBytes = 64 * 1024;
// Per frame: chunk header (8), idx1 entry (16), OpenDML standard index entry (8).
constexpr std::int64_t kIndexBytesPerFrame = 24;
constexpr std::int64_t kChunkHeaderBytes = 8;
// The disk reserve grows in steps so a recording does not allocate per frame.
constexpr std::int64_t kReserveStep = 32 * 1024 * 1024;
// MPEG-4 fixed quantiser: near-transparent for microscope pictures.
constexpr int kQuantiser = 3;

std::int64_t IndexBytes(std::int64_t frames)
{
    return kFixedBytes + kIndexBytesPerFrame * frames;
}

int PaddedRow(int width)
{
    return (width * 3 + 3) & ~3;
}

} // namespace

void StreamTimeBase(const AviCodec& codec, int rate, int* num, int* den)
{
    if (rate <= 0) rate = 1;
    av_reduce(num, den, 1000000, rate, INT_MAX);
    if (codec.mpeg4TimeBase && *den > 65535) av_reduce(num, den, 1000000, rate, 65535);
}

std::int64_t UncompressedFrameBytes(int width, int height)
{
    return static_cast<std::int64_t>(PaddedRow(width)) * height + kChunkHeaderBytes + kIndexBytesPerFrame;
}

std::int64_t FramesPerPart(std::int64_t budget, int width, int height)
{
    const std::int64_t perFrame = UncompressedFrameBytes(width, height);
    return std::max<std::int64_t>(1, (budget - kFixedBytes) / perFrame);
}

AviPartFile::~AviPartFile()
{
    Finish();
}

int AviPartFile::Open(const QString& path, const AviCodec& codec, int width, int height, int rate, bool exclusive)
{
    Finish();
    m_codec = &codec;
    m_path = path;
    m_width = width;
    m_height = height;
    m_rowBytes = width * 3;
    m_paddedRowBytes = PaddedRow(width);
    m_position = m_end = m_allocated = 0;
    m_nextPts = m_frames = 0;
    m_error = 0;
    m_headerWritten = false;
    m_named = false;
    if (width <= 0 || height <= 0 || path.isEmpty()) return AVERROR(EINVAL);

    int num = 1;
    int den = 1;
    StreamTimeBase(codec, rate, &num, &den);
    m_timeBase = AVRational{num, den};

    int result = 0;
    m_packet = av_packet_alloc();
    if (m_packet == nullptr) return Fail(AVERROR(ENOMEM));

    if (!codec.uncompressed) {
        const AVCodec* encoder = avcodec_find_encoder_by_name(codec.encoder);
        const AVPixelFormat format = av_get_pix_fmt(codec.pixelFormat);
        if (encoder == nullptr || format == AV_PIX_FMT_NONE) return Fail(AVERROR_ENCODER_NOT_FOUND);
        m_encoder = avcodec_alloc_context3(encoder);
        if (m_encoder == nullptr) return Fail(AVERROR(ENOMEM));
        m_encoder->width = width;
        m_encoder->height = height;
        m_encoder->pix_fmt = format;
        m_encoder->time_base = AVRational{num, den};
        m_encoder->framerate = AVRational{den, num};
        m_encoder->gop_size = 0; // intra only
        m_encoder->max_b_frames = 0;
        m_encoder->flags |= AV_CODEC_FLAG_QSCALE;
        m_encoder->global_quality = FF_QP2LAMBDA * kQuantiser;
        // Large frames outrun one encoding thread: slices of one frame in parallel
        // where the encoder cuts slices (MPEG-4). Not huffyuv's frame threads: each
        // holds frames of its own (some 110 MB more at 2592 x 1944) and with two it
        // wrote fewer frames per second than with one.
        if (encoder->capabilities & AV_CODEC_CAP_SLICE_THREADS) {
            m_encoder->thread_type = FF_THREAD_SLICE;
            m_encoder->thread_count = std::min(4, BandedConverter::UsableCpus());
        } else {
            m_encoder->thread_count = 1;
        }
        if ((result = avcodec_open2(m_encoder, encoder, nullptr)) < 0) return Fail(result);

        const int workers = std::min(BandedConverter::kMaxWorkers, BandedConverter::UsableCpus());
        if ((result = m_convert.Open(width, height, format, workers)) < 0) return Fail(result);
    }

    if ((result = avformat_alloc_output_context2(&m_format, nullptr, "avi", nullptr)) < 0) return Fail(result);
    m_stream = avformat_new_stream(m_format, nullptr);
    if (m_stream == nullptr) return Fail(AVERROR(ENOMEM));
    m_stream->time_base = AVRational{num, den};
    m_stream->avg_frame_rate = AVRational{den, num};
    if (m_encoder != nullptr) {
        if ((result = avcodec_parameters_from_context(m_stream->codecpar, m_encoder)) < 0) return Fail(result);
    } else {
        AVCodecParameters* par = m_stream->codecpar;
        par->codec_type = AVMEDIA_TYPE_VIDEO;
        par->codec_id = AV_CODEC_ID_RAWVIDEO;
        par->format = AV_PIX_FMT_BGR24;
        par->width = width;
        par->height = height;
        par->bits_per_coded_sample = 24;
        static const char kBottomUp[] = "BottomUp";
        par->extradata = static_cast<std::uint8_t*>(av_mallocz(sizeof kBottomUp + AV_INPUT_BUFFER_PADDING_SIZE));
        if (par->extradata == nullptr) return Fail(AVERROR(ENOMEM));
        std::memcpy(par->extradata, kBottomUp, sizeof kBottomUp);
        par->extradata_size = sizeof kBottomUp;
    }
    m_stream->codecpar->codec_tag = codec.tag;
    if (codec.uncompressed) {
        m_rawBuffer = av_buffer_alloc(m_paddedRowBytes * height + AV_INPUT_BUFFER_PADDING_SIZE);
        if (m_rawBuffer == nullptr) return Fail(AVERROR(ENOMEM));
    }

    m_exclusive = exclusive;
    if ((result = CreateFile()) < 0) return Fail(result);

    rlimit limit{};
    m_sizeLimit = (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
                      ? static_cast<std::int64_t>(limit.rlim_cur)
                      : -1;

    auto* buffer = static_cast<std::uint8_t*>(av_malloc(kIoBufferBytes));
    if (buffer == nullptr) result = AVERROR(ENOMEM);
    if (result == 0) {
        m_io = avio_alloc_context(buffer, kIoBufferBytes, 1, this, nullptr, &AviPartFile::WriteBytes,
                                  &AviPartFile::Seek);
        if (m_io == nullptr) {
            av_free(buffer);
            result = AVERROR(ENOMEM);
        }
    }
    if (result == 0) {
        m_format->pb = m_io;
        // Only the room the header and a one-frame index take: the reserve in steps
        // starts with the first frame, so a recording that ends before one (a
        // killed program) leaves no megabytes of nothing behind.
        result = Reserve(IndexBytes(1), false);
    }
    if (result == 0 && (result = avformat_write_header(m_format, nullptr)) >= 0) {
        m_headerWritten = true;
        avio_flush(m_io);
        result = m_io->error;
    }
    if (result < 0) {
        const bool created = m_named;
        Release();
        if (created) QFile::remove(path);
        return result;
    }
    return 0;
}

// Where the folder's file system allows it the file is made without a name and
// gets its name once it holds a frame (or when it is finished): a recording killed
// before its first frame leaves nothing. Elsewhere the file is made under its
// name, its header written at once, so what such a kill leaves is a small file
// that players read as an empty video.
int AviPartFile::CreateFile()
{
    const QByteArray name = QFile::encodeName(m_path);
    // What naming would refuse later is refused now, as a file made by name is.
    struct stat existing {};
    if (::stat(name.constData(), &existing) == 0) {
        if (m_exclusive) return AVERROR(EEXIST);
        if (S_ISDIR(existing.st_mode)) return AVERROR(EISDIR);
    }
    const QByteArray folder = QFile::encodeName(QFileInfo(m_path).absolutePath());
    do {
        m_fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    } while (m_fd < 0 && errno == EINTR);
    if (m_fd >= 0) {
        m_named = false;
        return 0;
    }
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (m_exclusive ? O_EXCL : O_TRUNC);
    do {
        m_fd = ::open(name.constData(), flags, 0666);
    } while (m_fd < 0 && errno == EINTR);
    if (m_fd < 0) return AVERROR(errno);
    m_named = true;
    return 0;
}

// Gives the unnamed file its name: a part takes a free name only, the first file
// replaces what the caller chose to replace, in one step.
int AviPartFile::Name()
{
    if (m_named) return 0;
    const QByteArray self = QByteArray("/proc/self/fd/") + QByteArray::number(m_fd);
    const QByteArray name = QFile::encodeName(m_path);
    if (m_exclusive) {
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) != 0)
            return AVERROR(errno);
    } else {
        const QFileInfo target(m_path);
        const QByteArray staging =
            QFile::encodeName(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                              QStringLiteral(".%1.recording").arg(::getpid()));
        ::unlink(staging.constData());
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, staging.constData(), AT_SYMLINK_FOLLOW) != 0)
            return AVERROR(errno);
        if (::rename(staging.constData(), name.constData()) != 0) {
            const int error = errno;
            ::unlink(staging.constData());
            return AVERROR(error);
        }
    }
    m_named = true;
    return 0;
}

int AviPartFile::Fail(int error)
{
    Release();
    return error;
}

int AviPartFile::Write(const std::uint8_t* pixels)
{
    if (!IsOpen()) return AVERROR(EINVAL);
    if (m_error < 0) return m_error;
    if (pixels == nullptr) return AVERROR(EINVAL);

    if (m_encoder == nullptr) {
        const int size = m_paddedRowBytes * m_height;
        // The muxer is done with a packet when av_write_frame returns, so the buffer
        // is normally ours again; should it still hold it, take a fresh one.
        if (!av_buffer_is_writable(m_rawBuffer)) {
            av_buffer_unref(&m_rawBuffer);
            m_rawBuffer = av_buffer_alloc(size + AV_INPUT_BUFFER_PADDING_SIZE);
            if (m_rawBuffer == nullptr) return NoteError(AVERROR(ENOMEM));
        }
        m_packet->buf = av_buffer_ref(m_rawBuffer);
        if (m_packet->buf == nullptr) return NoteError(AVERROR(ENOMEM));
        m_packet->data = m_packet->buf->data;
        m_packet->size = size;
        // Rows stay bottom-up as the file stores them; only the padding is added.
        std::uint8_t* out = m_packet->data;
        for (int y = 0; y < m_height; ++y) {
            std::memcpy(out, pixels + static_cast<std::ptrdiff_t>(y) * m_rowBytes, m_rowBytes);
            std::memset(out + m_rowBytes, 0, m_paddedRowBytes - m_rowBytes);
            out += m_paddedRowBytes;
        }
        m_packet->pts = m_packet->dts = m_nextPts++;
        m_packet->duration = 1;
        m_packet->flags |= AV_PKT_FLAG_KEY;
        av_packet_rescale_ts(m_packet, m_timeBase, m_stream->time_base);
        const int result = Mux(m_packet);
        av_packet_unref(m_packet);
        return result;
    }

    AVFrame* frame = FreeInput();
    if (frame == nullptr) return NoteError(AVERROR(ENOMEM));
    // The encoders take top-down pictures: start at the last stored row and step back.
    const int converted = m_convert.Convert(pixels + static_cast<std::ptrdiff_t>(m_height - 1) * m_rowBytes,
                                            -m_rowBytes, frame->data, frame->linesize);
    if (converted < 0) return NoteError(converted);
    frame->pts = m_nextPts++;
    frame->pict_type = AV_PICTURE_TYPE_I;
    frame->quality = m_encoder->global_quality;
    return Encode(frame);
}

AVFrame* AviPartFile::FreeInput()
{
    for (AVFrame* frame : m_inputs) {
        if (av_frame_is_writable(frame)) return frame;
    }
    AVFrame* frame = av_frame_alloc();
    if (frame == nullptr) return nullptr;
    frame->format = m_encoder->pix_fmt;
    frame->width = m_width;
    frame->height = m_height;
    if (av_frame_get_buffer(frame, 0) < 0) {
        av_frame_free(&frame);
        return nullptr;
    }
    m_inputs.push_back(frame);
    return frame;
}

int AviPartFile::Encode(AVFrame* frame)
{
    int result = avcodec_send_frame(m_encoder, frame);
    if (result < 0) return NoteError(result);
    for (;;) {
        result = avcodec_receive_packet(m_encoder, m_packet);
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return m_error;
        if (result < 0) return NoteError(result);
        av_packet_rescale_ts(m_packet, m_encoder->time_base, m_stream->time_base);
        m_packet->stream_index = 0;
        if (m_error == 0) Mux(m_packet);
        av_packet_unref(m_packet);
    }
}

int AviPartFile::Mux(AVPacket* packet)
{
    if (m_error < 0) return m_error;
    packet->stream_index = 0;
    // Room for this chunk and for the index with it, before a byte of it is written.
    const std::int64_t end = avio_tell(m_io) + kChunkHeaderBytes + packet->size + 1 + IndexBytes(m_frames + 1);
    int result = Reserve(end);
    if (result == 0) result = av_write_frame(m_format, packet);
    if (result < 0) return NoteError(result);
    ++m_frames;
    if (!m_named) {
        // The file takes its name with its first frame on disk.
        avio_flush(m_io);
        result = m_io->error < 0 ? m_io->error : Name();
        if (result < 0) return NoteError(result);
    }
    return 0;
}

int AviPartFile::Finish()
{
    if (!IsOpen()) return 0;
    int result = m_error;
    if (m_encoder != nullptr && m_headerWritten) {
        const int drained = Encode(nullptr);
        if (result == 0) result = drained;
    }
    if (m_headerWritten) {
        // After a frame failed for room, the index still fits the reserve.
        const int trailer = av_write_trailer(m_format);
        if (result == 0 && trailer < 0) result = trailer;
    }
    avio_flush(m_io);
    if (result == 0 && m_io->error < 0) result = m_io->error;
    if (m_fd >= 0 && ::ftruncate(m_fd, m_end) != 0 && result == 0) result = AVERROR(errno);
    // Finished before a frame: the empty recording still gets its name.
    if (m_fd >= 0 && !m_named && m_headerWritten) {
        const int named = Name();
        if (result == 0) result = named;
    }
    if (m_fd >= 0 && ::close(m_fd) != 0 && result == 0) result = AVERROR(errno);
    m_fd = -1;
    Release();
    return result;
}

int AviPartFile::Reserve(std::int64_t end, bool inSteps)
{
    if (end <= m_allocated) return 0;
    if (m_sizeLimit >= 0 && end > m_sizeLimit) return AVERROR(EFBIG);
    std::int64_t target = inSteps ? std::max(end, m_allocated + kReserveStep) : end;
    if (m_sizeLimit >= 0) target = std::min(target, m_sizeLimit);
    int result = 0;
    do {
        result = posix_fallocate(m_fd, m_allocated, target - m_allocated);
    } while (result == EINTR);
    if (result != 0 && target > end) {
        target = end;
        do {
            result = posix_fallocate(m_fd, m_allocated, target - m_allocated);
        } while (result == EINTR);
    }
    if (result != 0) return AVERROR(result);
    m_allocated = target;
    return 0;
}

int AviPartFile::WriteBytes(void* opaque, std::uint8_t* data, int size)
{
    auto* self = static_cast<AviPartFile*>(opaque);
    int done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(self->m_fd, data + done, static_cast<std::size_t>(size - done), self->m_position);
        if (n < 0) {
            if (errno == EINTR) continue;
            return AVERROR(errno);
        }
        if (n == 0) return AVERROR(EIO);
        done += static_cast<int>(n);
        self->m_position += n;
        self->m_end = std::max(self->m_end, self->m_position);
    }
    return done;
}

std::int64_t AviPartFile::Seek(void* opaque, std::int64_t offset, int whence)
{
    auto* self = static_cast<AviPartFile*>(opaque);
    switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE: return self->m_end;
    case SEEK_SET: break;
    case SEEK_CUR: offset += self->m_position; break;
    case SEEK_END: offset += self->m_end; break;
    default: return AVERROR(EINVAL);
    }
    if (offset < 0) return AVERROR(EINVAL);
    self->m_position = offset;
    return offset;
}

void AviPartFile::Release()
{
    if (m_format != nullptr) {
        m_format->pb = nullptr;
        avformat_free_context(m_format);
        m_format = nullptr;
    }
    m_stream = nullptr;
    if (m_io != nullptr) {
        av_freep(&m_io->buffer);
        avio_context_free(&m_io);
    }
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    avcodec_free_context(&m_encoder);
    m_convert.Close();
    for (AVFrame*& frame : m_inputs) av_frame_free(&frame);
    m_inputs.clear();
    av_buffer_unref(&m_rawBuffer);
    av_packet_free(&m_packet);
    m_headerWritten = false;
}

} // namespace oscura_avi
