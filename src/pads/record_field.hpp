// The fields of a test record that can be wider than their columns, from one list: kinds, widths and names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

// Each field with its width in the record (a number's sign included) and the
// words the warning about it uses: one list, so no field can lack its width
// or its name, nor take another's.
#define CIRCAD2IPC_RECORD_FIELDS(X)                                                       \
    X(Net, 14, "net name", "its 14 columns")                                              \
    X(Reference, 6, "reference", "its 6 columns")                                         \
    X(Pin, 4, "pin name", "its 4 columns")                                                \
    X(Hole, 4, "hole diameter", "its 4 digits (10 mm or more)")                           \
    X(Coordinate, 7, "coordinate", "its sign and 6 digits (1 m or more from the origin)") \
    X(Size, 4, "pad size", "its 4 digits (10 mm or more)")                                \
    X(Rotation, 3, "rotation", "its 3 places")

enum class RecordField : std::uint8_t {
#define CIRCAD2IPC_RECORD_FIELD_ENUMERATOR(field, width, name, columns) field,
    CIRCAD2IPC_RECORD_FIELDS(CIRCAD2IPC_RECORD_FIELD_ENUMERATOR)
#undef CIRCAD2IPC_RECORD_FIELD_ENUMERATOR
};

inline constexpr std::size_t kRecordFieldWidths[] = {
#define CIRCAD2IPC_RECORD_FIELD_WIDTH(field, width, name, columns) width,
    CIRCAD2IPC_RECORD_FIELDS(CIRCAD2IPC_RECORD_FIELD_WIDTH)
#undef CIRCAD2IPC_RECORD_FIELD_WIDTH
};
inline constexpr std::size_t kRecordFields = std::size(kRecordFieldWidths);
static_assert(kRecordFields <= 8, "a field's bit fits a byte");

// The columns a field takes when it is not wider than them.
constexpr std::size_t WidthOf(RecordField field)
{
    return kRecordFieldWidths[static_cast<std::size_t>(field)];
}

// A field's bit in a set of fields.
constexpr unsigned BitOf(RecordField field)
{
    return 1u << static_cast<unsigned>(field);
}
