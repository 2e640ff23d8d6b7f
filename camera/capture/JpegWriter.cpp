// JPEG through libjpeg's compression side. Rows are converted one at a time into a
// single row buffer and the compressed stream goes out in fixed chunks into a file
// that replaces the target only once it is complete.
#include "ImageWriters.h"
#include "ReplacingFile.h"

#include "platform/FileWrites.h"
#include "platform/UiServices.h"

#include <QFile>
#include <QString>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include <jpeglib.h>

namespace oscura_writers {
namespace {

enum class JpegResult { Ok, NoMemory, CannotOpen, Failed };

enum class RowKind {
    TopDownRgb,     // WriteJpegFile's pixels, written as they are
    TopDownGrey,    // WriteJpegFile's pixels, reduced to grey
    BottomUpBgr8,   // a camera frame
    BottomUpBgr16,  // a wide camera frame: high byte of each sample
    BottomUpGrey8,  // a grey camera frame: its first sample
    BottomUpGrey16, // a wide grey camera frame: high byte of its first sample
};

struct RowSource {
    const unsigned char* data;
    std::size_t width;
    std::size_t height;
    RowKind kind;
};

void FillRow(const RowSource& src, std::size_t r, JSAMPLE* out)
{
    switch (src.kind) {
    case RowKind::TopDownRgb:
        std::memcpy(out, src.data + r * src.width * 3, src.width * 3);
        break;
    case RowKind::TopDownGrey: {
        const unsigned char* in = src.data + r * src.width * 3;
        for (std::size_t x = 0; x < src.width; ++x, in += 3)
            out[x] = static_cast<JSAMPLE>(0.299 * in[0] + 0.587 * in[1] + 0.114 * in[2]);
        break;
    }
    case RowKind::BottomUpBgr8: {
        const unsigned char* in = src.data + (src.height - 1 - r) * src.width * 3;
        for (std::size_t x = 0; x < src.width; ++x, in += 3, out += 3) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
        break;
    }
    case RowKind::BottomUpGrey8:
    case RowKind::BottomUpGrey16: {
        const std::size_t step = src.kind == RowKind::BottomUpGrey16 ? 6 : 3;
        const std::size_t high = src.kind == RowKind::BottomUpGrey16 ? 1 : 0;
        const unsigned char* in = src.data + (src.height - 1 - r) * src.width * step;
        for (std::size_t x = 0; x < src.width; ++x) out[x] = in[x * step + high];
        break;
    }
    case RowKind::BottomUpBgr16: {
        const unsigned char* in = src.data + (src.height - 1 - r) * src.width * 6;
        for (std::size_t x = 0; x < src.width; ++x, in += 6, out += 3) {
            out[0] = in[5];
            out[1] = in[3];
            out[2] = in[1];
        }
        break;
    }
    }
}

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

[[noreturn]] void ErrorExit(j_common_ptr cinfo)
{
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

// libjpeg's warnings and trace output.
void OutputMessage(j_common_ptr cinfo)
{
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    ShowMessageBox(QString::fromLocal8Bit(text), QStringLiteral("JPEG Error"));
}

constexpr std::size_t kChunk = 64 * 1024;

struct Destination {
    jpeg_destination_mgr pub;
    ReplacingFile* file;
    bool failed;
    JOCTET buffer[kChunk];
};

void InitDestination(j_compress_ptr cinfo)
{
    auto* dest = reinterpret_cast<Destination*>(cinfo->dest);
    dest->pub.next_output_byte = dest->buffer;
    dest->pub.free_in_buffer = kChunk;
}

// A failed write is remembered and the rest of the stream discarded, so nothing
// jumps out of our own code.
boolean EmptyOutputBuffer(j_compress_ptr cinfo)
{
    auto* dest = reinterpret_cast<Destination*>(cinfo->dest);
    if (!dest->failed && !dest->file->Write(dest->buffer, kChunk)) dest->failed = true;
    dest->pub.next_output_byte = dest->buffer;
    dest->pub.free_in_buffer = kChunk;
    return TRUE;
}

void TermDestination(j_compress_ptr cinfo)
{
    auto* dest = reinterpret_cast<Destination*>(cinfo->dest);
    const std::size_t used = kChunk - dest->pub.free_in_buffer;
    if (!dest->failed && !dest->file->Write(dest->buffer, used)) dest->failed = true;
}

// Everything libjpeg may jump out of lives in this frame, which owns no object with
// a destructor: the caller owns the compressor, the buffers and the file.
bool Compress(jpeg_compress_struct* cinfo, ErrorManager* err, Destination* dest, const RowSource* src,
              JSAMPLE* row, int components, int quality)
{
    std::memset(cinfo, 0, sizeof *cinfo);
    cinfo->err = jpeg_std_error(&err->pub);
    err->pub.error_exit = ErrorExit;
    err->pub.output_message = OutputMessage;
    if (setjmp(err->jump)) {
        jpeg_destroy_compress(cinfo);
        return false;
    }
    jpeg_create_compress(cinfo);
    dest->pub.init_destination = InitDestination;
    dest->pub.empty_output_buffer = EmptyOutputBuffer;
    dest->pub.term_destination = TermDestination;
    cinfo->dest = &dest->pub;

    cinfo->image_width = static_cast<JDIMENSION>(src->width);
    cinfo->image_height = static_cast<JDIMENSION>(src->height);
    cinfo->input_components = components;
    cinfo->in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(cinfo);
    jpeg_set_quality(cinfo, quality, TRUE);
    jpeg_start_compress(cinfo, TRUE);
    while (cinfo->next_scanline < cinfo->image_height) {
        FillRow(*src, cinfo->next_scanline, row);
        JSAMPROW rows[1] = {row};
        jpeg_write_scanlines(cinfo, rows, 1);
    }
    jpeg_finish_compress(cinfo);
    jpeg_destroy_compress(cinfo);
    return true;
}

JpegResult WriteJpeg(const char* path, const RowSource& src, int quality)
{
    if (!src.data || src.width == 0 || src.height == 0) return JpegResult::Failed;
    // libjpeg itself refuses sides over JPEG_MAX_DIMENSION (through the error exit);
    // this bound only keeps the row buffer sane and the sizes within JDIMENSION.
    constexpr std::size_t kMaxSide = std::size_t{1} << 20;
    if (src.width > kMaxSide || src.height > kMaxSide) return JpegResult::Failed;
    const bool grey = src.kind == RowKind::TopDownGrey || src.kind == RowKind::BottomUpGrey8 ||
                      src.kind == RowKind::BottomUpGrey16;
    const int components = grey ? 1 : 3;

    std::vector<JSAMPLE> row;
    std::unique_ptr<Destination> dest;
    std::unique_ptr<jpeg_compress_struct> cinfo;
    std::unique_ptr<ErrorManager> err;
    try {
        row.resize(src.width * static_cast<std::size_t>(components));
        dest = std::make_unique<Destination>();
        cinfo = std::make_unique<jpeg_compress_struct>();
        err = std::make_unique<ErrorManager>();
    } catch (const std::bad_alloc&) {
        return JpegResult::NoMemory;
    }

    ReplacingFile file;
    if (!file.Open(path)) return JpegResult::CannotOpen;
    dest->file = &file;
    dest->failed = false;
    if (!Compress(cinfo.get(), err.get(), dest.get(), &src, row.data(), components, quality) || dest->failed)
        return JpegResult::Failed;
    return file.Commit() ? JpegResult::Ok : JpegResult::Failed;
}

void ShowCannotOpen(const char* path)
{
    AfxMessageBox(QStringLiteral("JpegFile :\nCan't open %1\n").arg(QFile::decodeName(path ? path : "")));
}

} // namespace

int SaveJpegFrame(const char* path, const void* data, int width, int height, SampleDepth depth, bool grey)
{
    if (!data) {
        AfxMessageBox(QStringLiteral("No Image!"));
        return 0;
    }
    JpegResult result = JpegResult::Failed;
    if (width > 0 && height > 0) {
        const bool wide = depth == SampleDepth::Bits16;
        const RowKind kind = grey ? (wide ? RowKind::BottomUpGrey16 : RowKind::BottomUpGrey8)
                                  : (wide ? RowKind::BottomUpBgr16 : RowKind::BottomUpBgr8);
        const RowSource src{static_cast<const unsigned char*>(data), static_cast<std::size_t>(width),
                            static_cast<std::size_t>(height), kind};
        result = WriteJpeg(path, src, 75);
    }
    switch (result) {
    case JpegResult::Ok:
        return 1;
    case JpegResult::NoMemory:
        AfxMessageBox(QStringLiteral("memory is over!"));
        return 0;
    case JpegResult::CannotOpen:
        ShowCannotOpen(path);
        break;
    case JpegResult::Failed:
        break;
    }
    // The reason, where the folder can tell it, follows the text.
    const QString cause = WriteFailureCause(QFile::decodeName(path), qint64(std::max(width, 0)) * std::max(height, 0) * 3);
    AfxMessageBox(cause.isEmpty() ? QStringLiteral("Write Error") : QStringLiteral("Write Error\n") + cause);
    return 0;
}

} // namespace oscura_writers

using namespace oscura_writers;

int SaveJpegFile(const char* path, const void* data, int width, int height)
{
    return SaveJpegFrame(path, data, width, height, SampleDepth::Bits8);
}

int WriteJpegFile(const char* path, const void* pixels, unsigned width, unsigned height, int color, int quality)
{
    const RowSource src{static_cast<const unsigned char*>(pixels), width, height,
                        color ? RowKind::TopDownRgb : RowKind::TopDownGrey};
    switch (WriteJpeg(path, src, quality)) {
    case JpegResult::Ok:
        return 1;
    case JpegResult::NoMemory:
        AfxMessageBox(QStringLiteral("Memory error"));
        return 0;
    case JpegResult::CannotOpen:
        ShowCannotOpen(path);
        return 0;
    case JpegResult::Failed:
        return 0;
    }
    return 0;
}
