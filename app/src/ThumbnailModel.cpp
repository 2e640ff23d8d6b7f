/*
 * Keeps one vector of entries in display order and shows the view only its tail: row r is position
 * r + m_nPageStart, and the editing methods count in positions, not rows. Edits tell the view
 * through Qt's begin/end calls or dataChanged, keep m_nBuilt in step and mark the id map stale
 * when positions move. PositionOf rebuilds that map on demand, so a picture made elsewhere can
 * find its entry by id and go in through SetPicture.
 */
#include "ThumbnailModel.h"

#include "platform/Paths.h"

#include <QDir>

CThumbnailModel::CThumbnailModel(QObject* parent) : QAbstractListModel(parent) {}

int CThumbnailModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid()) return 0;
    // Removals can leave the page start past the end of the list, so the difference is held at 0.
    return std::max(0, Count() - m_nPageStart);
}

QVariant CThumbnailModel::data(const QModelIndex& index, int role) const
{
    const int position = index.row() + m_nPageStart;
    // isValid has to be asked as well: an invalid index has row -1, which with a page start of 5
    // would pass as position 4.
    if (!index.isValid() || position < 0 || position >= Count()) return QVariant();
    const ThumbEntry& e = m_entries[static_cast<size_t>(position)];
    switch (role) {
    case Qt::DisplayRole: return e.name;
    case Qt::ToolTipRole:
    case PathRole: return e.path;
    case PictureRole: return e.picture;
    default: return QVariant();
    }
}

void CThumbnailModel::SetPageStart(int first)
{
    if (first == m_nPageStart) return;
    beginResetModel();
    m_nPageStart = std::max(0, first);
    endResetModel();
}

// Ids come from a counter that Reset leaves alone, so a late result for a dropped entry cannot
// match a newer one. The entry joins the list only through Insert, Append or Reset.
ThumbEntry CThumbnailModel::MakeEntry(const QString& path) const
{
    ThumbEntry e;
    e.id = m_nNextId++;
    e.path = path;
    e.key = QDir::cleanPath(path);
    e.name = FileNameOf(path);
    return e;
}

ThumbEntry CThumbnailModel::MakeEntry(QString path, QString key, QString name) const
{
    ThumbEntry e;
    e.id = m_nNextId++;
    e.path = std::move(path);
    e.key = std::move(key);
    e.name = std::move(name);
    return e;
}

void CThumbnailModel::Insert(int position, ThumbEntry entry)
{
    position = std::clamp(position, 0, Count());
    if (entry.built) ++m_nBuilt;
    const int row = std::max(0, position - m_nPageStart);
    const bool shown = position >= m_nPageStart;
    if (shown) beginInsertRows(QModelIndex(), row, row);
    m_entries.insert(m_entries.begin() + position, std::move(entry));
    m_bPositionsDirty = true;
    if (shown) endInsertRows();
    else RedrawAll();
}

void CThumbnailModel::Append(std::vector<ThumbEntry> entries)
{
    if (entries.empty()) return;
    const int first = Count();
    const int last = first + static_cast<int>(entries.size()) - 1;
    const bool shown = last >= m_nPageStart;
    // With 3 entries, a page start of 5 and 4 new ones, positions 3 to 6 are filled but only 5 and
    // 6 show, as rows 0 and 1.
    if (shown) beginInsertRows(QModelIndex(), std::max(0, first - m_nPageStart), last - m_nPageStart);
    m_entries.reserve(m_entries.size() + entries.size());
    for (ThumbEntry& e : entries) {
        if (e.built) ++m_nBuilt;
        m_entries.push_back(std::move(e));
    }
    m_bPositionsDirty = true;
    if (shown) endInsertRows();
}

void CThumbnailModel::RemoveAt(int position)
{
    if (position < 0 || position >= Count()) return;
    const int row = position - m_nPageStart;
    if (row >= 0) beginRemoveRows(QModelIndex(), row, row);
    // Has to come before the erase, while this position still holds the entry that leaves.
    if (m_entries[static_cast<size_t>(position)].built) --m_nBuilt;
    m_entries.erase(m_entries.begin() + position);
    m_bPositionsDirty = true;
    if (row >= 0) endRemoveRows();
    else RedrawAll();
}

std::vector<ThumbEntry> CThumbnailModel::Reset(std::vector<ThumbEntry> entries)
{
    beginResetModel();
    std::vector<ThumbEntry> old;
    old.swap(m_entries);
    m_entries = std::move(entries);
    m_nPageStart = 0;
    m_nBuilt = 0;
    for (const ThumbEntry& e : m_entries) m_nBuilt += e.built ? 1 : 0;
    m_bPositionsDirty = true;
    endResetModel();
    return old;
}

// Id, picture, stamp and built flag stay as they are, so PictureRole is not among the roles
// reported.
void CThumbnailModel::SetPath(int position, const QString& path)
{
    if (position < 0 || position >= Count()) return;
    ThumbEntry& e = m_entries[static_cast<size_t>(position)];
    e.path = path;
    e.key = QDir::cleanPath(path);
    e.name = FileNameOf(path);
    const int row = position - m_nPageStart;
    if (row >= 0) emit dataChanged(index(row), index(row), {Qt::DisplayRole, Qt::ToolTipRole, PathRole});
}

void CThumbnailModel::SetPicture(int position, const QImage& picture, qint64 size, qint64 mtime, bool notify)
{
    if (position < 0 || position >= Count()) return;
    ThumbEntry& e = m_entries[static_cast<size_t>(position)];
    // Only an entry's first picture counts; building it again leaves m_nBuilt alone.
    if (!e.built) ++m_nBuilt;
    e.built = true;
    e.picture = picture;
    e.size = size;
    e.mtime = mtime;
    const int row = position - m_nPageStart;
    if (notify && row >= 0) emit dataChanged(index(row), index(row), {PictureRole});
}

// Positions may come unsorted and repeated. With a page start of 4, {7, 3, 4, 4} becomes the runs
// 3-4 and 7, reported as row 0 and row 3; a run wholly before the page start is left out.
void CThumbnailModel::NotifyPictures(std::vector<int> positions)
{
    std::sort(positions.begin(), positions.end());
    size_t i = 0;
    while (i < positions.size()) {
        size_t j = i;
        while (j + 1 < positions.size() && positions[j + 1] <= positions[j] + 1) ++j;
        const int first = std::max(0, positions[i] - m_nPageStart);
        const int last = positions[j] - m_nPageStart;
        if (last >= 0) emit dataChanged(index(first), index(last), {PictureRole});
        i = j + 1;
    }
}

void CThumbnailModel::Reindex() const
{
    m_positions.clear();
    m_positions.reserve(Count());
    for (int i = 0; i < Count(); ++i) m_positions.insert(m_entries[static_cast<size_t>(i)].id, i);
    m_bPositionsDirty = false;
}

int CThumbnailModel::PositionOf(quint64 id) const
{
    // Rebuilding only when asked lets a series of inserts and removals cost one pass over the
    // list.
    if (m_bPositionsDirty) Reindex();
    return m_positions.value(id, -1);
}

int CThumbnailModel::Find(const QString& key, int from) const
{
    for (int i = std::max(0, from); i < Count(); ++i) {
        if (m_entries[static_cast<size_t>(i)].key == key) return i;
    }
    return -1;
}

void CThumbnailModel::RedrawAll()
{
    const int rows = rowCount();
    if (rows > 0) emit dataChanged(index(0), index(rows - 1));
}
