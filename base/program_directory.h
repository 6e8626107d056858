#pragma once
#include <string>

// The directory that holds the running program's own file, with symbolic links resolved (a
// link to the program in ~/bin gives the directory of the program, not of the link). Empty
// where the system cannot tell, as in the browser.
std::string programDirectory();
