// The headless backend end to end: an action script drives a dialog on its own thread, the dialog
// shows a message box, the script answers it and waits for what the program shows.
#include "platform/headless/Headless.h"
#include "platform/Dialog.h"
#include "platform/EventLog.h"
#include "platform/MessageBox.h"
#include "platform/MessageLoop.h"
#include "platform/Thread.h"
#include "platform/system/Shell.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

using namespace plat;

// Copies a u8 literal's bytes unchanged into a std::string, so the script and resource texts below
// reach the parsers as UTF-8.
std::string Utf8(const char8_t* text) {
    return reinterpret_cast<const char*>(text);
}

void InstallTemplate() {
    // Registers dialog 9200 with edit 100, button 101 and label 103; GreeterDialog is built from
    // this id, so SetUp installs it before each test.
    auto set = ParseResources(Utf8(u8R"(
dialog 9200
    caption "演示"
    size 200 80
    style popup caption centered
    control 100 edit   ""     10 10 100 12
    control 101 button "问候" 10 30 40 14
    control 103 label  ""     10 50 100 10
end
)"),
                              "headless.rc");
    // In a void helper ASSERT_TRUE returns only from InstallTemplate: a parse failure fails the
    // test, but SetUp still goes on.
    ASSERT_TRUE(set) << set.GetError().Message;
    InstallResources(std::move(*set));
}

// The program under test: a modeless dialog on a user-interface thread of its own.
class GreeterDialog : public Dialog {
public:
    GreeterDialog() : Dialog(9200, "CGreeterDlg") {}

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // A click on button 101 drives everything the scripts check: read edit 100, show a yes/no
        // box and wait for its answer, write that answer into label 103, then start the shell
        // command with the name appended unescaped.
        if (message == WM_COMMAND && LoWord(wParam) == 101) {
            const std::string name = GetDlgItemText(GetSafeHwnd(), 100);
            const int answer = MessageBox(GetSafeHwnd(), "你好，" + name, "问候", MB_YESNO);
            SetDlgItemText(GetSafeHwnd(), 103, answer == IDYES ? "是" : "否");
            ShellExecute("open", "iexplore", "http://example.test/?u=" + name, {}, ShowCommand::Normal);
            return 0;
        }
        return Dialog::WindowProc(message, wParam, lParam);
    }
    void OnCancel() override {
        // Destroying the window and posting quit end this thread's message loop, so the thread
        // finishes once the dialog is cancelled.
        DestroyWindow();
        PostQuitMessage(0);
    }
};

class GreeterThread : public Thread {
public:
    // QuitAndJoin runs in the destructor body, before the Window member is destroyed, so the
    // dialog is not torn down while its thread still runs.
    ~GreeterThread() override { QuitAndJoin(); }

protected:
    bool InitInstance() override {
        if (!Window.Create())
            return false;
        ShowWindow(Window.GetSafeHwnd(), SW_SHOW);
        return true;
    }
    int ExitInstance(int runResult) override {
        Window.DestroyWindow();
        return runResult;
    }

private:
    GreeterDialog Window;
};

