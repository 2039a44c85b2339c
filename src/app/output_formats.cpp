// Each output format over its writer.
#include "app/output_formats.hpp"

#include "app/run_report.hpp"
#include "writer/ipc356_writer.hpp"
#include "writer/strict_columns_writer.hpp"
#include "writer/svg_preview.hpp"

#include <memory>
#include <new>
#include <optional>
#include <utility>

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
    explicit StrictNetlistWriter(std::shared_ptr<StrictAliases> aliases) : aliases_(std::move(aliases)) {}
    Result<void> Prepare(const BoardToWrite& board) override
    {
        if (std::string refusal = aliases_->Build(board.pads); !refusal.empty())
            return Failure(failure::StrictRefusal{std::move(refusal)});
        return {};
    }
    void Write(TextOutput& output, const BoardToWrite& board) override
    {
        WriteStrictColumns(output, board.fileName, board.pads, *aliases_);
    }
    void ReportWritten(Diagnostics& diagnostics) override { ReportStrictColumns(diagnostics, aliases_->Changed()); }

private:
    std::shared_ptr<StrictAliases> aliases_; // shared with the preview
};

class PreviewWriter final : public OutputWriter {
public:
    explicit PreviewWriter(std::shared_ptr<const StrictAliases> strict) : strict_(std::move(strict)) {}
    void WorkAhead(const BoardToWrite& board) override
    {
        try {
            surveyed_.emplace(board.pads, Netlist());
        } catch (const std::bad_alloc&) {
        }
    }
    void Write(TextOutput& output, const BoardToWrite& board) override
    {
        elements_ = surveyed_ ? WriteSvgPreview(output, board.fileName, board.pads, *surveyed_, Netlist())
                              : WriteSvgPreview(output, board.fileName, board.pads, Netlist());
        surveyed_.reset();
    }
    void ReportWritten(Diagnostics& diagnostics) override { ReportLargePreview(diagnostics, elements_); }
    void ReportBeforeWriting(Diagnostics& diagnostics, const BoardToWrite& board) override
    {
        // Before the aliases are worked out: the names do not change the count.
        const PreviewOf counted{strict_ != nullptr, nullptr};
        ReportLargePreview(diagnostics, SvgPreviewElements(board.fileName, board.pads, counted));
    }

private:
    PreviewOf Netlist() const { return {strict_ != nullptr, strict_.get()}; }

    std::shared_ptr<const StrictAliases> strict_;
    std::optional<PreviewSurvey> surveyed_;
    std::size_t elements_ = 0;
};

} // namespace

std::unique_ptr<OutputWriter> MakeNetlistWriter()
{
    return std::make_unique<NetlistWriter>();
}

std::unique_ptr<OutputWriter> MakeStrictNetlistWriter(std::shared_ptr<StrictAliases> aliases)
{
    return std::make_unique<StrictNetlistWriter>(std::move(aliases));
}

std::unique_ptr<OutputWriter> MakePreviewWriter(std::shared_ptr<const StrictAliases> strict)
{
    return std::make_unique<PreviewWriter>(std::move(strict));
}
