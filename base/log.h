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

// Lines for the log held as data: work that runs beside other work, or out of the log's fixed
// order, hands them back with its result, and whoever joins that work writes them in their place.
struct LogLines {
    std::vector<std::string> lines;
    void line(const std::string& text) { lines.push_back(text); }
    // label + two TABs + value, as logValue writes it.
    void value(const std::string& label, const std::string& value) { lines.push_back(label + logPad + value); }
    void value(const std::string& label, int64_t value) { this->value(label, std::to_string(value)); }
};
// Writes held lines to the log now.
void writeLog(const LogLines& held);
