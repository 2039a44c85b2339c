// Preloaded into the converter (LD_PRELOAD) to make one call on a file fail as a
// sick disk or a full folder would: the Nth call (CIRCAD2IPC_FAIL_AT, from 1) of
// the function named in CIRCAD2IPC_FAIL_CALL, with errno CIRCAD2IPC_FAIL_ERRNO;
// every call when CIRCAD2IPC_FAIL_AT is 0. "O_TMPFILE" names the opens that ask
// for an unnamed file.
// Calls on standard input, output and error are not counted: the console is no disk.
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

struct Plan {
    const char* call;
    int at;
    int error;
};

const Plan& ThePlan()
{
    static const Plan plan = [] {
        const char* call = std::getenv("CIRCAD2IPC_FAIL_CALL");
        const char* at = std::getenv("CIRCAD2IPC_FAIL_AT");
        const char* error = std::getenv("CIRCAD2IPC_FAIL_ERRNO");
        return Plan{call ? call : "", at ? std::atoi(at) : 1, error ? std::atoi(error) : EIO};
    }();
    return plan;
}

// True, with errno set, when this call of name is the one to fail.
bool FailsNow(const char* name)
{
    static std::atomic<int> calls{0};
    const Plan& plan = ThePlan();
    if (std::strcmp(plan.call, name) != 0)
        return false;
    if (int call = calls.fetch_add(1) + 1; plan.at != 0 && call != plan.at)
        return false;
    errno = plan.error;
    return true;
}

template <typename Function>
Function Real(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" int fsync(int fd)
{
    static const auto real = Real<int (*)(int)>("fsync");
    return fd > STDERR_FILENO && FailsNow("fsync") ? -1 : real(fd);
}

extern "C" int fsetxattr(int fd, const char* name, const void* value, size_t size, int flags)
{
    static const auto real = Real<int (*)(int, const char*, const void*, size_t, int)>("fsetxattr");
    return FailsNow("fsetxattr") ? -1 : real(fd, name, value, size, flags);
}

extern "C" ssize_t write(int fd, const void* bytes, size_t size)
{
    static const auto real = Real<ssize_t (*)(int, const void*, size_t)>("write");
    return fd > STDERR_FILENO && FailsNow("write") ? -1 : real(fd, bytes, size);
}

// The descriptor is released either way, as Linux does when a close fails.
extern "C" int close(int fd)
{
    static const auto real = Real<int (*)(int)>("close");
    int result = real(fd);
    if (result == 0 && fd > STDERR_FILENO && FailsNow("close"))
        return -1;
    return result;
}

extern "C" int rename(const char* from, const char* to)
{
    static const auto real = Real<int (*)(const char*, const char*)>("rename");
    return FailsNow("rename") ? -1 : real(from, to);
}

extern "C" int renameat(int fromFolder, const char* from, int toFolder, const char* to)
{
    static const auto real = Real<int (*)(int, const char*, int, const char*)>("renameat");
    return FailsNow("renameat") ? -1 : real(fromFolder, from, toFolder, to);
}

// The mode is there only for a create, as the system's own call reads it.
extern "C" int openat(int folder, const char* path, int flags, ...)
{
    static const auto real = Real<int (*)(int, const char*, int, ...)>("openat");
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list rest;
        va_start(rest, flags);
        mode = va_arg(rest, mode_t);
        va_end(rest);
    }
    if ((flags & O_TMPFILE) == O_TMPFILE && FailsNow("O_TMPFILE"))
        return -1;
    return real(folder, path, flags, mode);
}
