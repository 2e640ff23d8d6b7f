// Small uncompressed AVI files for the tests: 24-bit frames of one colour each,
// written bottom-up with rows padded to four bytes, as Video for Windows stores DIBs.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QString>
#include <vector>

namespace testavi {

inline void Put32(QByteArray& b, quint32 v)
{
    for (int i = 0; i < 4; ++i) b.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}

inline void Put16(QByteArray& b, quint16 v)
{
    b.append(static_cast<char>(v & 0xFF));
    b.append(static_cast<char>(v >> 8));
}

inline QByteArray Chunk(const char* id, const QByteArray& data)
{
    QByteArray out(id, 4);
    Put32(out, static_cast<quint32>(data.size()));
    out += data;
    if (data.size() % 2) out.append('\0');
    return out;
}

inline QByteArray List(const char* type, const QByteArray& data)
{
    return Chunk("LIST", QByteArray(type, 4) + data);
}

// Frame pixels: each frame one colour; topColour (when valid) paints the top row
// band of every frame, so orientation can be checked.
inline bool WriteAvi(const QString& path, int width, int height, const std::vector<QColor>& frames,
                     const QColor& topColour = QColor())
{
    const int stride = (width * 3 + 3) & ~3;
    const quint32 frameBytes = static_cast<quint32>(stride * height);

    QByteArray avih;
    Put32(avih, 40000);                     // microseconds per frame
    Put32(avih, frameBytes * 25);           // max bytes per second
    Put32(avih, 0);                         // padding granularity
    Put32(avih, 0x10);                      // has index
    Put32(avih, static_cast<quint32>(frames.size()));
    Put32(avih, 0);                         // initial frames
    Put32(avih, 1);                         // streams
    Put32(avih, frameBytes);                // suggested buffer size
    Put32(avih, static_cast<quint32>(width));
    Put32(avih, static_cast<quint32>(height));
    for (int i = 0; i < 4; ++i) Put32(avih, 0);

    QByteArray strh("vids", 4);
    strh += QByteArray("DIB ", 4);
    Put32(strh, 0);     // flags
    Put16(strh, 0);     // priority
    Put16(strh, 0);     // language
    Put32(strh, 0);     // initial frames
    Put32(strh, 1);     // scale
    Put32(strh, 25);    // rate
    Put32(strh, 0);     // start
    Put32(strh, static_cast<quint32>(frames.size()));
    Put32(strh, frameBytes);
    Put32(strh, 0xFFFFFFFF); // quality
    Put32(strh, 0);          // sample size
    Put16(strh, 0);
    Put16(strh, 0);
    Put16(strh, static_cast<quint16>(width));
    Put16(strh, static_cast<quint16>(height));

    QByteArray strf;
    Put32(strf, 40);
    Put32(strf, static_cast<quint32>(width));
    Put32(strf, static_cast<quint32>(height)); // positive: bottom-up
    Put16(strf, 1);
    Put16(strf, 24);
    Put32(strf, 0); // BI_RGB
    Put32(strf, frameBytes);
    for (int i = 0; i < 4; ++i) Put32(strf, 0);

    const QByteArray hdrl = List("hdrl", Chunk("avih", avih) + List("strl", Chunk("strh", strh) + Chunk("strf", strf)));

    QByteArray movi;
    QByteArray idx;
    for (const QColor& c : frames) {
        QByteArray pixels(static_cast<qsizetype>(frameBytes), '\0');
        for (int storedRow = 0; storedRow < height; ++storedRow) {
            const int pictureRow = height - 1 - storedRow;
            const QColor colour = (topColour.isValid() && pictureRow < height / 4) ? topColour : c;
            char* row = pixels.data() + storedRow * stride;
            for (int x = 0; x < width; ++x) {
                row[3 * x] = static_cast<char>(colour.blue());
                row[3 * x + 1] = static_cast<char>(colour.green());
                row[3 * x + 2] = static_cast<char>(colour.red());
            }
        }
        idx += QByteArray("00db", 4);
        Put32(idx, 0x10); // key frame
        Put32(idx, static_cast<quint32>(4 + movi.size()));
        Put32(idx, frameBytes);
        movi += Chunk("00db", pixels);
    }
    const QByteArray body = QByteArray("AVI ", 4) + hdrl + List("movi", movi) + Chunk("idx1", idx);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return f.write(Chunk("RIFF", body)) > 0;
}

} // namespace testavi
