// One message for a console, built whole and printed in one piece however long its paths.
#pragma once

#include "platform/console.hpp"
#include "text/text_builder.hpp"

class ConsoleText : public FixedText<512> {
public:
    explicit ConsoleText(Console& console) : FixedText(SinkOf<&Console::Print>(console)) {}
};
