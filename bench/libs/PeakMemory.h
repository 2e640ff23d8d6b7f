// Peak resident memory of this process (kB, Linux /proc), read by benchmark runs
// that start in a fresh process so the peak is their own.
#pragma once

#include <fstream>
#include <string>

namespace fusionbench {

inline long ProcStatusKb(const char* key)
{
    std::ifstream f("/proc/self/status");
    std::string line;
    const std::string k = std::string(key) + ":";
    while (std::getline(f, line))
        if (line.rfind(k, 0) == 0) return std::stol(line.substr(k.size()));
    return -1;
}

} // namespace fusionbench