class Headless : public ::testing::Test {
protected:
    void SetUp() override {
        InstallTemplate();
        // The name joins the process id and the test's name, so parallel test processes and
        // successive tests use separate script and log files.
        Dir = std::filesystem::temp_directory_path() /
              ("quillon-headless-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(Dir);
    }
    void TearDown() override { std::filesystem::remove_all(Dir); }

    // Runs `script` against the greeter; returns the script's exit code and the printed lines.
    std::pair<int, std::vector<std::string>> Run(const std::string& script, const Clock* clock = nullptr) {
        const auto path = Dir / "script.txt";
        std::ofstream(path, std::ios::binary) << script;
        const auto outPath = Dir / "events.log";
        std::FILE* out = std::fopen(outPath.c_str(), "w");
        int code = -1;
        // Manual reset: once Ended sets it, it stays set for both the IsSet polling below and the
        // final Wait.
        Event ended(Event::Reset::Manual);
        Thread* running = nullptr;
        headless::Options options;
        options.Script = path;
        options.Out = out;
        // The session calls these: Quit posts WM_QUIT to the program's thread, and Ended stores
        // the exit code before setting the event, so code is in place when Run returns it.
        options.Quit = [&] { running->PostThreadMessage(WM_QUIT); };
        options.Ended = [&](int c) {
            code = c;
            ended.Set();
        };
        {
            headless::Session session(options);
            EXPECT_TRUE(session.Start());
            GreeterThread program; // ends before the session: it never runs without its backend
            running = &program;
            EXPECT_TRUE(program.Start());
            if (clock) {
                // The script's waits follow the manual clock: let its time pass while it waits.
                auto manual = const_cast<ManualClock*>(static_cast<const ManualClock*>(clock));
                while (!ended.IsSet()) {
                    // Time moves only while some thread waits on the clock, 1000 ms per step, so a
                    // 30 s time-out takes at least thirty steps.
                    if (manual->WaitingThreads() > 0)
                        manual->Advance(1000);
                    std::this_thread::yield();
                }
            }
            EXPECT_TRUE(ended.Wait());
        }
        // Closing flushes the stream's buffer, so the read below sees every line the session
        // wrote.
        std::fclose(out);
        std::ifstream in(outPath);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return {code, lines};
    }

    std::filesystem::path Dir;
};

bool Has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST_F(Headless, ScriptTypesClicksAnswersAndWaits) {
    // A quoted wait pattern may hold escaped quotes and takes a time-out in seconds, here 5;
    // "answer 是" picks the Yes button, as the log line checked below shows.
    auto [code, lines] = Run(Utf8(u8R"(# greet someone
wait window shown CGreeterDlg
type CGreeterDlg 100 张 三
click CGreeterDlg 101
wait "messagebox shown \"问候\" \"你好，张 三\" Yes,No" 5
answer 是
wait control text CGreeterDlg 103 "是"
wait shell start "open" "iexplore"
close 演示
wait window closed CGreeterDlg
)"));
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(Has(lines, Utf8(u8R"(window shown CGreeterDlg "演示")")));
    EXPECT_TRUE(Has(lines, Utf8(u8R"(control text CGreeterDlg 100 "张 三")")));
    EXPECT_TRUE(Has(lines, Utf8(u8R"(messagebox answered "问候" Yes)")));
    EXPECT_TRUE(Has(lines, Utf8(u8R"(shell start "open" "iexplore" "http://example.test/?u=张 三")")));
    EXPECT_EQ(lines.back(), "script end");
    // Lines come in the order things happened.
    auto at = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) - lines.begin();
    };
    // The answer is logged first because the dialog sets label 103 only after MessageBox returns.
    EXPECT_LT(at(Utf8(u8R"(messagebox answered "问候" Yes)")),
              at(Utf8(u8R"(control text CGreeterDlg 103 "是")")));
}

TEST_F(Headless, AnAnswerGivenBeforeTheBoxOpensIsKeptForIt) {
    // The answer comes before the click: it is kept until the box opens, and lowercase no still
    // selects No.
    auto [code, lines] = Run(Utf8(u8R"(wait window shown CGreeterDlg
answer no
click CGreeterDlg 101
wait control text CGreeterDlg 103 "否"
)"));
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(Has(lines, Utf8(u8R"(messagebox answered "问候" No)")));
}

TEST_F(Headless, ErrorsEndTheRunWithTheLineAndReason) {
    struct Case {
        std::string Script;
        std::string Error;
    };
    const Case cases[] = {
        {"wait window shown CGreeterDlg\nclick CNope 1\n", "script error line 2: no window CNope"},
        {"wait window shown CGreeterDlg\nclick CGreeterDlg 999\n",
         "script error line 2: no control 999 in CGreeterDlg"},
        {"wait window shown CGreeterDlg\nclick CGreeterDlg 103\n",
         "script error line 2: CGreeterDlg 103 does not notify clicks"},
        {"wait window shown CGreeterDlg\nclick CGreeterDlg 101\nwait messagebox shown\nanswer Retry\n",
         "script error line 4: the message box has no button Retry"},
        {"wait window shown CGreeterDlg\nanswer Abort\nclick CGreeterDlg 101\nsleep 60000\n",
         "script error line 2: the message box has no button Abort"},
    };
    for (const Case& c : cases) {
        auto [code, lines] = Run(c.Script);
        EXPECT_EQ(code, 2) << c.Script;
        EXPECT_TRUE(Has(lines, c.Error)) << c.Script << "\n" << (lines.empty() ? "" : lines.back());
    }
}

TEST_F(Headless, AWaitTimesOutOnTheClock) {
    ManualClock clock;
    ScopedClock installed(clock);
    // Passing the clock makes Run advance it, so the 30 s wait fails after at least thirty 1000 ms
    // steps.
    auto [code, lines] = Run("wait \"never shown\" 30\n", &clock);
    EXPECT_EQ(code, 2);
    EXPECT_TRUE(Has(lines, "script error line 1: nothing matched \"never shown\" within 30 s"));
}

TEST(Script, ParsesEveryActionAndRejectsBadLines) {
    auto script = headless::ParseScript(Utf8(u8R"(
  # comment
type CLoginDlgV2 1000 带 空格 的文字
click "A title with blanks" 1003
check CLoginDlgV2 1019 1
menu CMainFrame 32772
tray 517
close CLoginDlgV2
minimize CMainFrame
answer
answer C:\tools\a.exe
wait window shown CLoginDlgV2
wait "tray (add|modify) 341" 2.5
sleep 250
quit
)"));
    ASSERT_TRUE(script) << script.GetError().Message;
    using Kind = headless::Action::Kind;
    const auto& a = *script;
    ASSERT_EQ(a.size(), 13u);
    EXPECT_EQ(a[0].What, Kind::Type);
    EXPECT_EQ(a[0].Line, 3);
    EXPECT_EQ(a[0].Id, 1000);
    EXPECT_EQ(a[0].Text, "带 空格 的文字"); // GBK, the rest of the line
    EXPECT_EQ(a[1].Window, "A title with blanks");
    EXPECT_EQ(a[2].Value, 1);
    EXPECT_EQ(a[3].Id, 32772);
    EXPECT_EQ(a[4].Id, 517);
    // An answer with nothing after it has empty Text; other text is kept byte for byte,
    // backslashes included.
    EXPECT_EQ(a[7].Text, "");
    EXPECT_EQ(a[8].Text, "C:\\tools\\a.exe");
    EXPECT_EQ(a[9].Text, "window shown CLoginDlgV2");
    // A wait without a time-out gets 10 s; time-outs are in seconds and may be fractional, 2.5
    // giving 2500, while sleep takes milliseconds.
    EXPECT_EQ(a[9].Millis, 10'000u);
    EXPECT_EQ(a[10].Text, "tray (add|modify) 341");
    EXPECT_EQ(a[10].Millis, 2500u);
    EXPECT_EQ(a[11].Millis, 250u);
    EXPECT_EQ(a[12].What, Kind::Quit);

    const std::pair<const char*, const char*> bad[] = {
        {"jump CMainFrame", "line 1: unknown action \"jump\""},
        {"click CMainFrame", "line 1: an argument is missing"},
        {"click CMainFrame x", "line 1: \"x\" is not a number"},
        {"check CMainFrame 1 2", "line 1: check takes 0 or 1"},
        {"\nwait \"a\" soon", "line 2: the time-out must be a number of seconds"},
        {"wait (", "line 1: bad pattern"},
        {"quit now", "line 1: unexpected text at the end"},
        {"type CX 1 \xF0\x9F\x98\x80", "line 1: the text cannot be written in the client's code page"},
    };
    for (auto [text, error] : bad) {
        auto parsed = headless::ParseScript(text);
        ASSERT_FALSE(parsed) << text;
        // rfind(error, 0) == 0 tests that the message starts with the expected text, leaving room
        // for more detail after it.
        EXPECT_EQ(parsed.GetError().Message.rfind(error, 0), 0u) << parsed.GetError().Message;
    }
}

} // namespace
