// The pass over the records a picture needs before its first pad: the extent, the components, the counts.
#pragma once

#include "pads/pad_set.hpp"
#include "writer/svg_preview.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <string_view>
#include <vector>

// A component's label goes at the middle of the box around its pads, in thousandths.
struct Component {
    std::string_view reference;
    double minX, maxX, minY, maxY;
};

class SurveyMemory;

struct Survey {
    explicit Survey(std::pmr::memory_resource* first, std::pmr::memory_resource* later)
        : components(first), laterComponents(later)
    {
    }

    // First, so that it goes last, behind what it holds.
    std::shared_ptr<SurveyMemory> memory;
    bool anyDrawn = false;
    double minX = 0, maxX = 0, minY = 0, maxY = 0; // thousandths
    std::int64_t leastSideThou = 0; // the shortest side of a pad, 0: none drawn
    std::size_t groups = 0;         // nets with a name, and records without one
    std::size_t drawn = 0, undrawn = 0;
    std::size_t ringed = 0; // wide records on bottom copper, whose ring is an element of its own
    // In the order of their first pad: those met in the first half of the
    // records, then those met only in the second, where it was surveyed apart.
    std::pmr::vector<Component> components;
    std::pmr::vector<Component> laterComponents;

    std::size_t Components() const { return components.size() + laterComponents.size(); }
    template <typename Visit>
    void ForEachComponent(Visit visit) const
    {
        for (const Component& component : components)
            visit(component);
        for (const Component& component : laterComponents)
            visit(component);
    }
};

// Throws std::bad_alloc. The texts are the set's and stay put as long as it does.
Survey SurveyOf(const PadSet& pads, const PreviewOf& netlist);
