// The diagnostic log: every line reaches the disk at once, so it is complete even when the
// game stops abruptly in front of an error box.
#include "base/log.h"

LogState logState;

bool openLog(const std::string& path, const std::string& firstLine) {
    logState.logFile = std::fopen(path.c_str(), "wb");
    logState.logEnabled = logState.logFile != nullptr;
    if (logState.logFile == nullptr) return false;
    logLine(firstLine);
    return true;
}

void logLine(const std::string& text) {
    if (!logState.logEnabled) return;
    if (logState.logFile == nullptr || std::ferror(logState.logFile)) {
        logState.logEnabled = false;
        return;
    }
    std::fwrite(text.data(), 1, text.size(), logState.logFile);
    std::fputc('\n', logState.logFile);
    std::fflush(logState.logFile);
}

void logValue(const std::string& label, const std::string& value) { logLine(label + logPad + value); }

void logValue(const std::string& label, int64_t value) { logValue(label, std::to_string(value)); }

void closeLog() {
    if (logState.logFile != nullptr) std::fclose(logState.logFile);
    logState.logFile = nullptr;
    logState.logEnabled = false;
}

void writeLog(const LogLines& held) {
    for (const std::string& line : held.lines) logLine(line);
}
