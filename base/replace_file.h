#pragma once
#include <cstdio>
#include <functional>
#include <string>

// Writes the file at path complete or not at all. fill writes the contents into a new
// temporary file beside path, created afresh (never an existing file, never through a
// link someone planted), which then takes path's place by rename. fill returns false when
// it fails, and may say why in its second argument; otherwise the system's error is taken.
// False on any failure, with path untouched, no temporary left behind and, when reason is
// given, a few words on what failed ("No space left on device").
using FileFiller = std::function<bool(std::FILE* file, std::string& reason)>;
bool replaceFile(const std::string& path, const FileFiller& fill, std::string* reason = nullptr);
// replaceFile's middle on every system: fill writes the temporary file, which is then flushed
// and closed. False with the C library's words for what failed, else fill's own, else
// "write failed".
bool fillAndClose(std::FILE* file, const FileFiller& fill, std::string& why);

// Whether new files can be made in directory: makes one under a fresh name and removes it
// again, never opening anything that is there. False with a few words in reason.
bool canCreateFilesIn(const std::string& directory, std::string& reason);
