// The read-back side of the recorder tests: demux every packet, decode every
// picture, convert it to RGB with libswscale.
#include "AviReadBack.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <QFile>

#include <cstring>

namespace {

// Owns the libav objects of one read, so every early return in ReadAvi releases them. The free
// functions accept null pointers, which covers a file that failed to open or has no decoder.
struct Demuxer {
    AVFormatContext* format = nullptr;
    AVCodecContext* decoder = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    ~Demuxer()
    {
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&decoder);
        avformat_close_input(&format);
    }
};

QImage ToRgb(const AVFrame* frame)
{
    // Converted into a frame of libav's own alignment first: libswscale's unscaled
    // converters may leave the last pixels of a row alone for other strides.
    AVFrame* rgb = av_frame_alloc();
    rgb->format = AV_PIX_FMT_RGB24;
    rgb->width = frame->width;
    rgb->height = frame->height;
    // Source and target have the same size, so just the pixel format changes and no scaling blurs
    // the values.
    SwsContext* sws = sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                     frame->width, frame->height, AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr,
                                     nullptr);
    QImage image;
    if (sws != nullptr && av_frame_get_buffer(rgb, 0) == 0) {
        sws_scale(sws, frame->data, frame->linesize, 0, frame->height, rgb->data, rgb->linesize);
        image = QImage(frame->width, frame->height, QImage::Format_RGB888);
        // Rows are copied one by one because the two images pad them differently: 10 pixels are 30
        // bytes, but a QImage row takes 32. If the conversion could not be set up, the image stays
        // null.
        for (int y = 0; y < frame->height; ++y)
            std::memcpy(image.scanLine(y), rgb->data[0] + static_cast<std::ptrdiff_t>(y) * rgb->linesize[0],
                        static_cast<std::size_t>(frame->width) * 3);
    }
    sws_freeContext(sws);
    av_frame_free(&rgb);
    return image;
}

} // namespace

AviReadBack ReadAvi(const QString& path)
{
    AviReadBack r;
    Demuxer d;
    const QByteArray name = QFile::encodeName(path);
    if (avformat_open_input(&d.format, name.constData(), nullptr, nullptr) < 0) {
        r.error = QStringLiteral("cannot open");
        return r;
    }
    if (avformat_find_stream_info(d.format, nullptr) < 0 || d.format->nb_streams != 1) {
        r.error = QStringLiteral("no single stream");
        return r;
    }
    const AVStream* stream = d.format->streams[0];
    const AVCodecParameters* par = stream->codecpar;
    r.codecId = par->codec_id;
    r.tag = par->codec_tag;
    r.width = par->width;
    r.height = par->height;
    r.headerFrames = stream->nb_frames;
    // The frame rate is the inverse of the time base: 1/25 gives 25.
    r.fps = stream->time_base.num > 0 ? 1.0 / av_q2d(stream->time_base) : 0.0;

    const AVCodec* codec = avcodec_find_decoder(par->codec_id);
    d.decoder = codec != nullptr ? avcodec_alloc_context3(codec) : nullptr;
    if (d.decoder == nullptr || avcodec_parameters_to_context(d.decoder, par) < 0
        || avcodec_open2(d.decoder, codec, nullptr) < 0) {
        r.error = QStringLiteral("no decoder");
        return r;
    }
    // One packet may yield no picture or several, so the decoder is emptied until it has nothing
    // more to give.
    auto receive = [&] {
        while (avcodec_receive_frame(d.decoder, d.frame) == 0) {
            r.frames.push_back(ToRgb(d.frame));
            av_frame_unref(d.frame);
        }
    };
    while (av_read_frame(d.format, d.packet) >= 0) {
        ++r.packets;
        if (d.packet->flags & AV_PKT_FLAG_KEY) ++r.keyPackets;
        avcodec_send_packet(d.decoder, d.packet);
        av_packet_unref(d.packet);
        receive();
    }
    // A null packet tells the decoder that the input has ended, and it then hands out the pictures
    // it still holds. Without this the last frames could be missing.
    avcodec_send_packet(d.decoder, nullptr);
    receive();
    // Set after the whole file has been read; the early returns set an error text instead.
    r.ok = true;
    return r;
}

std::int32_t StoredBitmapHeight(const QString& path)
{
    // The height is read from the file's bytes to keep its sign, which is negative for a bitmap
    // stored top row first. 0 means that it was not found.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return 0;
    const QByteArray head = file.read(64 * 1024);
    const int at = head.indexOf("strf");
    // "strf", size, then BITMAPINFOHEADER: biSize, biWidth, biHeight.
    if (at < 0 || at + 20 > head.size()) return 0;
    std::int32_t height = 0;
    // The height lies 16 bytes behind the tag's start, after four fields of four bytes. It is
    // copied because that position need not be aligned for an int.
    std::memcpy(&height, head.constData() + at + 16, 4);
    return height;
}
