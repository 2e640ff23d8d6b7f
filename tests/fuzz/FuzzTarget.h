// One fuzz target is one function over a byte string. With LUMIQO_FUZZ_MAIN it
// becomes the entry point of a libFuzzer program (clang); otherwise it registers
// under its name so that the ordinary test run replays the seed corpus and every
// kept crash input through the same code.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

using TargetFn = int (*)(const std::uint8_t* data, std::size_t size);

struct Target {
    const char* name;
    TargetFn fn;
};

// Replay build: adds a target to the list the replay test walks.
bool RegisterTarget(const char* name, TargetFn fn);
const Target* Targets(int* count);

// A Qt application object for the code under test (offscreen), made once.
void EnsureApplication();
// A private folder for the whole process, removed at exit. In a fuzz program the
// settings and data folders of the code under test point into it too.
QString ScratchFolder();
// Replaces a file's content; false when it cannot be written.
bool WriteBytes(const QString& path, const std::uint8_t* data, std::size_t size);

// Input reader: takes bytes from the front, zeros once the input is used up.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    std::uint8_t Byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    std::uint16_t Word() { return std::uint16_t(Byte() | (Byte() << 8)); }
    // Bytes up to the separator (dropped) or the end.
    QByteArray Until(char separator);
    const std::uint8_t* Rest() const { return m_data + m_pos; }
    std::size_t RestSize() const { return m_size - m_pos; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

} // namespace fuzz

// A property of the code under test that must hold for every input.
#define FUZZ_CHECK(cond)                                                                        \
    do {                                                                                        \
        if (!(cond)) {                                                                          \
            std::fprintf(stderr, "%s:%d: fuzz check failed: %s\n", __FILE__, __LINE__, #cond); \
            std::abort();                                                                       \
        }                                                                                       \
    } while (0)

#ifdef LUMIQO_FUZZ_MAIN
#define LUMIQO_FUZZ_TARGET(name)                                                        \
    static int name##Run(const std::uint8_t* data, std::size_t size);                  \
    extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) \
    {                                                                                   \
        return name##Run(data, size);                                                   \
    }                                                                                   \
    static int name##Run(const std::uint8_t* data, std::size_t size)
#else
#define LUMIQO_FUZZ_TARGET(name)                                                             \
    static int name##Run(const std::uint8_t* data, std::size_t size);                       \
    [[maybe_unused]] static const bool name##Registered = fuzz::RegisterTarget(#name, name##Run); \
    static int name##Run(const std::uint8_t* data, std::size_t size)
#endif
