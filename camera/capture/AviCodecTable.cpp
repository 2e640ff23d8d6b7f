// The FOURCC table. Order is the order the compressor list shows.
#include "AviCodecTable.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <array>

namespace oscura_avi {
namespace {

// Looks up recording codecs in a fixed table, falls back to uncompressed frames when an encoder is
// absent, and lists what can be offered. Callers receive pointers or references into this table,
// which lives as long as the program. Entry 0 must stay the uncompressed one, because
// ResolveAviCodec falls back to it by index.
constexpr std::array<AviCodec, 4> kCodecs{{
    {FOURCC_DIB, "Uncompressed (DIB)", "rawvideo", "bgr24", 0, true, false},
    {MakeFourcc('M', 'P', '4', '2'), "MPEG-4 V2 (MP42)", "msmpeg4v2", "yuv420p", MakeFourcc('M', 'P', '4', '2'), false,
     false},
    {MakeFourcc('X', 'V', 'I', 'D'), "MPEG-4 Part 2 (XVID)", "mpeg4", "yuv420p", MakeFourcc('X', 'V', 'I', 'D'), false,
     true},
    {MakeFourcc('H', 'F', 'Y', 'U'), "Huffyuv lossless (HFYU)", "huffyuv", "bgra", MakeFourcc('H', 'F', 'Y', 'U'),
     false, false},
}};

bool HasEncoder(const AviCodec& codec)
{
    return avcodec_find_encoder_by_name(codec.encoder) != nullptr;
}

} // namespace

const AviCodec* FindAviCodec(std::uint32_t fourcc)
{
    for (const AviCodec& codec : kCodecs) {
        if (codec.fourcc == fourcc) return &codec;
    }
    return nullptr;
}

const AviCodec& ResolveAviCodec(std::uint32_t fourcc, int* uncompressed)
{
    const AviCodec* codec = FindAviCodec(fourcc);
    // The null test has to come first, as the other two read the entry. A request for the
    // uncompressed entry also ends at entry 0.
    if (codec == nullptr || codec->uncompressed || !HasEncoder(*codec)) codec = &kCodecs[0];
    if (uncompressed != nullptr) *uncompressed = codec->uncompressed ? 1 : 0;
    return *codec;
}

QList<const AviCodec*> AviCompressors()
{
    QList<const AviCodec*> list;
    for (const AviCodec& codec : kCodecs) {
        if (!codec.uncompressed && HasEncoder(codec)) list.append(&codec);
    }
    return list;
}

QString FourccText(std::uint32_t fourcc)
{
    QString text;
    for (int i = 0; i < 4; ++i) {
        // The lowest byte is the first character, so shifts of 0, 8, 16 and 24 read "XVID" in
        // order.
        const auto c = static_cast<unsigned char>(fourcc >> (8 * i));
        text.append(c >= 0x20 && c < 0x7f ? QChar(c) : QChar(u'?'));
    }
    return text;
}

} // namespace oscura_avi
