#include "ImageCodecs.h"

#include "ImageFormats.h"
#include "TiffHeader.h"
#include "engine/FileTypes.h"
#include "engine/ImageFileChecks.h"
#include "engine/LqImage.h"
#include "platform/FileWrites.h"
#include "platform/NativeNames.h"
#include "platform/ThreadName.h"

#include <Magick++.h>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryFile>
#include <opencv2/imgcodecs.hpp>
#include <tiffio.h>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace codecs {

QString MissingText()
{
    return QStringLiteral("The file does not exist.");
}

QString DamagedText()
{
    return QStringLiteral("The file is damaged or not in the expected format.");
}

QString NoMemoryText()
{
    return QStringLiteral("There is not enough memory to open the picture.");
}

namespace {

void InitMagick()
{
    static std::once_flag once;
    std::call_once(once, [] { Magick::InitializeMagick(nullptr); });
}

QString LowerExtension(const QString& path)
{
    return FindExtension(path).toLower();
}

bool Fail(QString* error, const QString& text)
{
    if (error) *error = text;
    return false;
}

// Runs a Magick++ call on a short-lived thread of its own. Magick++'s TIFF coder
// points libtiff's process-wide message handlers at the calling thread's exception
// slot and leaves that slot dangling after the call, so a later libtiff message on
// the same thread (an OpenCV decode, the TIFF writer) would reach freed memory; the
// slot dies with the thread. The call itself reports through its result and error.
template <typename Fn>
bool OnMagickThread(Fn&& fn, QString* error)
{
    bool ok = false;
    try {
        std::thread worker([&] {
            SetThreadName("magick");
            try {
                ok = fn();
            } catch (...) {
                ok = false;
            }
        });
        worker.join();
    } catch (const std::system_error&) {
        return Fail(error, QStringLiteral("Cannot start the image codec."));
    }
    return ok;
}

// 16-bit samples to their high byte.
cv::Mat HighBytes(const cv::Mat& src16)
{
    cv::Mat out(src16.size(), CV_MAKETYPE(CV_8U, src16.channels()));
    const int n = src16.cols * src16.channels();
    for (int y = 0; y < src16.rows; ++y) {
        const ushort* s = src16.ptr<ushort>(y);
        uchar* d = out.ptr<uchar>(y);
        for (int i = 0; i < n; ++i) d[i] = static_cast<uchar>(s[i] >> 8);
    }
    return out;
}

// Turns whatever imgcodecs decoded into grey or BGR with an optional alpha plane.
bool FromDecoded(const cv::Mat& decoded, LqImage& out, QString* error)
{
    const int channels = decoded.channels();
    const int bitsPerSample = static_cast<int>(CV_ELEM_SIZE1(decoded.type()) * 8);
    cv::Mat eight;
    cv::Mat source16;
    switch (decoded.depth()) {
    case CV_8U: eight = decoded; break;
    case CV_16U:
        eight = HighBytes(decoded);
        if (channels == 1 || channels == 3) source16 = decoded;
        break;
    case CV_32F:
    case CV_64F: decoded.convertTo(eight, CV_MAKETYPE(CV_8U, channels), 255.0); break;
    default: decoded.convertTo(eight, CV_MAKETYPE(CV_8U, channels)); break;
    }

    cv::Mat pixels;
    cv::Mat alpha;
    switch (channels) {
    case 1: pixels = eight; break;
    case 2: {
        cv::Mat planes[2];
        cv::split(eight, planes);
        pixels = planes[0];
        alpha = planes[1];
        break;
    }
    case 3: pixels = eight; break;
    case 4: {
        pixels.create(eight.size(), CV_8UC3);
        alpha.create(eight.size(), CV_8UC1);
        cv::Mat outs[] = {pixels, alpha};
        const int fromTo[] = {0, 0, 1, 1, 2, 2, 3, 3};
        cv::mixChannels(&eight, 1, outs, 2, fromTo, 4);
        break;
    }
    default: return Fail(error, QStringLiteral("Unsupported number of channels in the image."));
    }
    out = LqImage(pixels);
    if (!alpha.empty()) out.SetAlpha(alpha);
    out.SetSource16(source16);
    out.SetSourceBpp(bitsPerSample * channels);
    return out.IsValid() || Fail(error, DamagedText());
}

// A JPEG that stops before its end marker decodes with a grey tail and no error;
// such a file counts as damaged. Only the file's last few bytes are read.
bool JpegLooksComplete(const QString& path)
{
    QFile f;
    if (!OpenForReading(f, path)) return false;
    const qint64 size = f.size();
    if (size < 4) return false;
    // Some writers leave padding after the end marker: look at the last few bytes.
    const qint64 tail = std::min<qint64>(size, 4096);
    if (!f.seek(size - tail)) return false;
    return f.read(tail).lastIndexOf(QByteArrayView("\xFF\xD9", 2)) >= 0;
}

// imgcodecs reads the file itself, streaming: decoding from a copy in memory would
// double the time and peak memory of opening an uncompressed picture.
// Files of OpenCV's formats that its readers get wrong and Magick++ reads right:
// BMPs with run-length rows (runs that pass the width, as ImageMagick pads every
// row, wrap onto the next row), OS/2 bitmaps (colour ones come out grey) and 16-bit
// bitmaps (refused); 8-bit TIFFs with an unassociated alpha sample (their colours
// come out multiplied by alpha).
bool OpenCvMisreads(const QString& path, int formatId)
{
    if (formatId == IMAGE_FORMAT_BMP) {
        QFile f;
        if (!OpenForReading(f, path)) return false;
        const QByteArray h = f.read(34);
        if (h.size() < 34 || !h.startsWith("BM")) return false;
        auto le = [&h](int at, int n) {
            quint32 v = 0;
            for (int i = n - 1; i >= 0; --i) v = (v << 8) | quint8(h[at + i]);
            return v;
        };
        const quint32 headerSize = le(14, 4);
        if (headerSize == 12) return true;
        return le(28, 2) == 16 || le(30, 4) == 1 || le(30, 4) == 2;
    }
    if (formatId == IMAGE_FORMAT_TIF) {
        bool misread = false;
        if (TIFF* tif = OpenTiffQuietly(path)) {
            uint16_t bits = 0, count = 0;
            uint16_t* kinds = nullptr;
            TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
            misread = bits == 8 && TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &count, &kinds) && count >= 1 && kinds &&
                      kinds[0] == EXTRASAMPLE_UNASSALPHA;
            TIFFClose(tif);
        }
        return misread;
    }
    return false;
}

