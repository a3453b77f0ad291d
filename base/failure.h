// The game's one result for an operation that can fail for good: nothing on success, or what the
// log and the message box say about the failure. Only the top of the program acts on it.
#pragma once

#include <optional>
#include <string>

struct Failure {
    std::string logLabel;    // the log's line for it reads "<logLabel> FAILED" ("": no line)
    std::string messageKey;  // the text key of the message box: "tErrorASSET", "tErrorSCREEN", "tErrorSUBSYSTEM"
    std::string detail;      // shown after that text
};
using Failed = std::optional<Failure>;

// An asset the game cannot run without did not load; `label` as the log names it ("font",
// "image - title", "tile17.png").
inline Failure assetFailure(const std::string& label) { return {"Load asset (" + label + "):", "tErrorASSET", ""}; }
