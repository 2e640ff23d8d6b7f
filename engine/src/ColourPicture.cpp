/*
 * Loads a picture file as 8-bit BGR, refusing it before any decoding when its header cannot be
 * read or claims more than the open budget. Failure yields false or an empty Mat, with the reason
 * in error unless that is null.
 */
#include "engine/ColourPicture.h"

#include "ImageCodecs.h"
#include "engine/FileTypes.h"
#include "engine/ImageFileChecks.h"
#include "platform/NativeNames.h"

#include <opencv2/imgcodecs.hpp>

namespace {

bool Refuse(QString* error, const QString& text)
{
    if (error) *error = text;
    return false;
}

} // namespace

bool ColourPictureFits(const QString& path, QString* error)
{
    if (!StatRegularFile(path)) return Refuse(error, codecs::MissingText());
    PictureHeader header;
    if (!ReadPictureHeader(path, IMAGE_FORMAT_UNKNOWN, header)) return Refuse(error, codecs::DamagedText());
    if (!FitsOpenBudget(header)) return Refuse(error, TooLargeToOpenText(header));
    return true;
}

cv::Mat LoadColourPicture(const QString& path, QString* error)
{
    if (!ColourPictureFits(path, error)) return cv::Mat();
    cv::Mat picture;
    try {
        // Without the ignore flag, IMREAD_COLOR would turn the pixels by their EXIF orientation.
        picture = cv::imread(NativeFileName(path).toStdString(), cv::IMREAD_COLOR | cv::IMREAD_IGNORE_ORIENTATION);
    } catch (const cv::Exception& e) {
        Refuse(error, e.code == cv::Error::StsNoMem ? codecs::NoMemoryText() : codecs::DamagedText());
        return cv::Mat();
    } catch (const std::bad_alloc&) {
        Refuse(error, codecs::NoMemoryText());
        return cv::Mat();
    }
    // imread reports an unreadable file by an empty Mat, not an exception, so the reason is set
    // here.
    if (picture.empty()) Refuse(error, codecs::DamagedText());
    return picture;
}
