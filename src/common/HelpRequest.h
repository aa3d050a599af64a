#pragma once

#include <cstring>

// True when the command line asks for the program's usage (--help or -h). Every program checks
// this before it builds its Qt application, so that the usage needs no display; it then prints
// the usage on standard output and ends with 0.
inline bool helpRequested(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return true;
    }
    return false;
}
