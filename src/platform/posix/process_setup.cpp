// Setting up a POSIX process for a run.
#include "platform/process_setup.hpp"

#include "text/shown_bytes.hpp"

#include <clocale>
#include <csignal>
#include <cstring>
#include <langinfo.h>

void SetUpProcess()
{
    // Past a file-size limit a write must fail like any other, so the run removes
    // the cut-short netlist and says so; by default the signal would kill it mid-file.
    std::signal(SIGXFSZ, SIG_IGN);
    // Only the character set is taken from the environment, to show names in
    // UTF-8 on a terminal that shows it; numbers are read and written in the
    // C locale's way whatever the user's.
    if (std::setlocale(LC_CTYPE, "") != nullptr)
        ShowUtf8AsItIs(std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0);
}
