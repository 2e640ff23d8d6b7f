#include "TerminationWatcher.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>
#include <csignal>

namespace {

TEST(TerminationWatcher, SigtermClosesOnTheEventLoop)
{
    int closes = 0;
    {
        TerminationWatcher watcher([&] { ++closes; });
        ASSERT_TRUE(watcher.IsInstalled());
        ::raise(SIGTERM);
        ::raise(SIGTERM);
        EXPECT_EQ(closes, 0) << "nothing runs inside the signal handler";
        EXPECT_TRUE(testsupport::WaitUntil([&] { return closes >= 1; }, 2000));
    }
    // Once the watcher is gone the default disposition is back; a second watcher works.
    TerminationWatcher again([&] { closes += 10; });
    ASSERT_TRUE(again.IsInstalled());
    ::raise(SIGTERM);
    EXPECT_TRUE(testsupport::WaitUntil([&] { return closes >= 11; }, 2000));
}

} // namespace
