// A settings file that Qt cannot parse makes every later write of the store fail
// (Qt never replaces a file it could not read), so nothing the user changes would be
// kept again. At start such a file is set aside and the program starts from its
// defaults; the caller tells the user once.
#pragma once

#include "platform/PlatformExport.h"

#include <QString>

// Moves a damaged settings file aside (same name with ".damaged", replacing an
// older one) and returns where it went; empty when the store is sound or absent.
LUMIQO_PLATFORM_EXPORT QString SetAsideDamagedSettings();
