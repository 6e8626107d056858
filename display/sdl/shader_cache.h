#pragma once

// Mesa keeps the shaders it compiles in a folder of the user's cache (~/.cache/mesa_shader_cache)
// and writes its index there through a mapping of a file, so that a full filesystem under it
// ends the program with SIGBUS the moment OpenGL starts, whether or not the picture then goes
// through OpenGL at all. Where that folder cannot take what Mesa writes (no room, or not
// writable), this switches Mesa's cache off for the process, unless the user set it either way;
// the only cost is shaders compiled afresh at each start. Call before anything starts OpenGL.
void keepShaderCacheFromFailing();

// Whether the cache folder at this path (or the nearest folder above it that is there) can
// take Mesa's cache: writable, with at least this many bytes free.
bool shaderCacheFolderUsable(const char* path, unsigned long long bytesNeeded);