// Walks a PNG's chunks to its end chunk. A chunk that claims more bytes than the
// file holds sends libpng (through OpenCV's reader) into allocating and clearing
// gigabytes for a few hundred bytes of file, a minute's freeze; such a file and one
// that stops before its end chunk count as damaged.
bool PngLooksComplete(const QString& path)
{
    QFile f;
    if (!OpenForReading(f, path) || f.read(8) != QByteArray("\x89PNG\r\n\x1A\n", 8)) return false;
    const qint64 size = f.size();
    for (qint64 at = 8; at + 12 <= size;) {
        const QByteArray head = f.read(8);
        if (head.size() != 8) return false;
        const quint32 length = quint32(quint8(head[0])) << 24 | quint32(quint8(head[1])) << 16 |
                               quint32(quint8(head[2])) << 8 | quint32(quint8(head[3]));
        if (qint64(length) > size - at - 12) return false;
        if (head.mid(4) == "IEND") return true;
        at += 12 + qint64(length);
        if (!f.seek(at)) return false;
    }
    return false;
}

bool DecodeWithOpenCv(const QString& path, LqImage& out, QString* error)
{
    cv::Mat decoded;
    try {
        // IMREAD_UNCHANGED keeps alpha and 16-bit samples and, like
        // IMREAD_IGNORE_ORIENTATION, leaves the EXIF orientation alone.
        decoded = cv::imread(NativeFileName(path).toStdString(), cv::IMREAD_UNCHANGED);
    } catch (const cv::Exception& e) {
        // The library's own text (an assertion, a limit's name) means nothing to a user.
        return Fail(error, e.code == cv::Error::StsNoMem ? NoMemoryText() : DamagedText());
    } catch (const std::bad_alloc&) {
        return Fail(error, NoMemoryText());
    } catch (const std::exception&) {
        return Fail(error, DamagedText());
    }
    if (decoded.empty()) return Fail(error, DamagedText());
    return FromDecoded(decoded, out, error);
}

