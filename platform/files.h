// Files, directories and the process environment, as the game sees them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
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
// Every file the game reads is opened through here. With `followLinks` false a symbolic link is
// refused too (the game's own cache files are never links).
int openRegularFile(const std::string& path, bool followLinks = true);
void closeFile(int fd);

// Reads a whole regular file of at most `limit` bytes; false when it cannot be opened or read,
// when it is not a regular file, or when it is longer than the limit.
bool readWholeFile(const std::string& path, std::vector<uint8_t>& bytes, size_t limit = SIZE_MAX);

// Writes a whole file through a new file beside it (an unpredictable name, flushed to the disk)
// that is renamed over the old one, so a crash or a full disk never leaves a truncated file
// behind. A symbolic link is written through to its target; the file keeps its permissions; a
// file the user cannot write is left alone. Where no new file can be made beside an existing
// writable file, the file is rewritten in place. False on any failure, with the reason in
// lastFileError().
bool writeFileAtomically(const std::string& path, const std::string& bytes);
// The same for a file made a piece at a time (a large one is never held whole): `next` returns
// each next piece, valid until it is called again, and an empty one at the end; nothing when the
// rest cannot be made (the file is then not written, and the old one stays).
using FilePieces = std::function<std::optional<std::string_view>()>;
bool writeFileAtomically(const std::string& path, const FilePieces& next);
// Why a file could not be written or created ("Permission denied"), after a failed call here.
std::string lastFileError();
// Why writeFileAtomically(path) would fail now ("Permission denied", also left in
// lastFileError()), or "" when it can write the file: a new file can be made beside it, or an
// existing writable file can be rewritten in place. Leaves nothing behind.
std::string savingProblem(const std::string& path);
// Removes the temporary files that saves of `path` interrupted by a crash left beside it;
// returns how many were removed.
int64_t removeLeftoverTemporaries(const std::string& path);
// Makes a new empty file that no other file had the name of: stem + extension, or stem + " (2)"
// + extension and so on when that name is taken (two runs or screenshots in one second).
// `path` tells the name; false on failure.
bool reserveNewFile(const std::string& stem, const std::string& extension, std::string& path);
// Writes a new file under a name no other file had, as reserveNewFile names it, and only once it is
// complete: it is written beside under a temporary name and then linked into place, so the name
// never shows a part-written file. `path` tells the name; false on failure.
bool writeNewFile(const std::string& stem, const std::string& extension, const FilePieces& next, std::string& path);
// The system's text for the error of the call just made ("Permission denied").
std::string lastSystemError();

// Names of the directory's entries matching a shell pattern ("*.language"), in the order
// the directory yields them. False when the directory cannot be listed.
bool listDirectory(const std::string& path, const std::string& pattern, std::vector<std::string>& names);

bool removeFile(const std::string& path);

}  // namespace platform
