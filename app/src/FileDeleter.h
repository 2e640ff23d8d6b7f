// Deleting a picture file for the thumbnail strip: to the trash, or for good. The
// result is reported so a file that stayed is never taken for gone.
#pragma once

#include "platform/WinCompat.h"

#include <QString>

class CFileDeleter {
public:
    // permanent: removed for good; otherwise moved to the trash. TRUE when the file
    // is gone.
    BOOL Delete(const QString& path, BOOL permanent);
};

// The file to the trash; TRUE when it went.
BOOL RecycleFile(const QString& path);