int SniffFormat(const QString& path)
{
    QFile file;
    if (!OpenForReading(file, path)) return IMAGE_FORMAT_UNKNOWN;
    return FormatAnnouncedBy(file.read(8));
}

bool ReadWholeFile(const QString& path, QByteArray& bytes, QString* error)
{
    QFile file;
    if (!OpenForReading(file, path)) return Fail(error, QStringLiteral("Cannot open the file."));
    try {
        bytes = file.readAll();
    } catch (const std::bad_alloc&) {
        return Fail(error, QStringLiteral("Not enough memory to read the file."));
    }
    if (file.error() != QFileDevice::NoError) return Fail(error, QStringLiteral("Cannot read the file."));
    if (bytes.isEmpty()) return Fail(error, QStringLiteral("The file is empty."));
    return true;
}

// Converts the decoded pixel cache to 8-bit samples on all cores (Magick's own export
// runs on one core and costs a quarter of a large picture's decoding). False when
// the cache cannot be reached directly.
bool ExportPixels(const Magick::Image& image, cv::Mat& pixels, cv::Mat& alpha)
{
    const int w = pixels.cols;
    const int h = pixels.rows;
    const MagickCore::PixelPacket* cache = image.getConstPixels(0, 0, static_cast<size_t>(w), static_cast<size_t>(h));
    if (!cache) return false;
    using MagickCore::Quantum; // QuantumRange names it unqualified
    const bool grey = pixels.channels() == 1;
    cv::parallel_for_(cv::Range(0, h), [&](const cv::Range& rows) {
        for (int y = rows.start; y < rows.end; ++y) {
            const MagickCore::PixelPacket* p = cache + static_cast<std::ptrdiff_t>(y) * w;
            uchar* d = pixels.ptr<uchar>(y);
            if (grey) {
                for (int x = 0; x < w; ++x) d[x] = MagickCore::ScaleQuantumToChar(p[x].red);
            } else {
                for (int x = 0; x < w; ++x) {
                    d[3 * x] = MagickCore::ScaleQuantumToChar(p[x].blue);
                    d[3 * x + 1] = MagickCore::ScaleQuantumToChar(p[x].green);
                    d[3 * x + 2] = MagickCore::ScaleQuantumToChar(p[x].red);
                }
            }
            if (!alpha.empty()) {
                uchar* ad = alpha.ptr<uchar>(y);
                for (int x = 0; x < w; ++x)
                    ad[x] = MagickCore::ScaleQuantumToChar(static_cast<Quantum>(QuantumRange - p[x].opacity));
            }
        }
    });
    return true;
}

