// Writing the whole netlist: the header block, the test records and the end record.
#include "writer/ipc356_writer.hpp"

#include "writer/test_records.hpp"

#include <memory>

void WriteIpc356(TextOutput& output, std::u32string_view fileName, const PadSet& pads)
{
    auto wide = std::make_unique<WideFieldReport>();
    WriteIpc356(output, fileName, pads, *wide);
}

void WriteIpc356(TextOutput& output, std::u32string_view fileName, const PadSet& pads, WideFieldReport& wide)
{
    output.Write("P  JOB\nP  UNITS CUST 1\nP  TITLE ");
    output.Write(kTitleWords);
    // A control character (a line end above all) would end the title line
    // early and let the name write lines of its own.
    for (char32_t c : fileName)
        output.Put(c < 0x20 || c == 0x7F || c > 0xFF ? '?' : static_cast<char>(c));
    output.Write("\nP  VER IPC-D-356A\n");

    WriteTestRecords(output, pads, wide);

    output.Write("999\n");
}
