#include "platform/background.h"

#include <SDL.h>

#include <utility>

namespace platform {

namespace {

int runWork(void* data) {
    (*static_cast<std::function<void()>*>(data))();
    return 0;
}

int runWorkBehind(void* data) {
    // What the player waits for comes first: the main thread and the display server.
    SDL_SetThreadPriority(SDL_THREAD_PRIORITY_LOW);
    return runWork(data);
}

}  // namespace

void BackgroundWork::start(std::function<void()> work, bool playerWaits) {
    wait();
    work_ = std::move(work);
    thread_ = SDL_CreateThread(playerWaits ? runWork : runWorkBehind, "background work", &work_);
    if (thread_ == nullptr) runWork(&work_);
}

void BackgroundWork::wait() {
    if (thread_ != nullptr) SDL_WaitThread(static_cast<SDL_Thread*>(thread_), nullptr);
    thread_ = nullptr;
}

}  // namespace platform
