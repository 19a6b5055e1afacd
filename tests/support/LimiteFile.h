#pragma once
// A medium that takes no more than a given number of bytes in a file, for the length of the
// object: a write past it fails (EFBIG) for any user, the superuser included, whom a folder's
// permissions do not stop.
#include <csignal>
#include <sys/resource.h>

namespace testsupport {

class LimiteFile
{
public:
    explicit LimiteFile(rlim_t limite)
    {
        getrlimit(RLIMIT_FSIZE, &prima_);
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit piccolo = prima_;
        piccolo.rlim_cur = limite;
        setrlimit(RLIMIT_FSIZE, &piccolo);
    }
    ~LimiteFile()
    {
        setrlimit(RLIMIT_FSIZE, &prima_);
        std::signal(SIGXFSZ, SIG_DFL);
    }
    LimiteFile(const LimiteFile &) = delete;
    LimiteFile &operator=(const LimiteFile &) = delete;

private:
    rlimit prima_{};
};

} // namespace testsupport