bool DecodeWithMagickHere(const QByteArray& bytes, const char* coder, LqImage& out, QString* error)
{
    InitMagick();
    Magick::Image image;
    try {
        Magick::Blob blob(bytes.constData(), static_cast<size_t>(bytes.size()));
        image.quiet(false);
        image.subImage(0); // the first frame of an animation or icon file
        image.subRange(1);
        image.magick(coder);
        image.read(blob);
    } catch (const Magick::Exception& e) {
        // Magick++ raises what the decoder reported even when the decoder made a
        // picture, which ImageMagick's own tools then show: an OS/2 bitmap whose
        // length field disagrees with the file, a run-length bitmap cut short (the
        // rows decoded), colour indexes past the colour map (the first colour). Such
        // a picture is kept; a report that left no picture refuses the file.
        if (image.columns() == 0 || image.rows() == 0) {
            const bool limit = dynamic_cast<const Magick::ErrorResourceLimit*>(&e) ||
                               dynamic_cast<const Magick::WarningResourceLimit*>(&e);
            return Fail(error, limit ? QStringLiteral("The picture is too large to open.") : DamagedText());
        }
    } catch (const std::bad_alloc&) {
        return Fail(error, NoMemoryText());
    } catch (const std::exception&) {
        return Fail(error, DamagedText());
    }

    try {
        const size_t w = image.columns();
        const size_t h = image.rows();
        if (w == 0 || h == 0 || w > 0x7FFFFFF || h > 0x7FFFFFF)
            return Fail(error, QStringLiteral("The image has no pixels."));
        const bool grey = image.colorSpace() == Magick::GRAYColorspace;
        const bool alpha = image.matte();
        cv::Mat pixels(static_cast<int>(h), static_cast<int>(w), grey ? CV_8UC1 : CV_8UC3);
        cv::Mat a;
        if (alpha) a.create(static_cast<int>(h), static_cast<int>(w), CV_8UC1);
        if (!ExportPixels(image, pixels, a)) {
            image.write(0, 0, w, h, grey ? "I" : "BGR", Magick::CharPixel, pixels.data);
            if (alpha) image.write(0, 0, w, h, "A", Magick::CharPixel, a.data);
        }
        out = LqImage(pixels);
        if (alpha) out.SetAlpha(a);
        out.SetSourceBpp(static_cast<int>(image.depth()) * ((grey ? 1 : 3) + (alpha ? 1 : 0)));
    } catch (const std::bad_alloc&) {
        return Fail(error, NoMemoryText());
    } catch (const std::exception&) {
        return Fail(error, DamagedText());
    }
    return out.IsValid() || Fail(error, DamagedText());
}

bool DecodeWithMagick(const QByteArray& bytes, const char* coder, LqImage& out, QString* error)
{
    return OnMagickThread([&] { return DecodeWithMagickHere(bytes, coder, out, error); }, error);
}

// Replaces the file only when every byte reached it; a write-protected file stays.
bool WriteFileBytes(const QString& path, const char* data, qint64 size, QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Fail(error, QStringLiteral("Cannot create the file: %1").arg(file.errorString()));
    // QSaveFile commits a file whose buffered write fell short (a full disk): the
    // flush must succeed first.
    if (!WriteAll(file, data, size) || !file.flush() || !file.commit()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return Fail(error, QStringLiteral("Cannot write the file: %1").arg(reason));
    }
    return true;
}

bool SaveWithOpenCv(const LqImage& image, const QString& path, const formats::Format& format, QString* error)
{
    const QByteArray ext = QByteArray(".") + format.openCv;
    cv::Mat pixels = image.Pixels();
    if (image.HasAlpha() && (format.traits & formats::kSavesAlpha)) {
        cv::Mat bgra(pixels.size(), CV_8UC4);
        cv::Mat colour = pixels;
        if (colour.channels() == 1) cv::merge(std::vector<cv::Mat>{colour, colour, colour}, colour);
        const cv::Mat ins[] = {colour, image.Alpha()};
        const int fromTo[] = {0, 0, 1, 1, 2, 2, 3, 3};
        cv::mixChannels(ins, 2, &bgra, 1, fromTo, 4);
        pixels = bgra;
    }

    // Encoded in memory and written through a checked save: OpenCV's file writers
    // report success after a short write (a full disk), and a rename would replace
    // a write-protected picture.
    std::vector<uchar> bytes;
    try {
        if (!cv::imencode(ext.toStdString(), pixels, bytes)) return Fail(error, QStringLiteral("Cannot encode the image."));
    } catch (const std::exception&) {
        return Fail(error, QStringLiteral("Cannot encode the image."));
    }
    if (bytes.empty()) return Fail(error, QStringLiteral("Cannot encode the image."));
    return WriteFileBytes(path, reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()), error);
}


