// Files, directories and the process environment, as the game sees them.
#pragma once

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

// Reads a whole file; false when it cannot be opened or read.
bool readWholeFile(const std::string& path, std::vector<uint8_t>& bytes);

// Writes a whole file through a new file beside it that is renamed over the old one, so a
// crash or a full disk never leaves a truncated file behind. False on any failure (the old
// file is then untouched).
bool writeFileAtomically(const std::string& path, const std::string& bytes);

// Names of the directory's entries matching a shell pattern ("*.language"), in the order
// the directory yields them. False when the directory cannot be listed.
bool listDirectory(const std::string& path, const std::string& pattern, std::vector<std::string>& names);

bool removeFile(const std::string& path);

}  // namespace platform
