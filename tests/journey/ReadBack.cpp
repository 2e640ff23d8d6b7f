/*
 * Opens a finished video or PDF and returns what was measured in it as a plain struct. ReadVideo
 * picks the best video stream, decodes it to the end and counts the pictures that come out, beside
 * the count the header claims, so that the two can be compared. ReadPdf counts the pages and
 * renders the first. A failure to open or set up returns early with the reason in error, and
 * fields not reached keep their defaults.
 */
#include "ReadBack.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <poppler-qt6.h>

#include <QFile>

#include <memory>

VideoReadBack ReadVideo(const QString& path)
{
    VideoReadBack r;
    AVFormatContext* format = nullptr;
    const QByteArray name = QFile::encodeName(path);
    if (avformat_open_input(&format, name.constData(), nullptr, nullptr) < 0) {
        r.error = QStringLiteral("FFmpeg cannot open %1").arg(path);
        return r;
    }
    // Guards the address of the local pointer, since FFmpeg's closing function takes a pointer to
    // pointer. It starts only after a successful open, because a failed one frees the context
    // itself.
    std::unique_ptr<AVFormatContext*, void (*)(AVFormatContext**)> closeFormat(&format, avformat_close_input);
    if (avformat_find_stream_info(format, nullptr) < 0) {
        r.error = QStringLiteral("FFmpeg finds no stream information");
        return r;
    }
    const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (stream < 0) {
        r.error = QStringLiteral("no video stream");
        return r;
    }
    const AVStream* video = format->streams[stream];
    r.headerFrames = static_cast<long>(video->nb_frames);
    const AVCodecParameters* par = format->streams[stream]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(par->codec_id);
    AVCodecContext* decoder = codec != nullptr ? avcodec_alloc_context3(codec) : nullptr;
    std::unique_ptr<AVCodecContext*, void (*)(AVCodecContext**)> freeDecoder(&decoder, avcodec_free_context);
    if (decoder == nullptr || avcodec_parameters_to_context(decoder, par) < 0 || avcodec_open2(decoder, codec, nullptr) < 0) {
        r.error = QStringLiteral("no decoder for codec %1").arg(par->codec_id);
        return r;
    }
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    // One packet may yield no picture, one or several, so the decoder is emptied after each.
    const auto drain = [&] {
        while (avcodec_receive_frame(decoder, frame) == 0) {
            ++r.frames;
            av_frame_unref(frame);
        }
    };
    while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == stream) {
            avcodec_send_packet(decoder, packet);
            drain();
        }
        av_packet_unref(packet);
    }
    // A null packet tells the decoder that the input has ended. Decoders that reorder pictures
    // hold some back, and without this step the last ones would not be counted.
    avcodec_send_packet(decoder, nullptr);
    drain();
    av_frame_free(&frame);
    av_packet_free(&packet);
    // The container's duration counts in units of AV_TIME_BASE: 2500000 gives 2.5 s. Without one,
    // 75 pictures at 25 per second give 3 s; with neither, seconds stays 0.
    if (format->duration > 0)
        r.seconds = static_cast<double>(format->duration) / AV_TIME_BASE;
    else if (video->avg_frame_rate.num > 0)
        r.seconds = r.frames / av_q2d(video->avg_frame_rate);
    return r;
}

PdfReadBack ReadPdf(const QString& path)
{
    PdfReadBack r;
    std::unique_ptr<Poppler::Document> document = Poppler::Document::load(path);
    // A document that needs a password still loads, but locked, so a null test alone is not
    // enough.
    if (!document || document->isLocked()) {
        r.error = QStringLiteral("poppler cannot open %1").arg(path);
        return r;
    }
    r.pages = document->numPages();
    if (r.pages > 0) {
        std::unique_ptr<Poppler::Page> page = document->page(0);
        if (page) r.firstPage = page->renderToImage(36.0, 36.0).convertToFormat(QImage::Format_RGB32);
    }
    return r;
}
