// The task list under window churn: windows of another client created, renamed, iconified,
// withdrawn, shown again and destroyed while the list refreshes between the changes. Once the
// shell has caught up, the tasks are exactly the device's application windows: no task of a
// window that is gone, no application without its task.
#include <set>

#include "TaskListFixture.h"
#include "support/WindowChurn.h"

namespace taskreel::test {
namespace {

using TaskChurnTest = TaskListFixture;

std::set<unsigned long> taskWindows(const ChWindowManager& manager) {
    std::set<unsigned long> windows;
    for (const auto& [window, task] : manager.m_mWindows) windows.insert(HandleToULong(window));
    return windows;
}

TEST_F(TaskChurnTest, AfterTheChurnTheTasksAreExactlyTheLiveApplicationWindows) {
    WindowChurn churn(8, 40, 19);
    ASSERT_TRUE(churn.opened());
    ChWindowManager& manager = refreshed();
    while (!churn.done()) {
        churn.step();
        churn.step();
        manager.refresh();
    }
    const WindowChurn::Counts& counts = churn.counts();
    ASSERT_GT(counts.destroyed, 0);
    ASSERT_GT(counts.iconified + counts.withdrawn, 0);

    churn.showAll();
    ASSERT_TRUE(waitUntil([&] { return churn.settle(); }, std::chrono::seconds(30))) << churn.describe();
    manager.refresh();
    std::set<unsigned long> applications = deviceApplicationWindows(churn.display());
    EXPECT_EQ(applications, churn.windows()) << "the device shows only the churn's remaining windows";
    EXPECT_EQ(taskWindows(manager), applications);
    EXPECT_EQ(manager.taskCount(), static_cast<int>(applications.size()));
}

}  // namespace
}  // namespace taskreel::test
