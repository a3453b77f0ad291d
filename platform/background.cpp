#include "platform/background.h"

#include <SDL.h>

#include <utility>

namespace platform {

namespace {

int runWork(void* data) {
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
