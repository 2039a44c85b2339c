// Writing the strict netlist: its header, the declarations, the records in the default layout's columns.
#include "writer/strict_columns_writer.hpp"

#include "writer/ipc356_writer.hpp"
#include "writer/record_format.hpp"


namespace {

constexpr std::size_t kLineWidth = 80;

} // namespace

std::size_t StrictRecordLayout::Format(const RoundedPad& pad, char* out) const
{
    char netRoom[kStrictNetWidth];
    char referenceRoom[kStrictReferenceWidth];
    char pinRoom[kStrictPinWidth];
    RoundedPad written = pad;
    written.net = aliases_.NetAsWritten(pad.net, netRoom);
    written.reference = aliases_.ReferenceAsWritten(pad.reference, referenceRoom);
    written.pin = aliases_.PinAsWritten(pad.reference, pad.pin, pinRoom);
    // The true values are on the record's C  CLIP lines.
    auto clipped = [](double whole) { return FitsFourColumns(whole) ? whole : 9999.0; };
    written.sizeXThou = clipped(pad.sizeXThou);
    written.sizeYThou = clipped(pad.sizeYThou);
    written.holeDiameterThou = clipped(pad.holeDiameterThou);
    written.rotationDegrees = TurnOf(pad.rotationDegrees);
    written.wideFields = 0;
    return FormatTestRecord(written, out);
}

void WriteStrictColumns(TextOutput& output, std::u32string_view fileName, const PadSet& pads,
                        const StrictAliases& aliases)
{
    output.Write("P  JOB\nP  UNITS CUST 1\n");
    constexpr std::string_view kTitle = "P  TITLE ";
    output.Write(kTitle);
    // The name without its folders, printable ASCII only, no further than the
    // line's last column: behind the words the default layout puts in front of
    // it where it fits, else alone and cut.
    if (std::size_t slash = fileName.find_last_of(U"/\\"); slash != std::u32string_view::npos)
        fileName.remove_prefix(slash + 1);
    std::size_t room = kLineWidth - kTitle.size();
    if (fileName.size() <= room - kTitleWords.size())
        output.Write(kTitleWords);
    for (char32_t c : fileName.substr(0, room))
        output.Put(c < 0x20 || c > 0x7E ? '?' : static_cast<char>(c));
    output.Write("\nP  VER IPC-D-356A\nP  IMAGE PRIMARY\n");
    aliases.WriteDeclarations(output);
    WriteTestRecords(output, pads, StrictRecordLayout(aliases));
    output.Write("999\n");
}
