// The close prompt: asked until the user keeps a choice with "不再提醒", then the kept choice is the
// answer without a question.
#include "app/ClosePromptDlg.h"

#include "tests/settingsdlg/SettingsFixture.h"

namespace {

constexpr std::string_view Prompt = "CClosePromptDlg";

class ClosePrompt : public SettingsFixture {
protected:
    // Runs ChooseCloseAction while a Person answers the prompt through the headless backend; the
    // Person lives only until the call returns.
    std::optional<CloseAction> Choose(Person::Script script) {
        Person person(*Backend, std::move(script));
        return ChooseCloseAction(plat::HWND{}, Config);
    }
};

// With ExitFlag 2 stored but ExitNotify 0 the prompt still shows, opening on control 1057, and the
// choice made is returned without changing ExitFlag or writing ExitNotify.
TEST_F(ClosePrompt, AnAnswerWithoutDontAskAgainIsUsedOnce) {
    CreateFlagsKey();
    Config.ExitFlag = 2; // chosen before, not kept for good
    const auto action = Choose([](Person& p) {
        p.See("^window shown CClosePromptDlg ");
        p.See("^control check CClosePromptDlg 1057 1$"); // the stored choice comes first
        p.Click(Prompt, IDC_CLOSE_LOGIN_AGAIN);
        p.Click(Prompt, plat::IDOK);
    });
    EXPECT_EQ(action, CloseAction::LogInAgain);
    EXPECT_EQ(Config.ExitNotify, 0);
    EXPECT_EQ(Config.ExitFlag, 2);
    EXPECT_EQ(Flag("ExitNotify"), std::nullopt);
}

// Ticking the don't-ask box with Exit writes ExitNotify 1 and ExitFlag 2 to the Flags key and to
// Config; the next call then answers Exit with no prompt, so the event lines show the prompt
// exactly once.
TEST_F(ClosePrompt, DontAskAgainKeepsTheChoiceAndStopsTheQuestions) {
    CreateFlagsKey();
    plat::EventRecorder events;
    const auto action = Choose([](Person& p) {
        p.See("^window shown CClosePromptDlg \"Quillon个股智能跟踪系统\"$");
        p.See("^control check CClosePromptDlg 1055 1$"); // nothing stored yet: to the tray
        p.Click(Prompt, IDC_CLOSE_EXIT);
        p.Check(Prompt, IDC_CLOSE_DONT_ASK, true);
        p.Click(Prompt, plat::IDOK);
    });
    EXPECT_EQ(action, CloseAction::Exit);
    EXPECT_EQ(Flag("ExitNotify"), 1u);
    EXPECT_EQ(Flag("ExitFlag"), 2u);
    EXPECT_EQ(Config.ExitNotify, 1);
    EXPECT_EQ(Config.ExitFlag, 2);

    // From now on the kept choice answers at once.
    EXPECT_EQ(ChooseCloseAction(plat::HWND{}, Config), CloseAction::Exit);
    const auto lines = events.Lines();
    EXPECT_EQ(std::count_if(
                  lines.begin(), lines.end(),
                  [](const std::string& line) { return line.starts_with("window shown CClosePromptDlg"); }),
              1);
}

// Cancel returns no action even with the don't-ask box ticked, and closing the window does the
// same; neither stores anything.
TEST_F(ClosePrompt, CancellingOrClosingThePromptChoosesNothing) {
    CreateFlagsKey();
    EXPECT_EQ(Choose([](Person& p) {
                  p.See("^window shown CClosePromptDlg ");
                  p.Check(Prompt, IDC_CLOSE_DONT_ASK, true);
                  p.Click(Prompt, plat::IDCANCEL);
              }),
              std::nullopt);
    EXPECT_EQ(Choose([](Person& p) {
                  p.See("^window shown CClosePromptDlg ");
                  p.Close(Prompt);
              }),
              std::nullopt);
    EXPECT_EQ(Config.ExitNotify, 0);
    EXPECT_EQ(Flag("ExitNotify"), std::nullopt);
}

// Only 1 and 2 name a kept choice, LogInAgain and Exit; 0, 3 and -1 all give ToTray.
TEST(StoredCloseAction, AValueNoVersionWritesMeansToTheTray) {
    CSettings settings("/nonexistent/quillon");
    const struct {
        std::int32_t Flag;
        CloseAction Action;
    } cases[] = {{0, CloseAction::ToTray},
                 {1, CloseAction::LogInAgain},
                 {2, CloseAction::Exit},
                 {3, CloseAction::ToTray},
                 {-1, CloseAction::ToTray}};
    for (const auto& c : cases) {
        settings.ExitFlag = c.Flag;
        EXPECT_EQ(StoredCloseAction(settings), c.Action) << c.Flag;
    }
}

} // namespace
