// The worker thread with a stop event: what Stop returns before, during and after the work, and the
// work asking whether it should stop.
#include "update/BaseThread.h"

#include "platform/Event.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class Worker : public CBaseThread {
public:
    explicit Worker(std::function<int(Worker&)> work) : Work(std::move(work)) {}
    ~Worker() override { Stop(3000); }

protected:
    int Run() override { return Work(*this); }

private:
    std::function<int(Worker&)> Work;
};

TEST(BaseThread, StopBeforeAnyStartGivesZero) {
    Worker worker([](Worker&) { return 5; });
    EXPECT_EQ(worker.Stop(3000), 0);
    EXPECT_FALSE(worker.WaitFinished(0));
}

TEST(BaseThread, StopGivesTheWorksResultOnceItHasEnded) {
    Worker worker([](Worker&) { return 7; });
    ASSERT_TRUE(worker.Start());
    EXPECT_FALSE(worker.Start()); // once only
    EXPECT_TRUE(worker.WaitFinished(5000));
    EXPECT_TRUE(worker.StopRequested(0)); // set again when the work returned
    EXPECT_EQ(worker.Stop(3000), 7);
    EXPECT_EQ(worker.Stop(0), 7);
}

TEST(BaseThread, TheWorkSeesTheStopAndAStopWithoutWaitingSaysItStillRuns) {
    plat::Event gate(plat::Event::Reset::Manual);
    Worker worker([&](Worker& self) {
        gate.Wait();
        return self.StopRequested(0) ? 3 : 4;
    });
    ASSERT_TRUE(worker.Start());
    EXPECT_FALSE(worker.StopRequested(0));
    EXPECT_EQ(worker.Stop(0), CBaseThread::StillActive);
    gate.Set();
    EXPECT_EQ(worker.Stop(3000), 3);
}

} // namespace
