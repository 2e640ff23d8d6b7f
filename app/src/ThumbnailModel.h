// The thumbnail list's entries: full path, file name and 100 x 80 picture of every
// listed file, in display order. Owned and touched by the GUI thread alone; workers
// only ever see copies of paths and hand back pictures by entry id.
#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QImage>
#include <QString>
#include <vector>

struct ThumbEntry {
    quint64 id = 0;
    QString path;
    QString key;  // the path as compared: QDir::cleanPath, case kept
    QString name; // the file-name part shown under the picture
    QImage picture;
    qint64 size = -1;  // stamp of the file the picture was built from
    qint64 mtime = -1;
    bool built = false; // a thumbnail (or its placeholder) was made
};

class CThumbnailModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum { PictureRole = Qt::UserRole + 1, PathRole };

    explicit CThumbnailModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // Entries by position in the path list (row = position - page start).
    int Count() const { return static_cast<int>(m_entries.size()); }
    const ThumbEntry& At(int position) const { return m_entries[static_cast<size_t>(position)]; }
    const std::vector<ThumbEntry>& Entries() const { return m_entries; }
    int PageStart() const { return m_nPageStart; }
    void SetPageStart(int first);

    // New entry with a fresh id; returns it.
    ThumbEntry MakeEntry(const QString& path) const;
    // The same from strings made elsewhere (a worker's listing).
    ThumbEntry MakeEntry(QString path, QString key, QString name) const;
    void Insert(int position, ThumbEntry entry);
    void Append(std::vector<ThumbEntry> entries);
    void RemoveAt(int position);
    // Replaces everything (the entries of a new folder), detaching the old ones.
    std::vector<ThumbEntry> Reset(std::vector<ThumbEntry> entries = {});
    void SetPath(int position, const QString& path);
    // notify FALSE: the caller reports the change with NotifyPictures.
    void SetPicture(int position, const QImage& picture, qint64 size, qint64 mtime, bool notify = true);
    // One change notice per run of neighbouring positions.
    void NotifyPictures(std::vector<int> positions);
    // Position of an entry id; -1 when it left the list.
    int PositionOf(quint64 id) const;
    // First position whose key equals key, from `from` on; -1 when none.
    int Find(const QString& key, int from = 0) const;
    int BuiltCount() const { return m_nBuilt; }
    // Redraws every row (after the page start or a removal).
    void RedrawAll();

private:
    void Reindex() const;

    std::vector<ThumbEntry> m_entries;
    int m_nPageStart = 0;
    int m_nBuilt = 0;
    mutable quint64 m_nNextId = 1;
    mutable QHash<quint64, int> m_positions;
    mutable bool m_bPositionsDirty = true;
};
