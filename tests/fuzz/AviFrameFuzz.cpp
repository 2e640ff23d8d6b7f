// A video file dropped into a picture folder: the thumbnail strip reads one frame of
// it through FFmpeg's AVI demuxer and our frame conversion. The first input byte
// picks the frame asked for; the rest is the file. Whatever the file holds, a frame
// read comes out as a complete bitmap of the reader's size.
#include "FuzzTarget.h"

#include "AviFrameReader.h"

extern "C" {
#include <libavutil/log.h>
}

LUMIQO_FUZZ_TARGET(AviFrame)
{
    static const bool ready = [] {
        fuzz::EnsureApplication();
        // Damaged files are the norm here: keep FFmpeg's log quiet.
        av_log_set_level(AV_LOG_QUIET);
        return true;
    }();
    (void)ready;
    if (size < 1) return 0;
    const int sample = data[0] % 4;
    const QString path = fuzz::ScratchFolder() + QStringLiteral("/input.avi");
    if (!fuzz::WriteBytes(path, data + 1, size - 1)) std::abort();

    CAviFrameReader reader;
    if (!reader.Open(path)) return 0;
    FUZZ_CHECK(reader.Width() > 0 && reader.Height() > 0);
    FUZZ_CHECK(reader.Width() <= CAviFrameReader::kMaxSide && reader.Height() <= CAviFrameReader::kMaxSide);
    QByteArray bitmap;
    if (reader.ReadFrame(sample)) {
        FUZZ_CHECK(reader.SaveBitmap(bitmap));
        const qint64 stride = (qint64(reader.Width()) * 3 + 3) & ~qint64(3);
        FUZZ_CHECK(bitmap.size() == 54 + stride * reader.Height());
        FUZZ_CHECK(bitmap.startsWith("BM"));
    } else {
        FUZZ_CHECK(!reader.SaveBitmap(bitmap) && bitmap.isEmpty());
    }
    reader.Close();
    return 0;
}
