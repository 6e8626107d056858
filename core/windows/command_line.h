#pragma once
#include <string>
#include <vector>

// The command line as the user gave it, split as the C library splits it, in UTF-8: the
// library's own argv holds the local code page, which cannot name every folder.
std::vector<std::string> commandLineArguments();
