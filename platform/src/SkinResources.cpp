/*
 * Supplies skin images by number or by file name, from an override folder or from "skin/" beside
 * the program. A request looks in the cache, then on disk, and ends with a coloured placeholder,
 * so callers get a drawable image even when the file is missing. One mutex guards the shared state
 * but is not held while files are read.
 */
#include "platform/SkinResources.h"

#include "platform/Paths.h"

#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <map>
#include <mutex>

namespace {

struct SkinState {
    std::mutex mutex;
    QString folderOverride;
    std::map<int, QSize> placeholderSizes;
    QHash<QString, QImage> cache;
};

SkinState& state()
{
    static SkinState s;
    return s;
}

// A calm colour derived from a key, distinct between neighbouring ids.
QColor PlaceholderColor(uint key)
{
    // Multiplying wraps at 32 bits and the upper half is kept, which spreads neighbouring keys:
    // key 1 gives 40503 and hue 183, key 2 gives 15470 and hue 350.
    const uint h = (key * 2654435761u) >> 16;
    return QColor::fromHsv(static_cast<int>(h % 360), 60 + static_cast<int>(h % 80), 170 + static_cast<int>((h >> 8) % 60));
}

QImage LoadFirst(const QStringList& candidates)
{
    for (const QString& path : candidates) {
        if (!QFileInfo::exists(path)) continue;
        QImage image(path);
        // A file that exists but cannot be decoded does not end the search; the next candidate is
        // tried.
        if (!image.isNull()) return image;
    }
    return QImage();
}

} // namespace

QString SkinFolder()
{
    SkinState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.folderOverride.isEmpty() ? GetAppPath() + QStringLiteral("skin/") : s.folderOverride;
}

void SetSkinFolder(const QString& folder)
{
    SkinState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // An empty folder stays empty here, which brings back the default folder.
    s.folderOverride = WithTrailingSlash(folder);
    s.cache.clear();
}

void SetPlaceholderSize(int id, QSize size)
{
    SkinState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Affects placeholders made from now on; one already cached keeps its size until the cache is
    // cleared.
    s.placeholderSizes[id] = size;
}

QImage PlaceholderBitmap(int id, QSize size)
{
    QImage image(size.isValid() && !size.isEmpty() ? size : QSize(24, 24), QImage::Format_RGB32);
    const QColor c = PlaceholderColor(static_cast<uint>(id));
    image.fill(c);
    QPainter p(&image);
    p.setPen(c.darker(140));
    // A one-pixel outline reaches one pixel past the rectangle's width and height, so both are
    // reduced to keep it inside the image.
    p.drawRect(image.rect().adjusted(0, 0, -1, -1));
    return image;
}

void ClearSkinCache()
{
    SkinState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.cache.clear();
}

bool SkinBitmapExists(int id)
{
    const QString folder = SkinFolder();
    const QString base = folder + QString::number(id);
    return QFileInfo::exists(base + QStringLiteral(".png")) || QFileInfo::exists(base + QStringLiteral(".bmp"));
}

QImage LoadSkinBitmap(int id)
{
    // Must come before the lock below: SkinFolder takes the same mutex, which is not recursive.
    const QString folder = SkinFolder();
    // The prefix keeps numbered bitmaps apart from file names in the shared cache.
    const QString key = QStringLiteral("#") + QString::number(id);
    SkinState& s = state();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        auto it = s.cache.constFind(key);
        if (it != s.cache.constEnd()) return *it;
    }
    const QString base = folder + QString::number(id);
    QImage image = LoadFirst({base + QStringLiteral(".png"), base + QStringLiteral(".bmp")});
    std::lock_guard<std::mutex> lock(s.mutex);
    if (image.isNull()) {
        auto sz = s.placeholderSizes.find(id);
        image = PlaceholderBitmap(id, sz == s.placeholderSizes.end() ? QSize(24, 24) : sz->second);
    }
    // Placeholders are cached too, so a file added later is not seen until the cache is cleared.
    s.cache.insert(key, image);
    return image;
}

QImage LoadSkinFile(const QString& fileName)
{
    const QString folder = SkinFolder();
    SkinState& s = state();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        auto it = s.cache.constFind(fileName);
        if (it != s.cache.constEnd()) return *it;
    }
    // The fallback drops any subfolder: "sub/a.bmp" is tried as given, then as "a.png" directly in
    // the skin folder.
    QImage image = LoadFirst({folder + fileName, folder + FileBaseName(fileName) + QStringLiteral(".png")});
    if (image.isNull()) image = PlaceholderBitmap(static_cast<int>(qHash(fileName)), QSize(64, 64));
    std::lock_guard<std::mutex> lock(s.mutex);
    s.cache.insert(fileName, image);
    return image;
}
