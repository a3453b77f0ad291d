// Window events, the modal message box, and termination requests.
#pragma once

#include <string>

namespace platform {

enum class WindowEvent { None, RepaintRequested, Minimised, Restored, FocusGained, FocusLost, CloseRequested, Other };

// The next event of the game window delivered by the pumps so far (see pumpEvents in input.h); None
// when nothing is pending.
WindowEvent nextWindowEvent();

// A modal box with one OK button that belongs to no window; false when it cannot be shown.
bool showMessageBox(const std::string& title, const std::string& message);

// True once SIGINT, SIGTERM, SIGHUP (the terminal went away) or SIGQUIT arrived; the game then
// ends like a close request.
bool terminationRequested();
// With `atOnce` (in front of an error box, where nothing polls the flag) the signal ends the
// process at once; otherwise it only sets the flag, which the next frame sees.
void terminationEndsAtOnce(bool atOnce);
// While start-up runs (nothing polls the flag, and nothing of the player's is open) a request
// ends the process at once, with that status, `farewell` written to stderr first.
void terminationEndsStartUp(bool duringStartUp, int status = 0, const std::string& farewell = "");
void installTerminationHandlers();

// What to do when the connection to the display is lost (a logout, a crashed X server): `lost`
// runs on the thread that noticed, and the process then ends with status 1. Nothing can be drawn
// or shown any more by then. `lost` is given `context`.
void whenDisplayLost(void (*lost)(void* context), void* context);

// Scripted window events for tests (queued like real ones).
void injectWindowEvent(WindowEvent event);

}  // namespace platform
