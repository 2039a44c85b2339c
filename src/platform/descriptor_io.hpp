// The calls on open files that each system makes in its own way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// A descriptor is the C runtime's number on every system: on Windows the
// runtime's over a system handle, in binary mode, so that the bytes written
// are the bytes stored. Each call that fails gives -1 (or nothing) and leaves
// the reason in errno.
inline constexpr int kStandardInput = 0;
inline constexpr int kStandardOutput = 1;
inline constexpr int kStandardError = 2;

// Opens the file path names (UTF-8 on Windows) for reading. Others may read it
// meanwhile; where the system can say so, nobody may write it.
int OpenForReading(const std::string& path);

// One read of at most bytes, at offset when it is not negative (without moving
// the descriptor's position) or else at the position. Waits for bytes also
// where the descriptor was made not to, as a pipe from another program may be.
// 0 at the end.
std::int64_t ReadDescriptor(int fd, char* into, std::size_t bytes, std::int64_t offset);

// One write of at most bytes at the position; how many it took.
std::int64_t WriteDescriptor(int fd, const char* from, std::size_t bytes);

// The size of the regular file open on fd; nothing for any other kind of file.
std::optional<std::uint64_t> RegularFileBytes(int fd);

// Where the next read at the position starts; -1 where there is none (a pipe).
std::int64_t DescriptorPosition(int fd);

// A second descriptor on the same open file, closed on its own: standard
// input's copy, which the input then closes as it closes a file.
int DuplicateDescriptor(int fd);
// A second descriptor for reading the regular file open on fd at offsets of
// its own, from another thread, while fd is read at its position.
int OpenSecondReader(int fd);

// Sends the file's written data to the disk with all the file's own records,
// its size among them: the flush before a file is put in place. False when the
// disk reports a failure.
bool SyncFile(int fd);

// False if closing failed, which for a written file can be the first news of a
// failed write. Never retried: the descriptor is gone either way.
bool CloseDescriptor(int fd);
