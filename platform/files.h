// Files, directories and the process environment, as the game sees them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Full path of the running executable (symbolic links resolved), or "" when unknown.
std::string executablePath();

// Value of an environment variable; `found` tells an unset variable from an empty one.
std::string environmentVariable(const std::string& name, bool* found = nullptr);

bool pathExists(const std::string& path);  // file, directory or anything else
bool isDirectory(const std::string& path);
bool makeDirectory(const std::string& path);  // one level, owner-only permissions (0700)
int64_t fileSize(const std::string& path);    // -1 when missing

// Opens a regular file for reading and returns its descriptor, or -1. Anything else at the path
// (a directory, a named pipe, a device) is refused without blocking: the open itself never waits.
int openRegularFile(const std::string& path);
void closeFile(int fd);

// Reads a whole regular file of at most `limit` bytes; false when it cannot be opened or read,
// when it is not a regular file, or when it is longer than the limit.
bool readWholeFile(const std::string& path, std::vector<uint8_t>& bytes, size_t limit = SIZE_MAX);

// Writes a whole file through a new file beside it that is renamed over the old one, so a
// crash or a full disk never leaves a truncated file behind. False on any failure (the old
// file is then untouched).
bool writeFileAtomically(const std::string& path, const std::string& bytes);

// Names of the directory's entries matching a shell pattern ("*.language"), in the order
// the directory yields them. False when the directory cannot be listed.
bool listDirectory(const std::string& path, const std::string& pattern, std::vector<std::string>& names);

bool removeFile(const std::string& path);

}  // namespace platform
