// What a file under res/strings/ registers: its texts by number. Free of Qt, so the
// many small table files compile in a moment; the lookups are in StringTable.h.
#pragma once

#include "platform/PlatformExport.h"

#include <cstddef>

enum class StringDomain { Lumiqo, Oscura, LumqUpdate };

struct StringEntry {
    unsigned int id; // a UINT resource id
    const char* text; // UTF-8
};

class LUMIQO_PLATFORM_EXPORT StringTableRegistrar {
public:
    StringTableRegistrar(StringDomain domain, const StringEntry* entries, std::size_t count);
    template <std::size_t N>
    StringTableRegistrar(StringDomain domain, const StringEntry (&entries)[N])
        : StringTableRegistrar(domain, entries, N)
    {
    }
};
