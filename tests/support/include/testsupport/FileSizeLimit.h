// A full disk for tests: limits the size of files this process writes while the
// object lives, then puts the old limit back. SIGXFSZ is ignored meanwhile so an
// overrun is an ordinary write error, not the end of the test program.
#pragma once

#include <csignal>
#include <sys/resource.h>

namespace testsupport {

class FileSizeLimit {
public:
    // Saves the present limit and ignores the signal; Set applies a limit.
    FileSizeLimit()
    {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
    }
    explicit FileSizeLimit(rlim_t bytes) : FileSizeLimit() { Set(bytes); }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // Files may grow to `bytes` from now on (any thread; the limit is the process's).
    bool Set(rlim_t bytes)
    {
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        return setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

} // namespace testsupport
