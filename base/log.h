// The optional diagnostic log ("/LOG"): one plain UTF-8 line per event, flushed at once.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct LogState {
    FILE* logFile = nullptr;
    bool logEnabled = false;
    std::string logStamp;  // start-up time, "%yyyy-%mm-%dd--%hh-%ii-%ss"
};

extern LogState logState;

constexpr const char* logPad = "\t\t";

// Creates the file and writes its first line; logging is on only when that worked.
bool openLog(const std::string& path, const std::string& firstLine);
// Appends one line (when logging is on); a closed file switches logging off for good.
void logLine(const std::string& text);
// label + two TABs + value.
void logValue(const std::string& label, const std::string& value);
void logValue(const std::string& label, int64_t value);
void closeLog();

// Lines held back so that work done out of order, or beside other work, is still logged in its
// fixed place: while a thread captures, its lines go to the capture instead of the file.
struct LogCapture {
    std::vector<std::string> lines;
};
// Starts capturing this thread's lines (nullptr: to the file again); returns the capture it
// replaces, to be put back when done.
LogCapture* captureLog(LogCapture* capture);
// Writes captured lines as if they were logged now (into this thread's own capture, if any).
void replayLog(const LogCapture& capture);
