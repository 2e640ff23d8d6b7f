// Names the calling thread as top, ps -L and debuggers show it, so a CPU or stall
// figure says which of the program's threads it belongs to.
#pragma once

#include <pthread.h>

// At most 15 characters are kept.
inline void SetThreadName(const char* name)
{
    char shortName[16] = {};
    for (int i = 0; i < 15 && name[i]; ++i) shortName[i] = name[i];
    pthread_setname_np(pthread_self(), shortName);
}
