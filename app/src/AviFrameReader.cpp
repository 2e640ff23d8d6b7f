/*
 * Works in three steps that depend on each other: Open finds the video stream and sizes the
 * buffer, ReadFrame decodes from the start and converts one picture into that buffer, and
 * SaveBitmap puts BMP headers before its rows. The buffer keeps the size the stream announced at
 * opening, and a decoded picture of another size is scaled to it. ReadFrame clears m_bHasFrame
 * before it decodes and sets it only after a full conversion, so SaveBitmap gives nothing after a
 * failed decode.
 */
#include "AviFrameReader.h"

#include <QFile>
#include <QFileInfo>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace {

// Packets read while looking for one frame; a file that yields none by then is
// taken as unreadable rather than scanned to its end.
constexpr int kMaxPackets = 4096;

// Writes the low byte first whatever the machine's byte order, so 24 becomes the bytes 18 00 in
// hex. The array must already reach past the position.
void PutLe16(QByteArray& b, int at, quint16 v)
{
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

void PutLe32(QByteArray& b, int at, quint32 v)
{
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

} // namespace

CAviFrameReader::~CAviFrameReader()
{
    Close();
}

BOOL CAviFrameReader::Open(const QString& path)
{
    Close();
    m_strPath = path;
    const QFileInfo info(path);
    if (!info.isFile()) return FALSE;

    // Always the AVI demuxer over the plain file protocol: a file named like a URL or
    // holding a playlist must never make the reader fetch or open anything else.
    const AVInputFormat* avi = av_find_input_format("avi");
    if (!avi) return FALSE;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const QByteArray url = "file:" + QFile::encodeName(info.absoluteFilePath());
    int rc = avformat_open_input(&m_pFormat, url.constData(), avi, &options);
    // FFmpeg leaves the options it did not use in the dictionary, so it is freed whether or not
    // the open worked.
    av_dict_free(&options);
    if (rc < 0) {
        // A failed avformat_open_input has already freed the context, so there is nothing to
        // close.
        m_pFormat = nullptr;
        return FALSE;
    }
    if (avformat_find_stream_info(m_pFormat, nullptr) < 0) {
        Close();
        return FALSE;
    }
    const AVCodec* decoder = nullptr;
    m_nStream = av_find_best_stream(m_pFormat, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (m_nStream < 0 || !decoder) {
        Close();
        return FALSE;
    }
    const AVCodecParameters* par = m_pFormat->streams[m_nStream]->codecpar;
    // The limit also keeps the later arithmetic in range: both sides fit a WORD, and the largest
    // frame is 16384 x 16384 x 3 = 805306368 bytes, which still fits an int.
    if (par->width <= 0 || par->height <= 0 || par->width > kMaxSide || par->height > kMaxSide) {
        Close();
        return FALSE;
    }
    m_pCodec = avcodec_alloc_context3(decoder);
    if (!m_pCodec || avcodec_parameters_to_context(m_pCodec, par) < 0) {
        Close();
        return FALSE;
    }
    m_pCodec->thread_count = 1; // one worker decodes one thumbnail
    if (avcodec_open2(m_pCodec, decoder, nullptr) < 0) {
        Close();
        return FALSE;
    }
    m_nWidth = static_cast<WORD>(par->width);
    m_nHeight = static_cast<WORD>(par->height);
    m_frame.assign(static_cast<size_t>(m_nWidth) * m_nHeight * 3, 0);
    return TRUE;
}

BOOL CAviFrameReader::ReadFrame(int sample)
{
    if (!m_pFormat || !m_pCodec || sample < 0) return FALSE;
    m_bHasFrame = false;
    // Goes back to the start and drops what the decoder still holds, so that sample counts from 0
    // on each call.
    av_seek_frame(m_pFormat, m_nStream, 0, AVSEEK_FLAG_BACKWARD);
    avcodec_flush_buffers(m_pCodec);

    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    // Holds the newest decoded picture. With sample 2 and a video of two frames, decoded stops at
    // 2 and the second frame is still here to be used.
    AVFrame* kept = av_frame_alloc();
    if (!packet || !frame || !kept) {
        av_packet_free(&packet);
        av_frame_free(&frame);
        av_frame_free(&kept);
        return FALSE;
    }

    int decoded = 0;
    bool draining = false;
    for (int packets = 0; packets < kMaxPackets && decoded <= sample;) {
        if (!draining) {
            const int rc = av_read_frame(m_pFormat, packet);
            if (rc < 0) {
                draining = true;
                // A null packet tells the decoder that the input has ended, and it then hands out
                // the frames it was holding back.
                avcodec_send_packet(m_pCodec, nullptr);
            } else {
                // Packets of other streams, such as sound, count towards the limit too.
                ++packets;
                if (packet->stream_index == m_nStream) avcodec_send_packet(m_pCodec, packet);
                av_packet_unref(packet);
            }
        }
        int rc = 0;
        // One packet may yield no frame or several, so the decoder is emptied before the next
        // packet is read.
        while (decoded <= sample && (rc = avcodec_receive_frame(m_pCodec, frame)) == 0) {
            // The move below overwrites its target without releasing it, so the older picture must
            // be let go first.
            av_frame_unref(kept);
            av_frame_move_ref(kept, frame);
            ++decoded;
        }
        if (draining && rc != 0) break; // nothing more to come
    }

    bool ok = false;
    if (decoded > 0 && kept->width > 0 && kept->height > 0) {
        // Size and format come from the decoded picture, not from the stream's header, since the
        // two can differ.
        SwsContext* sws = sws_getContext(kept->width, kept->height, static_cast<AVPixelFormat>(kept->format), m_nWidth,
                                         m_nHeight, AV_PIX_FMT_BGR24, SWS_POINT, nullptr, nullptr, nullptr);
        // swscale's converters may write a few pixels past a row's end (whole blocks of
        // pixels for some widths): it writes into a buffer laid out as FFmpeg lays out
        // its own (aligned rows, slack after the last), never into the tight frame.
        uint8_t* dst[4] = {};
        int dstStride[4] = {};
        if (sws && av_image_alloc(dst, dstStride, m_nWidth, m_nHeight, AV_PIX_FMT_BGR24, 64) >= 0) {
            // Fewer rows written than the frame has counts as a failure.
            ok = sws_scale(sws, kept->data, kept->linesize, 0, kept->height, dst, dstStride) == m_nHeight;
            const size_t rowBytes = static_cast<size_t>(m_nWidth) * 3;
            for (int y = 0; ok && y < m_nHeight; ++y)
                std::memcpy(m_frame.data() + y * rowBytes, dst[0] + static_cast<ptrdiff_t>(y) * dstStride[0], rowBytes);
            av_freep(&dst[0]);
        }
        sws_freeContext(sws);
    }
    av_packet_free(&packet);
    av_frame_free(&frame);
    av_frame_free(&kept);
    m_bHasFrame = ok;
    return ok ? TRUE : FALSE;
}

BOOL CAviFrameReader::SaveBitmap(QByteArray& out) const
{
    out.clear();
    if (!m_bHasFrame) return FALSE;
    const int rowBytes = m_nWidth * 3;
    // Rounds up to a multiple of four: a width of 5 gives 15 bytes and a stride of 16, while a
    // width of 4 stays at 12.
    const int stride = (rowBytes + 3) & ~3;
    const qint64 imageSize = static_cast<qint64>(stride) * m_nHeight;
    constexpr int kHeaders = 14 + 40;
    // Zero-filled, so the header fields not written below and the padding after each row are 0.
    out = QByteArray(static_cast<qsizetype>(kHeaders + imageSize), '\0');
    // File header.
    out[0] = 'B';
    out[1] = 'M';
    PutLe32(out, 2, static_cast<quint32>(kHeaders + imageSize));
    PutLe32(out, 10, kHeaders);
    // Bitmap header: 24-bit, uncompressed, bottom-up.
    PutLe32(out, 14, 40);
    PutLe32(out, 18, m_nWidth);
    PutLe32(out, 22, m_nHeight);
    PutLe16(out, 26, 1);
    PutLe16(out, 28, 24);
    PutLe32(out, 30, 0);
    PutLe32(out, 34, static_cast<quint32>(imageSize));
    char* pixels = out.data() + kHeaders;
    for (int y = 0; y < m_nHeight; ++y) {
        // Row 0 of the file is the bottom row of the picture: with a height of 3, y = 0 copies row
        // 2.
        const unsigned char* src = m_frame.data() + static_cast<size_t>(m_nHeight - 1 - y) * rowBytes;
        std::memcpy(pixels + static_cast<qint64>(y) * stride, src, static_cast<size_t>(rowBytes));
    }
    return TRUE;
}

void CAviFrameReader::Close()
{
    if (m_pCodec) avcodec_free_context(&m_pCodec);
    if (m_pFormat) avformat_close_input(&m_pFormat);
    m_pCodec = nullptr;
    m_pFormat = nullptr;
    m_nStream = -1;
    m_frame.clear();
    // clear() alone keeps the capacity, which can be large for a big video.
    m_frame.shrink_to_fit();
    m_bHasFrame = false;
}
