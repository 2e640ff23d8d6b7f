// One frame of an AVI video for its thumbnail, read with FFmpeg. The frame is kept
// as 24-bit BGR and handed out as a complete BMP file image in memory (never as a
// file beside the video, which could overwrite one of the user's).
#pragma once

#include "platform/WinCompat.h"

#include <QByteArray>
#include <QString>
#include <vector>

struct AVCodecContext;
struct AVFormatContext;

class CAviFrameReader {
public:
    // Larger frames are refused (a damaged header must not make us allocate gigabytes).
    static constexpr int kMaxSide = 16384;

    CAviFrameReader() = default;
    ~CAviFrameReader();
    CAviFrameReader(const CAviFrameReader&) = delete;
    CAviFrameReader& operator=(const CAviFrameReader&) = delete;

    // Opens the file as an AVI with a decodable video stream; TRUE on success.
    BOOL Open(const QString& path);
    // Decodes frame `sample` counting from 0; a shorter video gives its last frame
    // (frame 0 of a one-frame video). TRUE when a frame was read.
    BOOL ReadFrame(int sample);
    // The frame read last as a 24-bit bottom-up BMP with rows padded to four bytes.
    BOOL SaveBitmap(QByteArray& out) const;
    void Close();

    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    QString Path() const { return m_strPath; }

private:
    QString m_strPath;
    WORD m_nWidth = 0;
    WORD m_nHeight = 0;
    AVFormatContext* m_pFormat = nullptr;
    AVCodecContext* m_pCodec = nullptr;
    int m_nStream = -1;
    std::vector<unsigned char> m_frame; // top-down BGR, width x 3 bytes a row
    bool m_bHasFrame = false;
};
