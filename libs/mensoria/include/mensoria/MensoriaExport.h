/*
 * Gives marked declarations default visibility, so other modules can link to them.
 */
#pragma once

#define MENSORIA_EXPORT __attribute__((visibility("default")))
