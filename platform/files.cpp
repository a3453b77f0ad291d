// Files, directories and environment variables over POSIX calls.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstdlib>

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

int openRegularFile(const std::string& path) {
    // O_NONBLOCK keeps the open of a named pipe or a device from waiting for a writer; only a
    // regular file is kept, and it is read in the usual blocking way.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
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

bool writeFileAtomically(const std::string& path, const std::string& bytes) {
    const size_t slash = path.rfind('/');
    const std::string directory = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty()) return false;
    // A named pipe, a device or a directory in the file's place is the player's, not ours to
    // replace.
    struct stat existing {};
    if (stat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) return false;
    std::string temporary = directory + "." + name + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) return false;
    bool ok = true;
    size_t written = 0;
    while (ok && written < bytes.size()) {
        const ssize_t put = write(fd, bytes.data() + written, bytes.size() - written);
        if (put < 0) {
            if (errno == EINTR) continue;
            ok = false;
        } else {
            written += static_cast<size_t>(put);
        }
    }
    // The new file keeps the usual permissions of a user's file rather than mkstemp's 0600.
    if (ok) {
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
    }
    if (ok && fsync(fd) != 0) ok = false;
    if (close(fd) != 0) ok = false;
    if (ok && rename(temporary.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) unlink(temporary.c_str());
    return ok;
}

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

}  // namespace platform
