// The format rows. Their order is that of the "Supported files" patterns; tableRow
// places each in the dialogs' table (PNM and RAS trade places there).
#include "ImageFormats.h"

#include "engine/FileTypes.h"

namespace formats {
namespace {

constexpr unsigned kAll = kEveryList;
constexpr bool kOpen = true;
constexpr bool kSave = true;

constexpr Format kFormats[] = {
    {IMAGE_FORMAT_BMP, 1, "BMP files", "bmp", kOpen, kSave, 0, {{"bmp", "BMP", kAll}}},
    {IMAGE_FORMAT_GIF, 2, "GIF files", nullptr, kOpen, kSave, kSavesAlpha, {{"gif", "GIF", kAll}}},
    {IMAGE_FORMAT_JPG, 3, "JPG files", "jpg", kOpen, kSave, 0, {{"jpg", "JPEG", kAll}, {"jpeg", "JPEG", kAll}}},
    {IMAGE_FORMAT_PNG, 4, "PNG files", "png", kOpen, kSave, kSavesAlpha, {{"png", "PNG", kAll}}},
    // The MNG row also lists *.png; png itself names PNG.
    {IMAGE_FORMAT_MNG, 5, "MNG files", nullptr, kOpen, kSave, kSavesAlpha,
     {{"mng", "MNG", kNamesFormat | kOwnRow}, {"jng", "JNG", kNamesFormat | kOwnRow}, {"png", nullptr, kOwnRow}}},
    {IMAGE_FORMAT_ICO, 6, "ICO CUR files", nullptr, kOpen, kSave, kSavesAlpha,
     {{"ico", "ICO", kAll}, {"cur", "CUR", kNamesFormat | kOwnRow}}},
    {IMAGE_FORMAT_TIF, 7, "TIF files", "tif", kOpen, kSave, kSavesAlpha,
     {{"tif", "TIFF", kAll}, {"tiff", "TIFF", kAll}}},
    {IMAGE_FORMAT_TGA, 8, "TGA files", nullptr, kOpen, kSave, kSavesAlpha, {{"tga", "TGA", kAll}}},
    {IMAGE_FORMAT_PCX, 9, "PCX files", nullptr, kOpen, kSave, 0, {{"pcx", "PCX", kAll}}},
    {IMAGE_FORMAT_WBMP, 10, "WBMP files", nullptr, kOpen, kSave, 0, {{"wbmp", "WBMP", kAll}}},
    // Enhanced metafiles have no decoder off Windows: opening one says so.
    {IMAGE_FORMAT_WMF, 11, "WMF EMF files", nullptr, kOpen, !kSave, 0, {{"wmf", "WMF", kAll}, {"emf", nullptr, kAll}}},
    {IMAGE_FORMAT_JP2, 12, "JP2 files", "jp2", kOpen, kSave, kLosslessAt100,
     {{"j2k", "J2K", kAll}, {"jp2", "JP2", kAll}}},
    // Bi-level JBIG files: listed among the supported files only.
    {IMAGE_FORMAT_JBG, 0, nullptr, nullptr, kOpen, kSave, 0, {{"jbg", "JBG", kNamesFormat | kAllFiles}}},
    {IMAGE_FORMAT_JPC, 13, "JPC files", nullptr, kOpen, kSave, kLosslessAt100,
     {{"j2c", "J2C", kAll}, {"jpc", "JPC", kAll}}},
    {IMAGE_FORMAT_PGX, 14, "PGX files", nullptr, kOpen, kSave, 0, {{"pgx", "PGX", kAll}}},
    {IMAGE_FORMAT_PNM, 16, "PNM files", "pnm", kOpen, kSave, 0,
     {{"pnm", "PNM", kAll}, {"pgm", "PNM", kAll}, {"ppm", "PNM", kAll}}},
    // Magick++ also reads the RGB-ordered variant, which imgcodecs refuses.
    {IMAGE_FORMAT_RAS, 15, "RAS files", "ras", kOpen, kSave, 0, {{"ras", "SUN", kAll}}},
};

bool SameKey(const char* name, const QString& extension)
{
    // Extensions match by their first three letters, without regard to case.
    if (extension.size() < 3) return false;
    return extension.left(3).compare(QLatin1String(name, 3), Qt::CaseInsensitive) == 0;
}

} // namespace

std::span<const Format> All()
{
    return kFormats;
}

const Format* ById(int formatId)
{
    for (const Format& f : kFormats) {
        if (f.id == formatId) return &f;
    }
    return nullptr;
}

const Extension* NamingExtension(const Format& format, const QString& extension)
{
    for (const Extension& e : format.extensions) {
        if (e.name && (e.use & kNamesFormat) && SameKey(e.name, extension)) return &e;
    }
    return nullptr;
}

const char* MagickCoder(const Format& format, const QString& extension)
{
    if (const Extension* e = NamingExtension(format, extension)) return e->magick;
    return format.extensions[0].magick;
}

} // namespace formats