// PGX (one grey component, 8 bits): a one-line header and the raw samples. Written
// here because Magick++'s writer pads odd-width rows, which its own reader (and
// every other) then reads shifted.
bool SavePgx(const LqImage& image, const QString& path, QString* error)
{
    cv::Mat grey = image.Pixels();
    if (grey.channels() == 3) cv::cvtColor(grey, grey, cv::COLOR_BGR2GRAY);
    QByteArray bytes = QByteArray("PG ML + 8 ") + QByteArray::number(grey.cols) + ' ' + QByteArray::number(grey.rows) + '\n';
    const qsizetype header = bytes.size();
    bytes.resize(header + static_cast<qsizetype>(grey.cols) * grey.rows);
    for (int y = 0; y < grey.rows; ++y)
        std::memcpy(bytes.data() + header + static_cast<qsizetype>(y) * grey.cols, grey.ptr<uchar>(y),
                    static_cast<size_t>(grey.cols));
    return WriteFileBytes(path, bytes.constData(), bytes.size(), error);
}

bool EncodeWithMagickHere(const LqImage& image, const QString& path, const formats::Format& format, QString* error)
{
    const char* coder = formats::MagickCoder(format, LowerExtension(path));
    if (!coder) return Fail(error, QStringLiteral("This format cannot be written."));
    InitMagick();
    Magick::Blob blob;
    try {
        cv::Mat pixels = image.Pixels().isContinuous() ? image.Pixels() : image.Pixels().clone();
        const bool grey = pixels.channels() == 1;
        const bool keepAlpha = image.HasAlpha() && (format.traits & formats::kSavesAlpha);
        cv::Mat packed = pixels;
        std::string map = grey ? "I" : "BGR";
        if (keepAlpha) {
            cv::Mat colour = pixels;
            if (grey) cv::merge(std::vector<cv::Mat>{colour, colour, colour}, colour);
            packed.create(pixels.size(), CV_8UC4);
            const cv::Mat ins[] = {colour, image.Alpha()};
            const int fromTo[] = {0, 0, 1, 1, 2, 2, 3, 3};
            cv::mixChannels(ins, 2, &packed, 1, fromTo, 4);
            map = "BGRA";
        }
        Magick::Image out(static_cast<size_t>(packed.cols), static_cast<size_t>(packed.rows), map,
                          Magick::CharPixel, packed.data);
        out.quiet(true);
        if (grey && !keepAlpha) out.type(Magick::GrayscaleType);
        if (format.traits & formats::kLosslessAt100) out.quality(100);
        out.magick(coder);
        out.write(&blob);
    } catch (const std::exception&) {
        return Fail(error, QStringLiteral("Cannot encode the image."));
    }
    if (blob.length() == 0) return Fail(error, QStringLiteral("Cannot encode the image."));
    return WriteFileBytes(path, static_cast<const char*>(blob.data()), static_cast<qint64>(blob.length()), error);
}

bool SaveWithMagick(const LqImage& image, const QString& path, const formats::Format& format, QString* error)
{
    if (format.id == IMAGE_FORMAT_PGX) return SavePgx(image, path, error);
    return OnMagickThread([&] { return EncodeWithMagickHere(image, path, format, error); }, error);
}

} // namespace

