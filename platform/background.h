// Work done beside the main thread: start-up loads what the splash does not need while the
// splash is being put on screen.
#pragma once

#include <functional>

namespace platform {

class BackgroundWork {
  public:
    BackgroundWork() = default;
    ~BackgroundWork() { wait(); }
    BackgroundWork(const BackgroundWork&) = delete;
    BackgroundWork& operator=(const BackgroundWork&) = delete;

    // Runs `work` on a thread of its own; without a thread to spare it runs at once, here. Work
    // beside the main thread gives way to it whenever the processor is short, unless the player
    // is waiting for that very work.
    void start(std::function<void()> work, bool playerWaits = false);
    // Returns once the work has finished (at once when none was started).
    void wait();

  private:
    std::function<void()> work_;
    void* thread_ = nullptr;
};

}  // namespace platform
