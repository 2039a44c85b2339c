// An open file descriptor with one owner, closed when the owner lets it go.
#pragma once

#include <utility>

// Moves but never copies, so a descriptor is closed exactly once. -1 owns nothing.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) noexcept : fd_(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.Release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept
    {
        if (this != &other) {
            Close();
            fd_ = other.Release();
        }
        return *this;
    }
    ~FileDescriptor() { Close(); }

    int Get() const { return fd_; }
    bool IsOpen() const { return fd_ >= 0; }
    // Hands the descriptor over to the caller, who closes it.
    int Release() noexcept { return std::exchange(fd_, -1); }
    // False if close failed, which for a written file can be the first news of
    // a failed write. The descriptor is gone either way: it is never closed twice.
    bool Close() noexcept;

private:
    int fd_ = -1;
};
