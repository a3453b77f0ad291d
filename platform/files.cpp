// Files, directories and environment variables over POSIX calls.
#include "platform/files.h"

#include "platform/internal.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace platform {

std::string executablePath() {
    char buffer[PATH_MAX + 1];
    const ssize_t length = readlink("/proc/self/exe", buffer, PATH_MAX);
    if (length <= 0) return "";
    return std::string(buffer, static_cast<size_t>(length));
}

std::string environmentVariable(const std::string& name, bool* found) {
    const char* value = getenv(name.c_str());
    if (found != nullptr) *found = value != nullptr;
    return value != nullptr ? std::string(value) : std::string();
}

bool pathExists(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

bool isDirectory(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool makeDirectory(const std::string& path) { return mkdir(path.c_str(), 0700) == 0; }

int64_t fileSize(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return -1;
    return static_cast<int64_t>(info.st_size);
}

int openRegularFile(const std::string& path, bool followLinks) {
    // O_NONBLOCK keeps the open of a named pipe or a device from waiting for a writer; only a
    // regular file is kept, and it is read in the usual blocking way.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (followLinks ? 0 : O_NOFOLLOW));
    if (fd < 0) return -1;
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return -1;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

void closeFile(int fd) {
    if (fd >= 0) close(fd);
}

bool readWholeFile(const std::string& path, std::vector<uint8_t>& bytes, size_t limit) {
    bytes.clear();
    const int fd = openRegularFile(path);
    if (fd < 0) return false;
    struct stat info {};
    if (fstat(fd, &info) != 0 || static_cast<uint64_t>(info.st_size) > limit) {
        close(fd);
        return false;
    }
    bytes.reserve(static_cast<size_t>(info.st_size));
    uint8_t chunk[65536];
    for (;;) {
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        // A file that grows while it is read is held to the same limit.
        if (got < 0 || static_cast<size_t>(got) > limit - bytes.size()) {
            close(fd);
            bytes.clear();
            return false;
        }
        if (got == 0) break;
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    close(fd);
    return true;
}

namespace {

thread_local std::string lastError;

bool failWith(int error) {
    lastError = std::strerror(error);
    return false;
}

std::string directoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string nameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a path stands for: a symbolic link is followed to its target (which need not exist
// yet), so saving replaces the target and keeps the link.
std::string followLinks(const std::string& path) {
    std::string current = path;
    for (int depth = 0; depth < 40; ++depth) {
        struct stat info {};
        if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
        char target[PATH_MAX + 1];
        const ssize_t length = readlink(current.c_str(), target, PATH_MAX);
        if (length <= 0) return current;
        const std::string next(target, static_cast<size_t>(length));
        current = next.front() == '/' ? next : directoryOf(current) + next;
    }
    return current;
}

// Writes every piece; the count of bytes written goes to `length`.
bool writeAll(int fd, const FilePieces& next, size_t& length) {
    length = 0;
    for (std::optional<std::string_view> piece = next(); !piece || !piece->empty(); piece = next()) {
        if (!piece) {
            errno = EIO;
            return false;
        }
        if (!writeAllBytes(fd, reinterpret_cast<const uint8_t*>(piece->data()), piece->size())) return false;
        length += piece->size();
    }
    return true;
}

// Where no new file can be made beside it (a read-only folder holding a writable file), the file
// itself is rewritten: the new bytes over the old from the first byte, then cut to their length
// and flushed to the disk. Not atomic, but the only way such a file can be saved at all.
bool writeInPlace(const std::string& path, const FilePieces& next) {
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return failWith(errno);
    struct stat info {};
    bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    int error = ok ? 0 : EINVAL;
    size_t length = 0;
    if (ok && !writeAll(fd, next, length)) ok = false, error = errno;
    if (ok && ftruncate(fd, static_cast<off_t>(length)) != 0) ok = false, error = errno;
    if (ok && fsync(fd) != 0) ok = false, error = errno;
    if (close(fd) != 0 && ok) ok = false, error = errno;
    return ok ? true : failWith(error);
}

// Names of the temporary files a save makes beside `name`: "." + name + "." + six characters.
bool isTemporaryOf(const std::string& candidate, const std::string& name) {
    const std::string prefix = "." + name + ".";
    if (candidate.size() != prefix.size() + 6 || candidate.compare(0, prefix.size(), prefix) != 0) return false;
    for (size_t i = prefix.size(); i < candidate.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(candidate[i]))) return false;
    return true;
}

int makeTemporaryBeside(const std::string& target, std::string& temporary) {
    temporary = directoryOf(target) + "." + nameOf(target) + ".XXXXXX";
    return mkstemp(temporary.data());
}

// Writes every piece into a new temporary file, gives it its permissions (those of `old`, the file it
// replaces, or the usual ones of a new file) and flushes it to the disk; closes it in every case.
bool fillTemporary(int fd, const FilePieces& next, const struct stat* old) {
    size_t length = 0;
    bool ok = writeAll(fd, next, length);
    int error = ok ? 0 : errno;
    // The new file takes the old one's permissions (and owner, where allowed); a first file gets
    // the usual permissions of a user's file rather than mkstemp's 0600.
    if (ok) {
        if (old != nullptr) {
            if (fchown(fd, old->st_uid, old->st_gid) != 0) {
                // Only the owner can be kept by an ordinary user; the permissions still are.
            }
            fchmod(fd, old->st_mode & 07777);
        } else {
            const mode_t mask = umask(0);
            umask(mask);
            fchmod(fd, 0666 & ~mask);
        }
    }
    if (ok && fsync(fd) != 0) ok = false, error = errno;
    if (close(fd) != 0 && ok) ok = false, error = errno;
    errno = error;
    return ok;
}

void syncFolder(const std::string& directory) {
    const int folder = open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
}

}  // namespace

std::string lastFileError() { return lastError; }

bool writeFileAtomically(const std::string& path, const std::string& bytes) {
    bool given = false;
    return writeFileAtomically(path, [&]() -> std::optional<std::string_view> {
        if (given) return std::string_view();
        given = true;
        return bytes;
    });
}

bool writeFileAtomically(const std::string& path, const FilePieces& next) {
    const std::string target = followLinks(path);
    const std::string directory = directoryOf(target);
    const std::string name = nameOf(target);
    if (name.empty()) return failWith(EISDIR);
    struct stat old {};
    const bool exists = stat(target.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) return failWith(S_ISDIR(old.st_mode) ? EISDIR : EINVAL);
    // A file the player made read-only stays as it is.
    if (exists && access(target.c_str(), W_OK) != 0) return failWith(errno);
    // The temporary name is unpredictable (mkstemp), so nobody can plant a file or link there.
    std::string temporary;
    const int fd = makeTemporaryBeside(target, temporary);
    if (fd < 0) {
        const int error = errno;
        if (exists) return writeInPlace(target, next);
        return failWith(error);
    }
    bool ok = fillTemporary(fd, next, exists ? &old : nullptr);
    int error = ok ? 0 : errno;
    if (ok && rename(temporary.c_str(), target.c_str()) != 0) ok = false, error = errno;
    if (!ok) {
        unlink(temporary.c_str());
        return failWith(error);
    }
    // The rename itself reaches the disk with the folder.
    syncFolder(directory);
    return true;
}

namespace {

// Why writeFileAtomically(path) would fail now (an errno value), or 0 when it can write the file.
int savingError(const std::string& path) {
    const std::string target = followLinks(path);
    const std::string directory = directoryOf(target);
    if (nameOf(target).empty()) return EISDIR;
    struct stat info {};
    const bool exists = stat(target.c_str(), &info) == 0;
    if (exists && !S_ISREG(info.st_mode)) return S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    if (exists && access(target.c_str(), W_OK) != 0) return errno;
    std::string probe = directory + "." + nameOf(target) + ".XXXXXX";
    const int fd = mkstemp(probe.data());
    if (fd >= 0) {
        close(fd);
        unlink(probe.c_str());
        return 0;
    }
    // An existing writable file in a folder that takes no new file is rewritten in place.
    return exists ? 0 : errno;
}

}  // namespace

std::string savingProblem(const std::string& path) {
    const int error = savingError(path);
    if (error == 0) return "";
    failWith(error);
    return lastError;
}

int64_t removeLeftoverTemporaries(const std::string& path) {
    const std::string target = followLinks(path);
    const std::string directory = directoryOf(target);
    const std::string name = nameOf(target);
    DIR* folder = opendir(directory.empty() ? "." : directory.c_str());
    if (folder == nullptr) return 0;
    std::vector<std::string> leftovers;
    while (dirent* entry = readdir(folder)) {
        if (isTemporaryOf(entry->d_name, name)) leftovers.push_back(entry->d_name);
    }
    closedir(folder);
    int64_t removed = 0;
    for (const std::string& leftover : leftovers) {
        struct stat info {};
        const std::string full = directory + leftover;
        if (lstat(full.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
            unlink(full.c_str()) == 0)
            ++removed;
    }
    return removed;
}

bool reserveNewFile(const std::string& stem, const std::string& extension, std::string& path) {
    for (int number = 1; number <= 999; ++number) {
        path = stem + (number == 1 ? std::string() : " (" + std::to_string(number) + ")") + extension;
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            close(fd);
            return true;
        }
        if (errno != EEXIST) return failWith(errno);
    }
    return failWith(EEXIST);
}

bool writeNewFile(const std::string& stem, const std::string& extension, const FilePieces& next, std::string& path) {
    std::string temporary;
    const int fd = makeTemporaryBeside(stem + extension, temporary);
    if (fd < 0) return failWith(errno);
    if (!fillTemporary(fd, next, nullptr)) {
        const int error = errno;
        unlink(temporary.c_str());
        return failWith(error);
    }
    // A hard link never replaces a file already there: a taken name just moves on to the next.
    int error = EEXIST;
    for (int number = 1; number <= 999 && error == EEXIST; ++number) {
        path = stem + (number == 1 ? std::string() : " (" + std::to_string(number) + ")") + extension;
        error = link(temporary.c_str(), path.c_str()) == 0 ? 0 : errno;
        // A file system without hard links takes a rename onto a name that is still free.
        if (error == EPERM || error == EOPNOTSUPP) {
            error = pathExists(path) ? EEXIST : rename(temporary.c_str(), path.c_str()) == 0 ? 0 : errno;
        }
    }
    unlink(temporary.c_str());
    if (error != 0) return failWith(error);
    syncFolder(directoryOf(path));
    return true;
}

std::string lastSystemError() { return std::strerror(errno); }

bool listDirectory(const std::string& path, const std::string& pattern, std::vector<std::string>& names) {
    names.clear();
    DIR* directory = opendir(path.c_str());
    if (directory == nullptr) return false;
    while (dirent* entry = readdir(directory)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (fnmatch(pattern.c_str(), name.c_str(), 0) == 0) names.push_back(name);
    }
    closedir(directory);
    return true;
}

bool removeFile(const std::string& path) { return unlink(path.c_str()) == 0; }

bool writeAllBytes(int fd, const uint8_t* bytes, size_t length) {
    size_t written = 0;
    while (written < length) {
        const ssize_t put = write(fd, bytes + written, length - written);
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        written += static_cast<size_t>(put);
    }
    return true;
}

}  // namespace platform
