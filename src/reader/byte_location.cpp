// Line, column and the shown excerpt of a byte of the line buffer.
#include "reader/byte_location.hpp"

#include <cassert>

namespace {

bool IsShownAsItIs(unsigned char byte)
{
    return byte >= 0x20 && byte < 0x7F;
}

std::size_t ShownWidth(unsigned char byte)
{
    return IsShownAsItIs(byte) ? 1 : 4;
}

void Append(SourceLocation& at, std::string_view text)
{
    for (char c : text)
        at.excerpt[at.excerptLength++] = c;
}

void AppendShown(SourceLocation& at, unsigned char byte)
{
    if (IsShownAsItIs(byte)) {
        at.excerpt[at.excerptLength++] = static_cast<char>(byte);
        return;
    }
    constexpr char kHex[] = "0123456789ABCDEF";
    char escaped[] = {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
    Append(at, {escaped, sizeof escaped});
}

} // namespace

SourceLocation Locate(const InputReader& reader, const char* position)
{
    const char* text = reader.line;
    const char* end = text + reader.length;
    assert(position >= text && position <= end);
    // The end of the text behind a line feed is shown as the end of its line.
    if (position == end && position > text && end[-1] == '\n')
        --position;

    // The physical line around the byte: from behind the last CR in front of
    // it to the next CR, line feed or the end of what was read.
    const char* start = text;
    std::uint64_t crs = 0;
    for (const char* p = text; p < position; ++p) {
        if (*p == '\r') {
            ++crs;
            start = p + 1;
        }
    }
    const char* stop = position;
    while (stop < end && *stop != '\r' && *stop != '\n')
        ++stop;

    SourceLocation at;
    at.line = reader.lineNumber + crs;
    bool continued = start == text && reader.columnBase > 0; // a later piece of a cut line
    at.column = (start == text ? reader.columnBase : 0) + static_cast<std::uint64_t>(position - start) + 1;

    // A window of at most kShownWidth characters that holds the caret, with
    // some of the line in front of it.
    std::size_t caretWidth = 0;
    for (const char* p = start; p < position; ++p)
        caretWidth += ShownWidth(static_cast<unsigned char>(*p));
    constexpr std::size_t kInFront = SourceLocation::kShownWidth / 2;
    const char* first = start;
    for (std::size_t skipped = 0; caretWidth - skipped > kInFront;)
        skipped += ShownWidth(static_cast<unsigned char>(*first++));
    if (first > start || continued)
        Append(at, "...");
    std::size_t shown = 0;
    const char* p = first;
    for (; p < stop; ++p) {
        if (p == position)
            at.caret = at.excerptLength;
        std::size_t width = ShownWidth(static_cast<unsigned char>(*p));
        if (shown + width > SourceLocation::kShownWidth)
            break;
        AppendShown(at, static_cast<unsigned char>(*p));
        shown += width;
    }
    if (p < stop)
        Append(at, "...");
    if (position >= stop)
        at.caret = at.excerptLength;
    return at;
}
