// A folder's picture files, read by the names' own bytes (a name that is not UTF-8
// still reaches its file): the thumbnail list's listing and the fusion dialog's.
#pragma once

#include <QString>

#include <functional>
#include <vector>

struct ListedFile {
    QString path;
    QString key;  // the path as the list compares it
    QString name; // the file-name part
    qint64 size = -1;
    qint64 mtime = -1; // nanoseconds since the epoch
};

// Lists folder: the plain files whose name has an image type, sorted by name
// without regard to case (then by exact name). stop is polled between entries; false
// when the folder cannot be read or stop said so.
bool ListPictureFolder(const QString& folder, std::vector<ListedFile>& out, const std::function<bool()>& stop = {});
