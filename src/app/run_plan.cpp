// Working out each conversion's outputs from the command line, and which of them may not be written.
#include "app/run_plan.hpp"

#include "app/file_collisions.hpp"
#include "app/output_formats.hpp"
#include "app/output_path.hpp"

#include <cassert>
#include <filesystem>

namespace {

PlannedConversion PlanFile(const CommandLine& line, std::string_view input)
{
    PlannedConversion conversion;
    conversion.input = input;
    conversion.fromStandardInput = line.form == CommandLine::Form::Conventional && input == "-";
    conversion.guardInput = line.form == CommandLine::Form::Legacy;
    conversion.strictColumns = line.strictColumns;
    conversion.sectionCut = line.sectionCut;
    // Where the netlist goes or, on standard output or nowhere, would go.
    std::string netlist(input);
    DeriveOutputPath(netlist);
    if (line.output && *line.output != "-")
        netlist = *line.output;
    conversion.fileName = OutputFileName(netlist);

    OutputTarget target = line.checkOnly        ? OutputTarget::Nowhere
                          : line.output == "-" ? OutputTarget::StandardOutput
                                               : OutputTarget::File;
    std::string previewPath = line.previewPath ? std::string(*line.previewPath) : PreviewPath(netlist);
    // One entry per output, written in this order: a new format is its
    // writer (output_formats) and one entry here.
    std::string netlistPath = target == OutputTarget::StandardOutput ? "-" : std::move(netlist);
    // The preview draws the strict netlist as it is written: its aliases are the netlist's.
    auto aliases = line.strictColumns ? std::make_shared<StrictAliases>() : nullptr;
    const OutputNaming netlistNaming = line.output ? OutputNaming::Given : OutputNaming::Derived;
    conversion.outputs.push_back({"the netlist", "-o", target, std::move(netlistPath), netlistNaming,
                                  aliases ? MakeStrictNetlistWriter(aliases) : MakeNetlistWriter()});
    if (line.preview)
        conversion.outputs.push_back({"the preview", "--preview=FILE", OutputTarget::File, std::move(previewPath),
                                      line.previewPath ? OutputNaming::Given : OutputNaming::Derived,
                                      MakePreviewWriter(aliases)});
    return conversion;
}

// Why the outputs may not be written: one would replace an input of the call,
// another output of the file or an earlier file's. Empty when they may.
std::string RefusalOf(const std::vector<PlannedOutput>& outputs, const FileCollisions& collisions)
{
    auto isFile = [](const PlannedOutput& output) { return output.target == OutputTarget::File; };
    for (const PlannedOutput& output : outputs) {
        if (!isFile(output))
            continue;
        if (std::optional<std::string_view> input = collisions.InputAt(output.path))
            return std::string(output.what) + " \"" + output.path + "\" would replace the input \"" +
                   std::string(*input) + "\"";
    }
    for (auto earlier = outputs.begin(); earlier != outputs.end(); ++earlier) {
        for (auto later = earlier + 1; later != outputs.end(); ++later) {
            if (isFile(*earlier) && isFile(*later) && collisions.Same(earlier->path, later->path))
                return std::string(later->what) + " would replace " + std::string(earlier->what) + " \"" +
                       std::filesystem::path(earlier->path).lexically_normal().string() + "\"";
        }
    }
    for (const PlannedOutput& output : outputs) {
        if (!isFile(output))
            continue;
        if (std::optional<std::string_view> earlier = collisions.OutputAt(output.path))
            return "an earlier file of this call writes \"" + std::string(*earlier) + "\"";
    }
    return {};
}

} // namespace

std::vector<PlannedConversion> PlanConversions(const CommandLine& line, const FileSystem& files)
{
    std::vector<PlannedConversion> plan;
    if (line.form == CommandLine::Form::Legacy) {
        assert(line.inputs.size() == 1);
        plan.push_back(PlanFile(line, line.inputs[0]));
        return plan;
    }
    // Every file of the call is named before any is read or written, so what
    // an earlier file writes cannot hide that a later one is the same.
    FileCollisions collisions(files);
    for (std::string_view input : line.inputs)
        collisions.AddInput(input);
    for (std::string_view input : line.inputs) {
        PlannedConversion& conversion = plan.emplace_back(PlanFile(line, input));
        conversion.refusal = RefusalOf(conversion.outputs, collisions);
        if (!conversion.refusal.empty())
            continue;
        for (const PlannedOutput& output : conversion.outputs) {
            if (output.target == OutputTarget::File)
                collisions.ClaimOutput(output.path);
        }
    }
    return plan;
}

std::optional<FileError> InputReplacedBy(const PlannedConversion& conversion, const FileSystem& files)
{
    // Only a link or a second name of the input can make the two one file.
    FileCollisions collisions(files);
    collisions.AddInput(conversion.input);
    for (const PlannedOutput& output : conversion.outputs) {
        if (output.target == OutputTarget::File && collisions.InputAt(output.path))
            return FileError{FileOperation::Create, output.path, FileError::Kind::IsTheInput, 0,
                             std::string(conversion.input), {}};
    }
    return std::nullopt;
}
