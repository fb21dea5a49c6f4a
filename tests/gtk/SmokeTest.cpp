// The client on a display of its own, against the simulators: its login dialog appears, a person logs in
// with the keyboard, and the main window shows both market indices. The screenshots stay with the
// tests' artefacts.
#include "TestDisplay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>

namespace {

using namespace gtktest;
using plat::Rect;

namespace fs = std::filesystem;

std::string Utf8(const char8_t* text) {
    return reinterpret_cast<const char*>(text);
}

// Waits for a condition that the outside world (the client, the X server) makes true.
bool Eventually(const std::function<bool()>& done, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

class GtkSmoke : public ::testing::Test {
protected:
    void SetUp() override {
        StartDisplay();
        char folder[] = "/tmp/quillon-smoke.XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        Work = folder;
        fs::create_directories(Work / "program");
        fs::create_directories(Work / "config");
        fs::create_directories(Work / "run");
        fs::permissions(Work / "run", fs::perms::owner_all);
        fs::copy_file(fs::path(QUILLON_BINARY_DIR) / "app" / "quillon", Work / "program" / "quillon");
        Servers = std::make_unique<Child>(
            std::vector<std::string>{
                "/usr/bin/python3", std::string(QUILLON_SOURCE_DIR) + "/tools/sim/demo_servers.py",
                "--program-dir", (Work / "program").string(), "--ports-file", (Work / "ports").string(),
                "--report-interval", "1", "--welcome-message", "", "--exit-with-stdin"},
            std::vector<std::string>{});
        ASSERT_TRUE(Eventually([&] { return fs::exists(Work / "ports"); }, 30))
            << "the simulators did not start";
    }

    void TearDown() override {
        Client.reset();
        Servers.reset();
        std::error_code ignored;
        fs::remove_all(Work, ignored);
    }

    void StartClient() {
        Client =
            std::make_unique<Child>(std::vector<std::string>{(Work / "program" / "quillon").string()},
                                    std::vector<std::string>{"XDG_CONFIG_HOME=" + (Work / "config").string(),
                                                             "XDG_RUNTIME_DIR=" + (Work / "run").string()});
    }

    // A screenshot once `ready` holds for it (or the last one tried).
    std::unique_ptr<Screenshot> ShotWhen(const std::string& name,
                                         const std::function<bool(const Screenshot&)>& ready, int seconds) {
        std::unique_ptr<Screenshot> shot;
        Eventually(
            [&] {
                shot = std::make_unique<Screenshot>(name);
                return shot->Taken() && ready(*shot);
            },
            seconds);
        return shot;
    }

    fs::path Work;
    std::unique_ptr<Child> Servers;
    std::unique_ptr<Child> Client;
};

TEST_F(GtkSmoke, PersonLogsInAndSeesBothIndices) {
    StartClient();
    const std::string product = Utf8(u8"Quillon个股智能跟踪系统");
    std::optional<Rect> login;
    ASSERT_TRUE(Eventually([&] { return (login = FindWindow("^" + product + "$")).has_value(); }, 30))
        << "the login dialog does not appear";
    const auto loginShot = ShotWhen(
        "smoke-login", [&](const Screenshot& s) { return s.Colours(*login) > 50; }, 10);
    ASSERT_GT(loginShot->Colours(*login), 50u) << "the login dialog is blank: " << loginShot->File();

    // The user name box has the keyboard; Tab leads to the password, Enter logs in.
    MoveTo(plat::Point{login->Left + 20, login->Bottom - 60});
    Type("demo");
    Key("Tab");
    Type("demo123");
    Key("Return");

    std::optional<Rect> main;
    ASSERT_TRUE(Eventually([&] { return (main = FindWindow("^" + product + "-")).has_value(); }, 30))
        << "the main window does not appear after the login";
    // The status bar along the bottom: the Shanghai and Shenzhen panes, (width - 400) / 2 each, show
    // their index lines once the reports have come.
    const int paneWidth = (main->Width() - 400) / 2;
    const Rect shanghai{main->Left + 2, main->Bottom - 26, main->Left + paneWidth - 2, main->Bottom - 2};
    const Rect shenzhen{main->Left + paneWidth + 2, main->Bottom - 26, main->Left + 2 * paneWidth - 2,
                        main->Bottom - 2};
    const auto mainShot = ShotWhen(
        "smoke-main-window",
        [&](const Screenshot& s) { return s.Colours(shanghai) > 3 && s.Colours(shenzhen) > 3; }, 30);
    EXPECT_GT(mainShot->Colours(*main), 1u) << "the main window is blank: " << mainShot->File();
    EXPECT_GT(mainShot->Colours(shanghai), 3u) << "no Shanghai index: " << mainShot->File();
    EXPECT_GT(mainShot->Colours(shenzhen), 3u) << "no Shenzhen index: " << mainShot->File();
}

} // namespace
