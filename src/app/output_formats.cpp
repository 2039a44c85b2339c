// Each output format over its writer.
#include "app/output_formats.hpp"

#include "app/run_report.hpp"
#include "writer/ipc356_writer.hpp"
#include "writer/strict_columns_writer.hpp"
#include "writer/svg_preview.hpp"

#include <new>
#include <optional>

namespace {

class NetlistWriter final : public OutputWriter {
public:
    void Write(TextOutput& output, const BoardToWrite& board) override
    {
        // Too large for a stack frame worth keeping small.
        wideFields_ = std::make_unique<WideFieldReport>();
        WriteIpc356(output, board.fileName, board.pads, *wideFields_);
        firstWideLines_ = board.firstWideLines;
    }
    void ReportWritten(Diagnostics& diagnostics) override
    {
        ReportWideFields(diagnostics, *wideFields_, firstWideLines_);
    }

private:
    std::unique_ptr<WideFieldReport> wideFields_;
    const std::uint64_t* firstWideLines_ = nullptr;
};

class StrictNetlistWriter final : public OutputWriter {
public:
    std::string Prepare(const BoardToWrite& board) override
    {
        aliases_ = std::make_unique<StrictAliases>();
        return aliases_->Build(board.pads);
    }
    void Write(TextOutput& output, const BoardToWrite& board) override
    {
        WriteStrictColumns(output, board.fileName, board.pads, *aliases_);
    }

private:
    std::unique_ptr<StrictAliases> aliases_;
};

class PreviewWriter final : public OutputWriter {
public:
    void WorkAhead(const BoardToWrite& board) override
    {
        try {
            surveyed_.emplace(board.pads);
        } catch (const std::bad_alloc&) {
        }
    }
    void Write(TextOutput& output, const BoardToWrite& board) override
    {
        elements_ = surveyed_ ? WriteSvgPreview(output, board.fileName, board.pads, *surveyed_)
                              : WriteSvgPreview(output, board.fileName, board.pads);
        surveyed_.reset();
    }
    void ReportWritten(Diagnostics& diagnostics) override { ReportLargePreview(diagnostics, elements_); }
    void ReportBeforeWriting(Diagnostics& diagnostics, const BoardToWrite& board) override
    {
        TextOutput nowhere = TextOutput::ToNowhere();
        ReportLargePreview(diagnostics, WriteSvgPreview(nowhere, board.fileName, board.pads));
    }

private:
    std::optional<PreviewSurvey> surveyed_;
    std::size_t elements_ = 0;
};

} // namespace

std::unique_ptr<OutputWriter> MakeNetlistWriter()
{
    return std::make_unique<NetlistWriter>();
}

std::unique_ptr<OutputWriter> MakeStrictNetlistWriter()
{
    return std::make_unique<StrictNetlistWriter>();
}

std::unique_ptr<OutputWriter> MakePreviewWriter()
{
    return std::make_unique<PreviewWriter>();
}
