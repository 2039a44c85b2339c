// Text-mode output: CR LF line ends, written in large blocks.
#include "platform/text_output.hpp"

#include "platform/descriptor_io.hpp"

#include <cerrno>
#include <cstring>
#include <utility>

TextOutput::TextOutput(std::string* sink, std::unique_ptr<char[]> block)
    : sink_(sink), block_(std::move(block))
{
}

TextOutput TextOutput::ToDescriptor()
{
    return TextOutput(nullptr, std::make_unique_for_overwrite<char[]>(kBlockSize));
}

TextOutput TextOutput::ToNowhere()
{
    return TextOutput(nullptr, std::make_unique_for_overwrite<char[]>(kBlockSize));
}

TextOutput TextOutput::ToBytes(std::string& sink)
{
    return TextOutput(&sink, std::make_unique_for_overwrite<char[]>(kBlockSize));
}

void TextOutput::Write(std::string_view text)
{
    while (!text.empty()) {
        // Each line feed needs two bytes of room.
        if (used_ + 2 > kBlockSize)
            Flush();
        std::size_t room = (kBlockSize - used_) / 2;
        std::size_t take = text.size() < room ? text.size() : room;
        const char* from = text.data();
        const char* stop = from + take;
        while (from != stop) {
            const auto* lineFeed =
                static_cast<const char*>(std::memchr(from, '\n', static_cast<std::size_t>(stop - from)));
            const char* runEnd = lineFeed ? lineFeed : stop;
            std::memcpy(block_.get() + used_, from, static_cast<std::size_t>(runEnd - from));
            used_ += static_cast<std::size_t>(runEnd - from);
            if (!lineFeed)
                break;
            block_[used_++] = '\r';
            block_[used_++] = '\n';
            from = lineFeed + 1;
        }
        text.remove_prefix(take);
    }
}

void TextOutput::WriteStored(std::string_view stored)
{
    // A large piece goes out as it is, behind what the block holds: copying
    // it into the block gains nothing.
    if (stored.size() >= kBlockSize / 4) {
        Flush();
        return Emit(stored.data(), stored.size());
    }
    if (stored.size() > kBlockSize - used_)
        Flush();
    std::memcpy(block_.get() + used_, stored.data(), stored.size());
    used_ += stored.size();
}

void TextOutput::Flush()
{
    Emit(block_.get(), used_);
    used_ = 0;
}

void TextOutput::Emit(const char* bytes, std::size_t size)
{
    if (sink_) {
        sink_->append(bytes, size);
    } else if (fd_ >= 0 && !writeError_) {
        const char* from = bytes;
        std::size_t left = size;
        while (left > 0) {
            std::int64_t put = WriteDescriptor(fd_, from, left);
            if (put <= 0) {
                writeError_ = put < 0 ? errno : ENOSPC; // nothing written and no error: no room
                break;
            }
            from += put;
            left -= static_cast<std::size_t>(put);
        }
    }
}

FileResult<void> TextOutput::Finish()
{
    Flush();
    if (writeError_)
        return FileError::FromErrno(FileOperation::Write, path_, *writeError_);
    return {};
}
