// A file read in text mode: CR LF reads as LF, a lone CR stays, 0x1A ends the input.
#pragma once

#include "platform/file_descriptor.hpp"
#include "platform/file_error.hpp"
#include "platform/page_mapping.hpp"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// Reads in large blocks; the translation is done once per block, so line
// reading is a search for the line feed and one copy. A read that fails after
// the first block throws its FileError (a read of the path), so a reader
// stops where it is instead of taking the failure for the end of the input.
class TextInput {
public:
    // Opens the file with exactly these path bytes and reads its first block.
    // Why not when the file cannot be opened or that first read fails (both an
    // open of the path).
    static FileResult<TextInput> Open(const std::string& path);
    // The same over a descriptor open for reading, which the input then owns;
    // path names it in errors.
    static FileResult<TextInput> FromDescriptor(int fd, std::string path);
    // The same translations over bytes held in memory.
    static TextInput FromBytes(std::string_view bytes);

    TextInput(TextInput&&) noexcept = default;
    TextInput& operator=(TextInput&&) = delete;

    // The next byte without taking it, or -1 at the end of the input.
    int Peek()
    {
        if (next_ == end_ && !Refill())
            return -1;
        return static_cast<unsigned char>(*next_);
    }
    void Skip() { ++next_; } // only after a Peek that gave a byte

    // Takes bytes up to and including the next line feed, at most maxBytes of them,
    // into dest. Returns how many; 0 only at the end of the input.
    std::size_t ReadLine(char* dest, std::size_t maxBytes);

    // True once a CR not followed by a line feed has been kept in the text,
    // which a reader counting physical lines must then look for.
    bool KeptCarriageReturn() const { return keptCr_; }
    // Adds the raw bytes read so far to counter, and from now on those of
    // every block read, which another thread may read (a progress line); once
    // a block, not once a line. Up to two counters; a second input (ReaderFrom)
    // adds its reads to this one's first, so that one count covers both.
    void CountReadsIn(std::atomic<std::uint64_t>& counter);
    // The raw bytes up to offset (from the start of this input) are counted
    // already, read by a second input: the blocks read add only what lies beyond.
    void CountedUpTo(std::uint64_t offset) { countedUpTo_ = offset; }
    // The size of a regular file being read; 0 for anything else.
    std::uint64_t RegularFileSize() const;

    // The translated bytes read ahead and not yet taken.
    std::string_view Buffered() const { return {next_, static_cast<std::size_t>(end_ - next_)}; }

    // The raw bytes read from the file so far.
    std::uint64_t RawBytesRead() const { return rawRead_; }
    // Reading stops before the raw byte at offset (counted from the start of
    // this input), as if the input ended there, until Resume. A pause at or
    // behind what was read already stops the input at once.
    void PauseAt(std::uint64_t offset) { pauseAt_ = offset; }
    void Resume() { pauseAt_ = UINT64_MAX; }
    // True when the input stopped at its pause, not at its end.
    bool Paused() const { return !ended_ && next_ == end_ && rawRead_ >= pauseAt_; }

    // A second input over the same regular file from raw byte offset on, with
    // a position of its own; this one's reading is not disturbed. The same
    // translations apply. Only for a regular file read from its first byte;
    // for any other, why not.
    FileResult<TextInput> ReaderFrom(std::uint64_t offset) const;
    // Up to size raw bytes of the file from offset into into, without moving
    // this input; how many, 0 at the end or when they cannot be read.
    std::size_t ReadRawAt(std::uint64_t offset, char* into, std::size_t size) const;

private:
    // mappedBytes, at least capacity, is the buffer's memory.
    TextInput(FileDescriptor fd, std::string path, std::size_t capacity, std::size_t mappedBytes);
    // An input that reads the file fd in blocks.
    static TextInput ForBlocks(FileDescriptor fd, std::string path);
    char* Buffer() const { return static_cast<char*>(buffer_.Data()); }
    bool Refill(); // false at the end of the input; throws FileError
    void Count(std::uint64_t bytes); // adds to every counter
    std::size_t Translate(std::size_t rawBytes);

    FileDescriptor fd_;      // none for bytes in memory
    std::string path_;
    bool ended_ = false;    // no more raw bytes to come (end of file or 0x1A met)
    bool pendingCr_ = false; // a CR ended the last block; its follower decides
    bool keptCr_ = false;
    PageMapping buffer_;
    std::size_t capacity_ = 0;
    const char* next_ = nullptr;
    const char* end_ = nullptr;
    std::uint64_t rawRead_ = 0;
    std::uint64_t pauseAt_ = UINT64_MAX;
    // A second input reads at offsets of its own (pread) from here; -1 for
    // one that reads at the descriptor's position.
    std::int64_t readsFrom_ = -1;
    std::atomic<std::uint64_t>* readCounters_[2] = {};
    std::uint64_t countedUpTo_ = 0;
};
