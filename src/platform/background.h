// A second thread for work that a later step needs, so that it goes on while
// the caller does something else: tasks in the order started, each a plain
// function on data the caller keeps alive until the task is finished.
#pragma once
#include <atomic>

namespace platform {

class Background {
public:
    using Task = void (*)(void* data);

    // Has task(data) run on the second thread after the tasks started before
    // it; waits only while two tasks are already waiting or running. Where
    // no thread can be had, runs it at once.
    void start(Task task, void* data);

    // Waits until the tasks started have ended. False when one of them never
    // ran in this process: it was started before a fork, whose child lacks
    // the thread.
    bool finish();

    // True when the thread runs in this process (none yet, or this is a
    // child forked after it started: false).
    bool running_here() const;

    // Ends the thread once the tasks started have run, so that the process
    // does not end with it waiting; a later start makes a new one.
    void retire();

private:
    static constexpr unsigned SLOTS = 2;  // tasks waiting or running at once
    struct Slot {
        Task task;
        void* data;
    };
    static void loop(Background* self);
    void queue(Task task, void* data);
    void wait_for_ended(unsigned count);

    Slot slots_[SLOTS] = {};
    std::atomic<unsigned> started_{0};  // tasks started
    std::atomic<unsigned> ended_{0};    // tasks ended
    long owner_ = 0;  // the process whose thread runs the tasks; 0: none yet
    unsigned long thread_ = 0;  // that thread
    int processor_ = -1;        // the caller's processor the thread was kept off
    bool retiring_ = false;     // the thread ends after the tasks started
};

}  // namespace platform