bool LoadImageFile(const QString& path, int formatId, LqImage& out, QString* error, qint64 maxPeakBytes)
{
    out.Clear();
    if (path.isEmpty()) return Fail(error, QStringLiteral("No file name."));
    qint64 fileBytes = 0;
    if (!StatRegularFile(path, &fileBytes)) return Fail(error, MissingText());
    if (fileBytes == 0) return Fail(error, QStringLiteral("The file is empty."));
    // A picture under another format's name (a PNG saved as .jpg) opens by its content.
    const int announced = SniffFormat(path);
    if (announced != IMAGE_FORMAT_UNKNOWN && formats::ById(announced)) formatId = announced;
    // The checks of one format's content run on that content only (a WebP under a
    // .jpg name is OpenCV's to judge).
    const int content = announced == formatId ? formatId : IMAGE_FORMAT_UNKNOWN;
    const formats::Format* format = formats::ById(formatId);
    if (!format || !format->canOpen) return Fail(error, QStringLiteral("Unknown file format."));
    const QString ext = LowerExtension(path);
    const char* coder = formats::MagickCoder(*format, ext);
    if (!format->openCv && !coder)
        return Fail(error, QStringLiteral("%1 pictures cannot be opened on this system.").arg(ext.toUpper()));

    // A small file may claim a huge picture, for which a decoder would reserve and
    // clear gigabytes: only a picture whose header was read and whose decode fits
    // the budget is decoded, by the decoder the header was read for.
    PictureHeader header;
    if (!ReadPictureHeader(path, formatId, header)) return Fail(error, DamagedText());
    if (!FitsOpenBudget(header, maxPeakBytes)) return Fail(error, TooLargeToOpenText(header));
    const bool magickFits = coder && FitsOpenBudget(AsDecodedByMagick(header, fileBytes), maxPeakBytes);

    // Each decoder reads the file once. Magick++ gets the bytes with an explicit
    // coder, also for a file imgcodecs refused (a Sun raster in RGB order, a 4-bit
    // grey TIFF); OpenCV's message stays when Magick++ refuses it too.
    bool ok = false;
    QByteArray bytes;
    if (format->openCv) {
        if (content == IMAGE_FORMAT_JPG && !JpegLooksComplete(path))
            return Fail(error, QStringLiteral("The JPEG file is damaged or truncated."));
        if (content == IMAGE_FORMAT_PNG && !PngLooksComplete(path))
            return Fail(error, QStringLiteral("The PNG file is damaged or truncated."));
        if (coder && OpenCvMisreads(path, content)) {
            if (!magickFits) return Fail(error, TooLargeToOpenText(header));
            ok = ReadWholeFile(path, bytes, error) && DecodeWithMagick(bytes, coder, out, error);
        } else {
            ok = DecodeWithOpenCv(path, out, error);
            if (!ok && magickFits && ReadWholeFile(path, bytes, nullptr))
                ok = DecodeWithMagick(bytes, coder, out, nullptr);
        }
    } else {
        ok = ReadWholeFile(path, bytes, error) && DecodeWithMagick(bytes, coder, out, error);
    }
    if (!ok) out.Clear();
    return ok;
}

bool SaveImageFile(const LqImage& image, const QString& path, int formatId, QString* error)
{
    if (!image.IsValid()) return Fail(error, QStringLiteral("There is no image to save."));
    if (path.isEmpty()) return Fail(error, QStringLiteral("No file name."));
    const formats::Format* format = formats::ById(formatId);
    if (!format) return Fail(error, QStringLiteral("Unknown file format."));
    if (!format->canSave) return Fail(error, QStringLiteral("This format cannot be written."));
    if (!format->openCv) return SaveWithMagick(image, path, *format, error);
    if (SaveWithOpenCv(image, path, *format, error)) return true;
    // OpenCV's JPEG 2000 encoder, for one, refuses pictures smaller than 32 pixels a side.
    return SaveWithMagick(image, path, *format, error);
}

} // namespace codecs

bool JpegFileLooksComplete(const QString& path)
{
    return codecs::JpegLooksComplete(path);
}
