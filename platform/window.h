// Window events, the modal message box, and termination requests.
#pragma once

#include <string>

namespace platform {

enum class WindowEvent { None, RepaintRequested, Minimised, Restored, FocusGained, FocusLost, CloseRequested, Other };

// The next pending event of the game window; None when nothing is pending.
WindowEvent nextWindowEvent();

// A modal box with one OK button that belongs to no window; false when it cannot be shown.
bool showMessageBox(const std::string& title, const std::string& message);

// True once SIGINT or SIGTERM arrived; the game then ends like a close request.
bool terminationRequested();
// With `atOnce` (in front of an error box, where nothing polls the flag) the signal ends the
// process at once; otherwise it only sets the flag, which the next frame sees.
void terminationEndsAtOnce(bool atOnce);
void installTerminationHandlers();

// Scripted window events for tests (queued like real ones).
void injectWindowEvent(WindowEvent event);

}  // namespace platform
