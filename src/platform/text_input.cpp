// Text-mode input: read in large blocks and translated once per block.
#include "platform/text_input.hpp"

#include "platform/descriptor_io.hpp"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <utility>

namespace {

constexpr std::size_t kBlockSize = std::size_t{1} << 20;
constexpr char kEndOfText = 0x1A;

} // namespace

TextInput::TextInput(FileDescriptor fd, std::string path, std::size_t capacity, std::size_t mappedBytes)
    : fd_(std::move(fd)), path_(std::move(path)), buffer_(mappedBytes), capacity_(capacity)
{
    next_ = end_ = Buffer();
}

TextInput TextInput::ForBlocks(FileDescriptor fd, std::string path)
{
    // One byte more for a held-back CR. A large file's block takes a whole
    // huge page, filled in one page fault instead of one per 4 KiB.
    constexpr std::size_t kCapacity = kBlockSize + 1;
    constexpr std::uint64_t kLargeFileBytes = std::uint64_t{8} << 20;
    static_assert(kCapacity <= PageMapping::kHugePageBytes);
    const bool large = RegularFileBytes(fd.Get()).value_or(0) >= kLargeFileBytes;
    return TextInput(std::move(fd), std::move(path), kCapacity, large ? PageMapping::kHugePageBytes : kCapacity);
}

FileResult<TextInput> TextInput::Open(const std::string& path)
{
    int fd = OpenForReading(path);
    if (fd < 0) {
        int error = errno; // before the path's copy can touch it
        return FileError::FromErrno(FileOperation::Open, path, error);
    }
    return FromDescriptor(fd, path);
}

FileResult<TextInput> TextInput::FromDescriptor(int fd, std::string path)
{
    // Owned from here on, so the descriptor is closed also when the buffer cannot be had.
    TextInput input = ForBlocks(FileDescriptor(fd), std::move(path));
    // A path that opens but cannot be read (a folder) counts as one that cannot be opened.
    try {
        input.Refill();
    } catch (FileError& error) {
        error.operation = FileOperation::Open;
        return std::move(error);
    }
    return input;
}

TextInput TextInput::FromBytes(std::string_view bytes)
{
    TextInput input(FileDescriptor(), {}, bytes.size() + 1, bytes.size() + 1);
    if (!bytes.empty())
        std::memcpy(input.Buffer(), bytes.data(), bytes.size());
    input.ended_ = true;
    input.end_ = input.Buffer() + input.Translate(bytes.size());
    return input;
}

bool TextInput::Refill()
{
    while (!ended_) {
        char* block = Buffer();
        std::size_t held = 0;
        if (pendingCr_) {
            block[0] = '\r';
            held = 1;
            pendingCr_ = false;
        }
        if (rawRead_ >= pauseAt_)
            return false;
        std::size_t room = static_cast<std::size_t>(std::min<std::uint64_t>(capacity_ - 1, pauseAt_ - rawRead_));
        std::int64_t offset = readsFrom_ < 0 ? -1 : readsFrom_ + static_cast<std::int64_t>(rawRead_);
        std::int64_t got = ReadDescriptor(fd_.Get(), block + held, room, offset);
        if (got < 0) {
            int error = errno; // before the path's copy can touch it
            throw FileError::FromErrno(FileOperation::Read, path_, error);
        }
        if (got == 0)
            ended_ = true;
        const std::uint64_t countedFrom = std::max(rawRead_, countedUpTo_);
        rawRead_ += static_cast<std::uint64_t>(got);
        if (rawRead_ > countedFrom)
            Count(rawRead_ - countedFrom);
        next_ = block;
        end_ = block + Translate(held + static_cast<std::size_t>(got));
        if (next_ != end_)
            return true;
    }
    return next_ != end_;
}

void TextInput::CountReadsIn(std::atomic<std::uint64_t>& counter)
{
    std::atomic<std::uint64_t>*& slot = readCounters_[readCounters_[0] == nullptr ? 0 : 1];
    assert(slot == nullptr);
    slot = &counter;
    counter.fetch_add(rawRead_ > countedUpTo_ ? rawRead_ - countedUpTo_ : 0, std::memory_order_relaxed);
}

void TextInput::Count(std::uint64_t bytes)
{
    for (std::atomic<std::uint64_t>* counter : readCounters_) {
        if (counter != nullptr)
            counter->fetch_add(bytes, std::memory_order_relaxed);
    }
}

// Turns the raw bytes at the start of the buffer into text in place and gives
// the text's length. A CR that ends the bytes while more may follow is held
// back for the next block.
std::size_t TextInput::Translate(std::size_t rawBytes)
{
    char* in = Buffer();
    char* stop = in + rawBytes;
    if (auto* eot = static_cast<char*>(std::memchr(in, kEndOfText, rawBytes))) {
        stop = eot;
        ended_ = true;
    }
    char* out = in;
    while (in != stop) {
        auto* cr = static_cast<char*>(std::memchr(in, '\r', static_cast<std::size_t>(stop - in)));
        char* runEnd = cr ? cr : stop;
        std::memmove(out, in, static_cast<std::size_t>(runEnd - in));
        out += runEnd - in;
        if (!cr)
            break;
        in = cr + 1;
        if (in == stop && !ended_) {
            pendingCr_ = true;
            break;
        }
        if (in == stop || *in != '\n') {
            *out++ = '\r';
            keptCr_ = true;
        }
    }
    return static_cast<std::size_t>(out - Buffer());
}

std::size_t TextInput::ReadLine(char* dest, std::size_t maxBytes)
{
    std::size_t taken = 0;
    while (taken < maxBytes) {
        if (next_ == end_ && !Refill())
            break;
        std::size_t room = std::min(static_cast<std::size_t>(end_ - next_), maxBytes - taken);
        const auto* lineFeed = static_cast<const char*>(std::memchr(next_, '\n', room));
        std::size_t piece = lineFeed ? static_cast<std::size_t>(lineFeed - next_) + 1 : room;
        std::memcpy(dest + taken, next_, piece);
        next_ += piece;
        taken += piece;
        if (lineFeed)
            break;
    }
    return taken;
}

FileResult<TextInput> TextInput::ReaderFrom(std::uint64_t offset) const
{
    // Offsets count from the file's first byte, so this input must have begun there.
    std::int64_t position = fd_.IsOpen() ? DescriptorPosition(fd_.Get()) : -1;
    if (RegularFileSize() == 0 || readsFrom_ >= 0 || position < 0 || static_cast<std::uint64_t>(position) != rawRead_)
        return FileError::FromErrno(FileOperation::Read, path_, ESPIPE);
    int fd = OpenSecondReader(fd_.Get());
    if (fd < 0) {
        int error = errno;
        return FileError::FromErrno(FileOperation::Read, path_, error);
    }
    TextInput input = ForBlocks(FileDescriptor(fd), path_);
    input.readsFrom_ = static_cast<std::int64_t>(offset);
    input.readCounters_[0] = readCounters_[0];
    return input;
}

std::size_t TextInput::ReadRawAt(std::uint64_t offset, char* into, std::size_t size) const
{
    if (!fd_.IsOpen())
        return 0;
    std::int64_t got = ReadDescriptor(fd_.Get(), into, size, static_cast<std::int64_t>(offset));
    return got < 0 ? 0 : static_cast<std::size_t>(got);
}

std::uint64_t TextInput::RegularFileSize() const
{
    if (!fd_.IsOpen())
        return 0;
    return RegularFileBytes(fd_.Get()).value_or(0);
}
