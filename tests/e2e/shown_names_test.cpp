// Names and excerpts on standard error in the locale's character set: UTF-8 as it is where the locale's is UTF-8.
#include "e2e/harness.hpp"

#include <gtest/gtest.h>

namespace {

// Names in valid UTF-8, a control byte, a lone lead byte and a C1 control in
// UTF-8; the caret of line 7 stands behind two such characters.
const std::string kBoard = "Contents: CIRCAD Version 6.0 Data File.\n"
                           "File Type: PCB\n"
                           "Units:: Default: 1mm\n"
                           "Component:: P1: U1\n"
                           "Pad:: Type: S1 Center: 1,1 Pin: 1 Signal: Gr\xC3\xB6\xC3\x9F\n"
                           "Pad:: Type: S1 Center: 2,1 Pin: 1 Signal: \x7F\xC3(\xC2\x9B\n"
                           "Pad:: Type: S1 Center: 3,1 N\xC3\xA5me: x Pin: 2 S\xC3\xADgnal: \xCE\xA9\n"
                           "EndComp::\n";

TEST(ShownNames, Utf8AsItIsOnlyWhereTheLocaleIsUtf8)
{
    // locale is the LC_ALL value of the run, and stderrText is the whole standard error expected
    // from it.
    struct Case {
        const char* locale;
        std::string stderrText;
    } const cases[] = {
        {"C.UTF-8",
         "board.pcb:6:43: warning: pin U1-1 is on net '\\x7F\\xC3(\\xC2\\x9B' here and on net "
         "'Gr\xC3\xB6\xC3\x9F'\n"
         "    6 | Pad:: Type: S1 Center: 2,1 Pin: 1 Signal: \\x7F\\xC3(\\xC2\\x9B\n"
         "      |                                           ^\n"
         "board.pcb:5:1: note: pin 1 is on net 'Gr\xC3\xB6\xC3\x9F' here\n"
         "board.pcb:7:28: warning: Pad:: parameter 'N\xC3\xA5me' is not read\n"
         "    7 | Pad:: Type: S1 Center: 3,1 N\xC3\xA5me: x Pin: 2 S\xC3\xADgnal: \xCE\xA9\n"
         "      |                            ^\n"
         "board.pcb:7:44: warning: Pad:: parameter 'S\xC3\xADgnal' is not read; did you mean 'Signal'?\n"
         "    7 | Pad:: Type: S1 Center: 3,1 N\xC3\xA5me: x Pin: 2 S\xC3\xADgnal: \xCE\xA9\n"
         "      |                                           ^\n"},
        {"C",
         "board.pcb:6:43: warning: pin U1-1 is on net '\\x7F\\xC3(\\xC2\\x9B' here and on net "
         "'Gr\\xC3\\xB6\\xC3\\x9F'\n"
         "    6 | Pad:: Type: S1 Center: 2,1 Pin: 1 Signal: \\x7F\\xC3(\\xC2\\x9B\n"
         "      |                                           ^\n"
         "board.pcb:5:1: note: pin 1 is on net 'Gr\\xC3\\xB6\\xC3\\x9F' here\n"
         "board.pcb:7:28: warning: Pad:: parameter 'N\\xC3\\xA5me' is not read\n"
         "    7 | Pad:: Type: S1 Center: 3,1 N\\xC3\\xA5me: x Pin: 2 S\\xC3\\xADgnal: \\xCE\\xA9\n"
         "      |                            ^\n"
         "board.pcb:7:44: warning: Pad:: parameter 'S\\xC3\\xADgnal' is not read; did you mean 'Signal'?\n"
         "    7 | Pad:: Type: S1 Center: 3,1 N\\xC3\\xA5me: x Pin: 2 S\\xC3\\xADgnal: \\xCE\\xA9\n"
         "      |                                                  ^\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        // Each case gets a fresh folder, so the board.ipc written by the first case is not in the
        // second case's folder.
        e2e::ScratchFolder folder;
        folder.WriteFile("board.pcb", kBoard);
        e2e::RunOptions options;
        // LC_ALL overrides LANG and every LC_ variable, so the host's own locale cannot pick which
        // of the two outputs appears.
        options.environment = {{"LC_ALL", c.locale}};
        // The one-argument form exits with 1 here even though it reports board.ipc as created.
        e2e::ExpectRun(e2e::RunConverter(folder.Path(), {"board.pcb"}, options), "board.ipc created successfully\n",
                       1, c.stderrText);
    }
}

} // namespace
