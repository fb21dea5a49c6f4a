// Starting a bound program: the shell gets the path with "/" separators, and nothing for indexes
// beyond the list.
#include "outsoft/DlgOutSoft.h"

#include "platform/system/Shell.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(LaunchOutSoft, StartsThePathWithSlashesAndIgnoresIndexesBeyondTheList) {
    std::vector<plat::ShellRequest> requests;
    plat::SetShellHandler([&](const plat::ShellRequest& request) {
        requests.push_back(request);
        return plat::Status(plat::Error{"not started in a test"}); // a failure is not reported
    });
    const OutSoftList list{{"交易", "C:\\Tools\\Trade\\Trade.exe"}, {"行情", "D:\\淺\\盶.lnk"}};
    LaunchOutSoft(list, 0);
    LaunchOutSoft(list, 1);
    LaunchOutSoft(list, 2);
    LaunchOutSoft(list, 11);
    plat::SetShellHandler({});

    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].File, "C:/Tools/Trade/Trade.exe");
    EXPECT_EQ(requests[0].Verb, "");
    EXPECT_EQ(requests[0].Parameters, "");
    EXPECT_TRUE(requests[0].Directory.empty());
    EXPECT_EQ(requests[0].Show, plat::ShowCommand::Show);
    // Characters whose second byte is "\" stay whole.
    EXPECT_EQ(requests[1].File, "D:/淺/盶.lnk");
}

} // namespace
