// Writes update packages in the format CSelfExtractor reads: the files' contents in
// the given order, then one record per file (offset, size, name, name length), the
// entry count and the marker.
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

struct PackageSource {
    QString name;       // name inside the package (relative, '/' separated)
    QString sourcePath; // file to pack; when empty, data is packed instead
    QByteArray data;
};

// The whole package in memory (tests, small packages). Empty with *error set when a
// name is refused, there are no or too many files, or the payload exceeds 4 GiB.
QByteArray BuildPackageBytes(const std::vector<PackageSource>& files, QString* error = nullptr);

// Streams the package to path (written beside it and renamed into place).
bool BuildPackageFile(const QString& path, const std::vector<PackageSource>& files, QString* error = nullptr);
