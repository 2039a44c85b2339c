// Line, column and the shown excerpt of a byte of the line buffer.
#include "reader/byte_location.hpp"

#include "text/shown_bytes.hpp"

#include <cassert>

namespace {

void Append(SourceLocation& at, std::string_view text)
{
    for (char c : text)
        at.excerpt[at.excerptLength++] = c;
}

// The piece of the line at p, up to stop; a character the caret's byte would
// fall inside is shown byte by byte, so the caret stands under that byte.
ShownPiece PieceAt(const char* p, const char* stop, const char* position, bool utf8)
{
    ShownPiece piece = FrontPiece({p, static_cast<std::size_t>(stop - p)}, utf8);
    if (p < position && position < p + piece.length)
        return {1, false};
    return piece;
}

void AppendShown(SourceLocation& at, const char* p, ShownPiece piece)
{
    if (piece.asItIs) {
        Append(at, {p, piece.length});
        return;
    }
    constexpr char kHex[] = "0123456789ABCDEF";
    auto byte = static_cast<unsigned char>(*p);
    char escaped[] = {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
    Append(at, {escaped, sizeof escaped});
}

} // namespace

SourceLocation Locate(const InputReader& reader, const char* position)
{
    return LocateInText({reader.line, reader.length}, reader.lineNumber, reader.columnBase,
                        static_cast<std::size_t>(position - reader.line));
}

SourceLocation LocateInText(std::string_view bytes, std::uint64_t lineNumber, std::uint64_t columnBase,
                            std::size_t offset)
{
    const char* text = bytes.data();
    const char* end = text + bytes.size();
    const char* position = text + offset;
    assert(offset <= bytes.size());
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
    at.line = lineNumber + crs;
    bool continued = start == text && columnBase > 0; // a later piece of a cut line
    at.column = (start == text ? columnBase : 0) + static_cast<std::uint64_t>(position - start) + 1;

    // A window of at most kShownWidth columns that holds the caret, with some
    // of the line in front of it. A column is a character as shown: one for
    // a character as it is, four for a byte as \\xNN.
    const bool utf8 = ShowsUtf8AsItIs();
    std::size_t caretWidth = 0;
    for (const char* p = start; p < position;) {
        ShownPiece piece = PieceAt(p, stop, position, utf8);
        caretWidth += piece.Columns();
        p += piece.length;
    }
    constexpr std::size_t kInFront = SourceLocation::kShownWidth / 2;
    const char* first = start;
    for (std::size_t skipped = 0; caretWidth - skipped > kInFront;) {
        ShownPiece piece = PieceAt(first, stop, position, utf8);
        skipped += piece.Columns();
        first += piece.length;
    }
    std::size_t columns = 0; // of the excerpt so far
    if (first > start || continued) {
        Append(at, "...");
        columns = 3;
    }
    std::size_t shown = 0;
    const char* p = first;
    while (p < stop) {
        if (p == position)
            at.caret = columns;
        ShownPiece piece = PieceAt(p, stop, position, utf8);
        if (shown + piece.Columns() > SourceLocation::kShownWidth)
            break;
        AppendShown(at, p, piece);
        shown += piece.Columns();
        columns += piece.Columns();
        p += piece.length;
    }
    if (p < stop)
        Append(at, "...");
    if (position >= stop)
        at.caret = columns;
    return at;
}
