// Child processes for tests.
#include "support/process.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

// Runs programs as child processes and gathers their results. startProcess forks and sends the
// child's output to a file in a fresh folder; waitProcess polls until the child ends or the time
// is up, then reads that file and clears the pid. signalProcess and processEnded belong between
// those two calls, and runProcess simply joins them.
extern char** environ;

namespace {

// The folders this test process made, removed when it ends. Only by the process that made them:
// a forked child (a case run as another user, a program about to be started) may end through
// exit too, while its parent still uses them. TAVIMO_KEEP_TEST_DIRS=1 keeps them for a look.
struct MadeFolders {
    pid_t owner = getpid();
    std::vector<std::string> paths;

    ~MadeFolders() {
        if (getpid() != owner || std::getenv("TAVIMO_KEEP_TEST_DIRS") != nullptr) return;
        for (const std::string& path : paths) {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    }
};

MadeFolders& madeFolders() {
    static MadeFolders folders;
    return folders;
}

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

Process startProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment) {
    Process process;
    process.startedAt = steadySeconds();
    process.outputPath = makeTempDir() + "/output.txt";
    const pid_t pid = fork();
    if (pid == 0) {
        for (const std::string& setting : environment) {
            const size_t equals = setting.find('=');
            const std::string name = setting.substr(0, equals);
            const std::string value = setting.substr(equals + 1);
            // "LANG=" has its equals sign at 4 and a size of 5, so it removes the variable. These
            // changes happen in the child and leave the test's own environment alone.
            if (value.empty() && equals == setting.size() - 1)
                unsetenv(name.c_str());
            else
                setenv(name.c_str(), value.c_str(), 1);
        }
        // A file takes output without a reader, whereas a full pipe that nobody drains would block
        // the program.
        const int out = open(process.outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Both descriptors share one file position, so stdout and stderr append to each other
        // instead of overwriting.
        dup2(out, 1);
        dup2(out, 2);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        // execv does not search PATH, so the first argument must be a path to the program.
        execv(args[0], args.data());
        // Reached only when execv fails. _exit skips the exit handlers and buffered output copied
        // from the test process.
        _exit(127);
    }
    process.pid = pid;
    return process;
}

ProcessResult waitProcess(Process& process, double seconds) {
    ProcessResult result;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    struct rusage usage {};
    for (;;) {
        const pid_t done = wait4(process.pid, &status, WNOHANG, &usage);
        if (done == process.pid) break;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(process.pid, SIGKILL);
            wait4(process.pid, &status, 0, &usage);
            // The killed child has been reaped by the blocking wait; -1 keeps exitStatus at its
            // default.
            status = -1;
            result.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    result.seconds = steadySeconds() - process.startedAt;
    result.peakKiB = usage.ru_maxrss;
    if (status != -1 && WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
    result.output = readTextFile(process.outputPath);
    // Once reaped, the number may be given to another process, so signalProcess must not use it
    // again.
    process.pid = -1;
    return result;
}

ProcessResult runProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                         double seconds) {
    Process process = startProcess(argv, environment);
    return waitProcess(process, seconds);
}

void signalProcess(const Process& process, int signal) {
    if (process.pid > 0) kill(process.pid, signal);
}

bool processEnded(const Process& process) {
    // A program that has ended but was not waited for yet stands as a zombie ("Z").
    const std::string stat = readTextFile("/proc/" + std::to_string(process.pid) + "/stat");
    // The program name stands in parentheses and may itself contain one, so the last is sought: in
    // "12 (a) b) S" the state follows two characters after it. A missing file reads as empty and
    // counts as ended.
    const size_t close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] == 'Z';
}

std::string readTextFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeTextFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string makeTempDir() {
    char pattern[] = "/tmp/tavimo-test-XXXXXX";
    if (mkdtemp(pattern) != nullptr) {
        madeFolders().paths.push_back(pattern);
        return pattern;
    }
    // Never an empty name: callers add "/" and remove the folder afterwards, which would then be the
    // root of the file system.
    std::fprintf(stderr, "cannot make a temporary folder in /tmp: %s\n", std::strerror(errno));
    std::abort();
}
