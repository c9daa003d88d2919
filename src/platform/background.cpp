#include "platform/background.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <system_error>
#include <thread>

namespace platform {

namespace {

// Keeps the second thread off the caller's processor. Woken by the caller,
// it is otherwise often placed beside it, and the two take turns on one
// processor while others stay idle.
void keep_apart(pthread_t thread, int callers_processor) {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (callers_processor < 0 || sched_getaffinity(0, sizeof set, &set) != 0) return;
    CPU_CLR(callers_processor, &set);
    if (CPU_COUNT(&set) > 0) pthread_setaffinity_np(thread, sizeof set, &set);
}

}  // namespace

void Background::loop(Background* self) {
    for (unsigned done = 0;; ++done) {
        self->started_.wait(done, std::memory_order_acquire);
        const Slot& slot = self->slots_[done % SLOTS];
        const bool last = slot.task == nullptr;  // retire's mark
        if (!last) slot.task(slot.data);
        self->ended_.store(done + 1, std::memory_order_release);
        self->ended_.notify_all();
        if (last) return;
    }
}

void Background::wait_for_ended(unsigned count) {
    for (unsigned ended = ended_.load(std::memory_order_acquire); static_cast<int>(count - ended) > 0;
         ended = ended_.load(std::memory_order_acquire))
        ended_.wait(ended, std::memory_order_acquire);
}

void Background::start(Task task, void* data) {
    const long process = getpid();
    if (owner_ == process && retiring_) {
        wait_for_ended(started_.load(std::memory_order_relaxed));
        owner_ = 0;
        retiring_ = false;
    }
    if (owner_ != process) {
        // The thread waits on this object until the process ends: it is
        // detached, and the object outlives it as a static does.
        started_.store(0);
        ended_.store(0);
        processor_ = -1;
        // Signals stay with the caller's thread, as in a process of one
        // thread: the new thread starts with all of them blocked.
        sigset_t all, before;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &before);
        try {
            std::thread thread(loop, this);
            thread_ = thread.native_handle();
            thread.detach();
            owner_ = process;
        } catch (const std::system_error&) {
            owner_ = 0;
        }
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
        if (owner_ != process) {
            task(data);
            return;
        }
    }
    queue(task, data);
}

void Background::retire() {
    if (owner_ != getpid() || retiring_) return;
    queue(nullptr, nullptr);
    retiring_ = true;
}

void Background::queue(Task task, void* data) {
    const unsigned started = started_.load(std::memory_order_relaxed);
    wait_for_ended(started + 1 - SLOTS);  // a free slot
    slots_[started % SLOTS] = {task, data};
    const int here = sched_getcpu();
    if (here != processor_) {
        keep_apart(static_cast<pthread_t>(thread_), here);
        processor_ = here;
    }
    started_.store(started + 1, std::memory_order_release);
    started_.notify_one();
}

bool Background::running_here() const { return owner_ == getpid(); }

bool Background::finish() {
    const unsigned started = started_.load(std::memory_order_acquire);
    if (owner_ != getpid()) return ended_.load(std::memory_order_acquire) == started;
    wait_for_ended(started);
    return true;
}

}  // namespace platform
