#include "platform/background.h"

#include <SDL.h>

#include <utility>

namespace platform {

namespace {

int runWork(void* data) {
    // Work beside the main thread gives way to it and to the display server whenever the
    // processor is short: what the player waits for comes first.
    SDL_SetThreadPriority(SDL_THREAD_PRIORITY_LOW);
    (*static_cast<std::function<void()>*>(data))();
    return 0;
}

}  // namespace

void BackgroundWork::start(std::function<void()> work) {
    wait();
    work_ = std::move(work);
    thread_ = SDL_CreateThread(runWork, "background work", &work_);
    if (thread_ == nullptr) runWork(&work_);
}

void BackgroundWork::wait() {
    if (thread_ != nullptr) SDL_WaitThread(static_cast<SDL_Thread*>(thread_), nullptr);
    thread_ = nullptr;
}

}  // namespace platform
