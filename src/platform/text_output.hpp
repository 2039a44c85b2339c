// A file written in text mode: each line feed is stored as CR LF.
#pragma once

#include "platform/file_error.hpp"

#include <cstddef>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// Collects the text in a large block and writes it out when the block is full.
// The first failed write is remembered; later writes are dropped.
class TextOutput {
public:
    // Collects the bytes for a file descriptor attached later, which the caller
    // owns and closes; path names it in a failed write's error. The block is had
    // before any file is touched, so running out of memory leaves an existing
    // file as it was.
    static TextOutput ToDescriptor();
    void AttachDescriptor(int fd, std::string path)
    {
        fd_ = fd;
        path_ = std::move(path);
    }
    // Collects the stored bytes in memory instead.
    static TextOutput ToBytes(std::string& sink);
    // Drops every byte: a run that only checks its input.
    static TextOutput ToNowhere();

    TextOutput(TextOutput&&) noexcept = default;
    TextOutput& operator=(TextOutput&&) = delete;

    void Write(std::string_view text);
    // A line feed as the file stores it.
    static constexpr std::string_view kStoredLineEnd = "\r\n";
    // Writes text whose line ends are stored already (kStoredLineEnd): the
    // threads that make a large file can make them so between them.
    void WriteStored(std::string_view stored);
    // Stores the line feed that ends a line of length bytes, its only one, in
    // place; the byte behind the line must be free. Gives the new length.
    static std::size_t StoreLineEnd(char* line, std::size_t length)
    {
        std::memcpy(line + length - 1, kStoredLineEnd.data(), kStoredLineEnd.size());
        return length - 1 + kStoredLineEnd.size();
    }
    void Put(char c)
    {
        if (c == '\n' || used_ + 2 > kBlockSize)
            return Write(std::string_view(&c, 1));
        block_[used_++] = c;
    }

    // Writes what is left. Why the first failed write failed, if one did.
    FileResult<void> Finish();

private:
    static constexpr std::size_t kBlockSize = std::size_t{1} << 20;

    TextOutput(std::string* sink, std::unique_ptr<char[]> block);
    void Flush();
    void Emit(const char* bytes, std::size_t size);

    int fd_ = -1; // none for bytes in memory or dropped
    std::string path_;
    std::string* sink_ = nullptr;
    std::optional<int> writeError_; // the errno of the first failed write, once one has failed
    std::unique_ptr<char[]> block_;
    std::size_t used_ = 0;
};
