// The background thread: tasks run in the order started on one other
// thread, finish waits for them, and after retire a new thread takes the
// tasks started later.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/background.h"

namespace {

struct TaskLog {
    std::vector<int> order;
    std::vector<std::thread::id> threads;
};
struct Task {
    TaskLog* log;
    int number;
};

void record(void* data) {
    const Task& t = *static_cast<const Task*>(data);
    t.log->order.push_back(t.number);
    t.log->threads.push_back(std::this_thread::get_id());
}

TEST(Background, TasksRunInOrderOnAnotherThreadAndRetiringGivesWayToANewOne) {
    static platform::Background background;  // outlives its threads, as the ones in use do
    TaskLog log;
    std::vector<Task> tasks;
    for (int k = 0; k < 7; ++k) tasks.push_back({&log, k});
    for (int k = 0; k < 4; ++k) background.start(record, &tasks[k]);
    EXPECT_TRUE(background.finish());
    EXPECT_TRUE(background.running_here());
    background.retire();
    background.retire();  // once is enough
    EXPECT_TRUE(background.finish());
    for (int k = 4; k < 7; ++k) background.start(record, &tasks[k]);
    EXPECT_TRUE(background.finish());
    EXPECT_EQ(log.order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    ASSERT_EQ(log.threads.size(), 7u);
    for (std::size_t k = 0; k < log.threads.size(); ++k) {
        EXPECT_NE(log.threads[k], std::this_thread::get_id()) << k;
        EXPECT_EQ(log.threads[k], log.threads[k < 4 ? 0 : 4]) << k;
    }
    background.retire();
    EXPECT_TRUE(background.finish());
}

}  // namespace
