// The video compressors an AVI recording can use, by FOURCC: one table for the
// recorder and for the compressor list of the capture panel. A FOURCC without an
// encoder in this build of libavcodec records uncompressed bottom-up frames ("DIB ").
#pragma once

#include <QList>
#include <QString>

#include <cstdint>

namespace oscura_avi {

// A FOURCC as Video for Windows stores it: the first character in the low byte.
constexpr std::uint32_t MakeFourcc(char a, char b, char c, char d)
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(a))
           | (static_cast<std::uint32_t>(static_cast<unsigned char>(b)) << 8)
           | (static_cast<std::uint32_t>(static_cast<unsigned char>(c)) << 16)
           | (static_cast<std::uint32_t>(static_cast<unsigned char>(d)) << 24);
}

constexpr std::uint32_t FOURCC_DIB = MakeFourcc('D', 'I', 'B', ' ');

struct AviCodec {
    std::uint32_t fourcc;    // as kept in CaptureConfig::compress
    const char* description; // the compressor list's text
    const char* encoder;     // libavcodec encoder name
    const char* pixelFormat; // the encoder's input (libavutil pixel format name)
    std::uint32_t tag;       // stream handler in the file; 0 for uncompressed frames
    bool uncompressed;       // bottom-up BGR rows padded to 4 bytes, split into parts
    bool mpeg4TimeBase;      // the encoder refuses time-base denominators above 65535
};

// The table entry of fourcc (exact, case-sensitive), or null.
const AviCodec* FindAviCodec(std::uint32_t fourcc);

// What a recording asked for fourcc writes: its own entry when its encoder is
// present, else the uncompressed entry. *uncompressed (when given) is set to 1 for
// the fallback and to 0 otherwise.
const AviCodec& ResolveAviCodec(std::uint32_t fourcc, int* uncompressed = nullptr);

// The compressors to offer, in table order: the compressed entries whose encoder is
// present. Uncompressed recording is the list's own "No Compressor" entry.
QList<const AviCodec*> AviCompressors();

// "XVID" for display and messages; unprintable bytes as '?'.
QString FourccText(std::uint32_t fourcc);

} // namespace oscura_avi
