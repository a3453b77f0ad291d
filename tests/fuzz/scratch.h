// A private directory for fuzz inputs that must be real files. A small watcher process removes it
// as soon as the fuzzer ends, however it ends (a finding's abort, a timeout's kill), so no run
// leaves litter in /dev/shm or /tmp.
#pragma once

#include <fcntl.h>
#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzzing {

inline std::string makeWatchedDirectory() {
    // Every input becomes a file: memory-backed /dev/shm keeps that cheap.
    char shared[] = "/dev/shm/tavimo-fuzz-XXXXXX";
    char temporary[] = "/tmp/tavimo-fuzz-XXXXXX";
    const char* made = mkdtemp(shared);
    if (!made) made = mkdtemp(temporary);
    if (!made) abort();
    const std::string directory = made;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) abort();
    const pid_t watcher = fork();
    if (watcher < 0) abort();
    if (watcher == 0) {
        // The watcher leaves the fuzzer's process group so that a kill of the group spares it,
        // waits for the end of the pipe (the fuzzer's exit closes it) and removes the directory.
        setsid();
        dup2(ends[0], 0);
        execl("/bin/sh", "sh", "-c", "cat >/dev/null; rm -rf -- \"$0\"", directory.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(ends[0]);  // the write end stays open, unseen by other children, until the fuzzer ends
    return directory + "/";
}

// The directory, made on first use; ends in "/".
inline const std::string& scratchDirectory() {
    static const std::string directory = makeWatchedDirectory();
    return directory;
}

// Writes bytes as a file in the scratch directory and returns its path.
inline std::string writeScratchFile(const std::string& name, const uint8_t* data, size_t size) {
    const std::string path = scratchDirectory() + name;
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) abort();
    if (size > 0 && fwrite(data, 1, size, file) != size) abort();
    if (fclose(file) != 0) abort();
    return path;
}

}  // namespace fuzzing
