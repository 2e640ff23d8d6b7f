// The image formats the engine opens and saves, one row per format. The file-type
// table of the dialogs, the extension look-up and both codec back ends (OpenCV's
// imgcodecs and Magick++) are all drawn from these rows; nothing else lists formats.
#pragma once

#include <QString>

#include <span>

namespace formats {

// What an extension of a format is used for (bits of Extension::use).
constexpr unsigned kNamesFormat = 1; // FindType knows the format by its first three letters
constexpr unsigned kOwnRow = 2;      // listed in the format's own row of the file dialogs
constexpr unsigned kAllFiles = 4;    // listed in the "Supported files" row
constexpr unsigned kEveryList = kNamesFormat | kOwnRow | kAllFiles;

struct Extension {
    const char* name = nullptr;   // without the dot
    const char* magick = nullptr; // Magick++ coder of files with this extension; null: none here
    unsigned use = 0;
};

// Traits of a format's encoders (bits of Format::traits).
constexpr unsigned kSavesAlpha = 1;     // the alpha plane goes into the file
constexpr unsigned kLosslessAt100 = 2;  // Magick++ writes it at quality 100 (lossless code stream)

struct Format {
    int id;
    int tableRow;            // its row in the file-type table (1 ..); 0: no row of its own
    const char* description; // of that row
    // imgcodecs' name of the format (the extension it encodes by): OpenCV decodes and
    // encodes it, Magick++ takes over when OpenCV refuses a file. Null: Magick++ only.
    const char* openCv;
    bool canOpen;
    bool canSave;
    unsigned traits;
    Extension extensions[3]; // in the order the dialogs list them; unused ones have no name
};

// Every format, in the order of the "Supported files" row's patterns.
std::span<const Format> All();
const Format* ById(int formatId);
// The extension entry that names the format by the first three letters of extension
// (any case), null when none does.
const Extension* NamingExtension(const Format& format, const QString& extension);
// Magick++ coder of a file of the format with that extension: the extension's own,
// else the format's first; null when the extension has no decoder here.
const char* MagickCoder(const Format& format, const QString& extension);

} // namespace formats
