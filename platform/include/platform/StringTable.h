// String tables by number, one per deliverable. Each component contributes its
// texts with a static StringTableRegistrar in a file under res/strings/; the texts
// are kept exactly as the program shows them.
#pragma once

#include "platform/PlatformExport.h"
#include "platform/StringEntries.h"
#include "platform/WinCompat.h"

#include <QString>
#include <vector>

// Empty string when the id is not in the table (as LoadString leaves it empty).
LUMIQO_PLATFORM_EXPORT QString LoadStringRes(StringDomain domain, UINT id);
LUMIQO_PLATFORM_EXPORT bool HasStringRes(StringDomain domain, UINT id);
// Ids registered more than once in one table (each file under res/strings/ must own
// its ids); the later text wins. For the string-table test.
LUMIQO_PLATFORM_EXPORT std::vector<UINT> DuplicateStringIds(StringDomain domain);

inline QString LumiqoString(UINT id) { return LoadStringRes(StringDomain::Lumiqo, id); }
inline QString OscuraString(UINT id) { return LoadStringRes(StringDomain::Oscura, id); }
inline QString LumqUpdateString(UINT id) { return LoadStringRes(StringDomain::LumqUpdate, id); }
