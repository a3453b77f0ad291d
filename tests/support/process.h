// Running real programs from tests: the game binary and the pack tool, with their own
// environment, captured output and exit status.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ProcessResult {
    int exitStatus = -1;  // -1 when it did not exit normally
    std::string output;   // stdout and stderr together
    bool timedOut = false;
    double seconds = 0;   // from start to exit
    int64_t peakKiB = 0;  // largest resident memory
};

struct Process {
    int pid = -1;
    std::string outputPath;
    double startedAt = 0;  // steady-clock seconds
};

// Starts a program; the environment gets `environment` ("NAME=value") added, and "NAME=" removes
// a variable.
Process startProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment);
// Waits up to `seconds`; kills the program when it takes longer.
ProcessResult waitProcess(Process& process, double seconds);
ProcessResult runProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment = {},
                         double seconds = 120);
void signalProcess(const Process& process, int signal);
// True once the program has ended (its exit status is still there for waitProcess).
bool processEnded(const Process& process);

std::string readTextFile(const std::string& path);
void writeTextFile(const std::string& path, const std::string& text);
// A fresh private directory under /tmp, removed with everything in it when the test process ends.
std::string makeTempDir();
