// circad2ipc: converts one CirCAD PCB data file into an IPC-D-356A netlist beside it.
#include "app/run_driver.hpp"
#include "text/shown_bytes.hpp"

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <langinfo.h>

int main(int argc, char** argv)
{
    // Past a file-size limit a write must fail like any other, so the run removes
    // the cut-short netlist and says so; by default the signal would kill it mid-file.
    std::signal(SIGXFSZ, SIG_IGN);
    // Only the character set is taken from the environment, to show names in
    // UTF-8 on a terminal that shows it; numbers are read and written in the
    // C locale's way whatever the user's.
    if (std::setlocale(LC_CTYPE, "") != nullptr)
        ShowUtf8AsItIs(std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0);
    Console console(stdout);
    Console errors(stderr);
    return RunDriver({argv, static_cast<std::size_t>(argc)}, console, errors);
}
