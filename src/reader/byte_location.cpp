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

namespace {

// The physical line around a byte of a text: from behind the last CR in front
// of it to the next CR, line feed or the end of the text, and the CRs in front.
struct PhysicalLine {
    const char* start;
    const char* stop;
    std::uint64_t crsInFront = 0;
};

PhysicalLine PhysicalLineAround(const char* text, const char* end, const char* position)
{
    PhysicalLine line{text, position};
    for (const char* p = text; p < position; ++p) {
        if (*p == '\r') {
            ++line.crsInFront;
            line.start = p + 1;
        }
    }
    while (line.stop < end && *line.stop != '\r' && *line.stop != '\n')
        ++line.stop;
    return line;
}

// Where the excerpt of line begins: at most kShownWidth / 2 columns in front
// of the caret. A column is a character as shown: one for a character as it
// is, four for a byte as \\xNN.
const char* ExcerptStart(const PhysicalLine& line, const char* position, bool utf8)
{
    std::size_t caretWidth = 0;
    for (const char* p = line.start; p < position;) {
        ShownPiece piece = PieceAt(p, line.stop, position, utf8);
        caretWidth += piece.Columns();
        p += piece.length;
    }
    constexpr std::size_t kInFront = SourceLocation::kShownWidth / 2;
    const char* first = line.start;
    for (std::size_t skipped = 0; caretWidth - skipped > kInFront;) {
        ShownPiece piece = PieceAt(first, line.stop, position, utf8);
        skipped += piece.Columns();
        first += piece.length;
    }
    return first;
}

// The excerpt from first on, a window of at most kShownWidth columns that
// holds the caret, with "..." where the line goes on beyond it.
void AppendExcerpt(SourceLocation& at, const PhysicalLine& line, const char* first, const char* position,
                   bool continued, bool utf8)
{
    std::size_t columns = 0; // of the excerpt so far
    if (first > line.start || continued) {
        Append(at, "...");
        columns = 3;
    }
    std::size_t shown = 0;
    const char* p = first;
    while (p < line.stop) {
        if (p == position)
            at.caret = columns;
        ShownPiece piece = PieceAt(p, line.stop, position, utf8);
        if (shown + piece.Columns() > SourceLocation::kShownWidth)
            break;
        AppendShown(at, p, piece);
        shown += piece.Columns();
        columns += piece.Columns();
        p += piece.length;
    }
    if (p < line.stop)
        Append(at, "...");
    if (position >= line.stop)
        at.caret = columns;
}

} // namespace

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
    const PhysicalLine line = PhysicalLineAround(text, end, position);
    SourceLocation at;
    at.line = lineNumber + line.crsInFront;
    const bool continued = line.start == text && columnBase > 0; // a later piece of a cut line
    at.column = (line.start == text ? columnBase : 0) + static_cast<std::uint64_t>(position - line.start) + 1;
    const bool utf8 = ShowsUtf8AsItIs();
    AppendExcerpt(at, line, ExcerptStart(line, position, utf8), position, continued, utf8);
    return at;
}
