// The journey's files read back by other programs' libraries, as the user's other
// tools would: a video by FFmpeg, a PDF by poppler.
#pragma once

#include <QImage>
#include <QString>

struct VideoReadBack {
    QString error;    // empty when FFmpeg opened and decoded the file
    int frames = 0;        // pictures decoded
    long headerFrames = 0; // pictures the stream's header counts (written when the file is finalised)
    double seconds = 0.0;  // the stream's duration
};
VideoReadBack ReadVideo(const QString& path);

struct PdfReadBack {
    QString error;
    int pages = 0;
    QImage firstPage;  // rendered at 36 dpi
};
PdfReadBack ReadPdf(const QString& path);
