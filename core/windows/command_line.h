#pragma once
#include <string>
#include <vector>

// What the program is given, in UTF-8: the C library's argv and getenv hold the local code
// page, which cannot name every folder.

// The command line as the user gave it, split as the C library splits it.
std::vector<std::string> commandLineArguments();
// The environment variable's value; empty when it is not set.
std::string environmentVariable(const char* name);
