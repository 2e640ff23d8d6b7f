/*
 * Keeps marked classes and functions visible outside their shared library, even under
 * -fvisibility=hidden.
 */
#pragma once

#define LUMIQO_PLATFORM_EXPORT __attribute__((visibility("default")))
