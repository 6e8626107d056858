#pragma once
#include <string>
#include <vector>

// One line on stderr for a data file the program goes on without:
// "brinkhoef: cannot <action> <path>: <reason>". Left out when the folder that should hold
// path is not there, which reportMissingDataFolder has said once for all of its files.
void reportUnusableFile(const char* path, const std::string& reason, const char* action = "use");

// When folder is not a directory: one line on stderr naming each folder tried for the demo's
// files (relative ones from the working directory), and false.
bool reportMissingDataFolder(const std::string& folder, const std::vector<std::string>& tried);
