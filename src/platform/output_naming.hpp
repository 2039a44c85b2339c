// Who named an output: the user, who may spell standard output in many ways, or the program.
#pragma once

// A path the user gave that leads to the very file open as standard output or
// standard error ("/dev//stdout", "/proc/PID/fd/1", a link to either, or the
// log that ">> log" opened) is that stream, written through it. A path the
// program made from the input's name is a file of its own, replaced as any
// other, whatever the caller redirected to it.
enum class OutputNaming {
    Given,
    Derived,
};
