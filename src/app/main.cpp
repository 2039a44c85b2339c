// circad2ipc: converts one CirCAD PCB data file into an IPC-D-356A netlist beside it.
#include "app/run_driver.hpp"
#include "platform/process_setup.hpp"

#include <cstdio>

#ifdef _WIN32
#include "platform/windows/wide_text.hpp"

#include <string>
#include <vector>

// The arguments as the system holds them, in UTF-16, and never expanded as
// wildcards: "x*.pcb" is a name like any other.
extern "C" {
int _dowildcard = 0;
}

int wmain(int argc, wchar_t** wargv)
{
    SetUpProcess();
    // Paths travel through the run as UTF-8, and back to UTF-16 at each system call.
    std::vector<std::string> args;
    args.reserve(static_cast<std::size_t>(argc));
    for (int i = 0; i < argc; ++i)
        args.push_back(Utf8FromWide(wargv[i]));
    std::vector<const char*> argv;
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());
    Console console(stdout);
    Console errors(stderr);
    return RunDriver({argv.data(), argv.size()}, console, errors);
}
#else
int main(int argc, char** argv)
{
    SetUpProcess();
    Console console(stdout);
    Console errors(stderr);
    return RunDriver({argv, static_cast<std::size_t>(argc)}, console, errors);
}
#endif
