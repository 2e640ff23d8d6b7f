/*
 * Holds the program's string tables, one per domain, filled by registrar objects and read by id
 * under one mutex. Registering an id again replaces its text and notes the id as a duplicate.
 */
#include "platform/StringTable.h"

#include <map>
#include <mutex>

namespace {

struct Tables {
    std::mutex mutex;
    // Indexed by the domain's numeric value, which must therefore stay within 0 to 2.
    std::map<UINT, QString> table[3];
    std::vector<UINT> duplicates[3];
};

Tables& tables()
{
    // Built on first use, so registrars running during static initialisation find it ready.
    static Tables t;
    return t;
}

} // namespace

StringTableRegistrar::StringTableRegistrar(StringDomain domain, const StringEntry* entries, std::size_t count)
{
    Tables& t = tables();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto& table = t.table[static_cast<int>(domain)];
    for (std::size_t i = 0; i < count; ++i) {
        // An id registered three times is listed twice.
        if (table.count(entries[i].id)) t.duplicates[static_cast<int>(domain)].push_back(entries[i].id);
        table[entries[i].id] = QString::fromUtf8(entries[i].text);
    }
}

QString LoadStringRes(StringDomain domain, UINT id)
{
    Tables& t = tables();
    std::lock_guard<std::mutex> lock(t.mutex);
    const auto& table = t.table[static_cast<int>(domain)];
    auto it = table.find(id);
    // An unknown id gives a null string; HasStringRes tells it from an empty text.
    return it == table.end() ? QString() : it->second;
}

bool HasStringRes(StringDomain domain, UINT id)
{
    Tables& t = tables();
    std::lock_guard<std::mutex> lock(t.mutex);
    return t.table[static_cast<int>(domain)].count(id) != 0;
}

std::vector<UINT> DuplicateStringIds(StringDomain domain)
{
    Tables& t = tables();
    std::lock_guard<std::mutex> lock(t.mutex);
    return t.duplicates[static_cast<int>(domain)];
}
