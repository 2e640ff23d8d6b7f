// The image file types the program opens and saves, and the dialogs over them.
#pragma once

#include "platform/WinCompat.h"

#include <QString>

// Format ids of the file-type table.
constexpr int IMAGE_FORMAT_ALL = -1; // the "Supported files" row
constexpr int IMAGE_FORMAT_UNKNOWN = 0;
constexpr int IMAGE_FORMAT_BMP = 1;
constexpr int IMAGE_FORMAT_GIF = 2;
constexpr int IMAGE_FORMAT_JPG = 3;
constexpr int IMAGE_FORMAT_PNG = 4;
constexpr int IMAGE_FORMAT_ICO = 5;
constexpr int IMAGE_FORMAT_TIF = 6;
constexpr int IMAGE_FORMAT_TGA = 7;
constexpr int IMAGE_FORMAT_PCX = 8;
constexpr int IMAGE_FORMAT_WBMP = 9;
constexpr int IMAGE_FORMAT_WMF = 10;
constexpr int IMAGE_FORMAT_JP2 = 11;
constexpr int IMAGE_FORMAT_JPC = 12;
constexpr int IMAGE_FORMAT_PGX = 13;
constexpr int IMAGE_FORMAT_PNM = 14;
constexpr int IMAGE_FORMAT_RAS = 15;
constexpr int IMAGE_FORMAT_JBG = 16;
constexpr int IMAGE_FORMAT_MNG = 17;

// Dialog flags the callers pass (values of the common file dialog).
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;

// Title strings of the image file dialogs.
constexpr UINT IDS_OPEN_IMAGE_FILE = 61582;
constexpr UINT IDS_SAVE_IMAGE_FILE = 61583;

struct ImageFileTypeEntry {
    int formatId;
    BOOL canOpen;
    BOOL canSave;
    const char* description;
    const char* patterns; // semicolon-separated
};

constexpr int kImageFileTypeRows = 20;
// The table itself (20 rows, the last three unused).
const ImageFileTypeEntry* ImageFileTypeTable();

// Description NUL patterns NUL for every enabled row, in table order; the list ends
// with a second NUL (the string's last character).
QString GetFileTypes(BOOL forOpen);
// The same rows in Qt's filter form, each pattern also in upper case:
// "BMP files (*.bmp *.BMP);;JPG files (*.jpg *.jpeg *.JPG *.JPEG);;..."
QString GetQtFileFilter(BOOL forOpen);
int GetIndexFromType(int formatId, BOOL forOpen);
int GetTypeFromIndex(int index, BOOL forOpen);
QString GetExtFromType(int formatId);
// Text after the last '.' of the file-name part; empty when that part has none.
QString FindExtension(const QString& name);
// Format id of an extension by its first three letters, without regard to case
// ("jpeg" and "jpg" give 3, "tiff" 6, "wbm" 9); 0 when unknown.
int FindType(const QString& extension);
// FindType(FindExtension(path)).
int GetImageFormatFromPath(const QString& path);

// The open or save dialog over the table. formatId in: preselected format (-1 all
// supported files; 0 or null: BMP); out: the format of the chosen filter. titleId is
// not used: the title follows forOpen. The initial folder is used for open dialogs.
BOOL PromptForFileName(QString& fileName, const QString& initialFolder, int titleId, DWORD flags, BOOL forOpen,
                       int* formatId);

// Image types by file name: the format ids above plus the program's own video and
// raw sensor dump types.
constexpr int IMAGE_TYPE_AVI = 21;
constexpr int IMAGE_TYPE_RAW = 22;
// Type from the last three or four characters of the name (a path or a file name),
// without regard to case and without needing a dot ("photo.abmp" is a BMP); 0 for a
// file the program does not handle.
BYTE GetImageTypeFromFileName(const QString& name);
