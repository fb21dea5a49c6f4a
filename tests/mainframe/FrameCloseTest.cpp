// Closing and minimising the main window: the close prompt or the stored close choice and its three
// actions, the guest sign-off and the exit's wait for its reply (timer 108 on the manual clock), the
// close after an announced update, and the close the login dialog asks for while the window is
// hidden.
#include "tests/mainframe/FrameFixture.h"

#include "platform/Clock.h"
#include "platform/MessageLoop.h"
#include "platform/system/SingleInstance.h"
#include "quote/Packets.h"
#include "tests/outsoft/Person.h"
#include "update/AutoUpdate.h"

namespace {

enum class Outcome {
    Stays,      // still shown
    InTray,     // hidden, the program runs on
    LoginAgain, // hidden, the login dialog shown for a switch of user
    Ended,      // the window is gone and the main thread's loop asked to end
};

struct CloseCase {
    const char* Case;
    bool Stored; // the choice is kept (ExitNotify 1): no prompt
    int Answer;  // the prompt's radio button, or the stored choice's; IDCANCEL cancels the prompt
    Outcome Then;
};

class CloseChoice : public FrameTest, public testing::WithParamInterface<CloseCase> {};

TEST_P(CloseChoice, TheCloseBoxDoesWhatTheUserChose) {
    const CloseCase& c = GetParam();
    WriteThreeIcons();
    LogIn();
    OpenFrame();
    bool quit = false;
    if (c.Stored) {
        StoreCloseChoice(static_cast<CloseAction>(c.Answer - IDC_CLOSE_TO_TRAY));
        CloseBox();
        quit = Pump();
    } else {
        Person person(*Backend, [&](Person& p) {
            p.See("^window shown CClosePromptDlg ");
            if (c.Answer == plat::IDCANCEL) {
                p.Click("CClosePromptDlg", plat::IDCANCEL);
                return;
            }
            p.Click("CClosePromptDlg", c.Answer);
            p.Click("CClosePromptDlg", plat::IDOK);
        });
        CloseBox();
        quit = Pump();
    }
    EXPECT_EQ(Count("^window shown CClosePromptDlg "), c.Stored ? 0u : 1u);

    const plat::HWND frame = FrameWindow();
    EXPECT_EQ(plat::IsWindow(frame), c.Then != Outcome::Ended);
    EXPECT_EQ(quit, c.Then == Outcome::Ended);
    EXPECT_EQ(FrameShown(), c.Then == Outcome::Stays);
    EXPECT_EQ(LoginShown(), c.Then == Outcome::LoginAgain);
    EXPECT_EQ(Login->SwitchUserPending, c.Then == Outcome::LoginAgain ? 1 : 0);
    if (c.Then == Outcome::Ended) {
        EXPECT_EQ(Config->MainWindow.load(), nullptr);
    }
    // Not a guest: nothing waits for a sign-off.
    EXPECT_EQ(Socket->ExitPending.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Frame, CloseChoice,
    testing::Values(CloseCase{"prompt: to the tray", false, IDC_CLOSE_TO_TRAY, Outcome::InTray},
                    CloseCase{"prompt: log in again", false, IDC_CLOSE_LOGIN_AGAIN, Outcome::LoginAgain},
                    CloseCase{"prompt: exit", false, IDC_CLOSE_EXIT, Outcome::Ended},
                    CloseCase{"prompt: cancelled", false, plat::IDCANCEL, Outcome::Stays},
                    CloseCase{"kept: to the tray", true, IDC_CLOSE_TO_TRAY, Outcome::InTray},
                    CloseCase{"kept: log in again", true, IDC_CLOSE_LOGIN_AGAIN, Outcome::LoginAgain},
                    CloseCase{"kept: exit", true, IDC_CLOSE_EXIT, Outcome::Ended}),
    [](const testing::TestParamInfo<CloseCase>& p) { return "Case" + std::to_string(p.index); });

struct UpdateCase {
    bool Announced; // the program update engine has set its ready flag
    bool Minimise;  // the minimise box, else the close box
    bool Ends;
};

class AnnouncedUpdate : public FrameTest, public testing::WithParamInterface<UpdateCase> {};

TEST_P(AnnouncedUpdate, OnlyClosingAfterItEndsTheProgram) {
    const UpdateCase& c = GetParam();
    WriteThreeIcons();
    LogIn();
    OpenFrame();
    CAutoUpdate engine(FrameWindow());
    engine.ReadyFlag = c.Announced;
    Frame->SetProgramUpdate(&engine);
    StoreCloseChoice(CloseAction::LogInAgain); // what closing would otherwise do

    if (c.Minimise)
        MinimizeBox();
    else
        CloseBox();
    const bool quit = Pump();
    const plat::HWND frame = FrameWindow();
    EXPECT_EQ(quit, c.Ends);
    EXPECT_EQ(plat::IsWindow(frame), !c.Ends);
    if (!c.Ends) {
        EXPECT_FALSE(FrameShown());
        EXPECT_EQ(plat::GetProp(frame, plat::InstanceMarker), 1);
        // Minimising only hides; closing did what the choice says.
        EXPECT_EQ(LoginShown(), !c.Minimise);
    }
    Frame->SetProgramUpdate(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Frame, AnnouncedUpdate,
                         testing::Values(UpdateCase{false, false, false}, UpdateCase{true, false, true},
                                         UpdateCase{false, true, false}, UpdateCase{true, true, false}),
                         [](const testing::TestParamInfo<UpdateCase>& p) {
                             return std::string(p.param.Announced ? "Announced" : "NotAnnounced") +
                                    (p.param.Minimise ? "Minimise" : "Close");
                         });

TEST_F(FrameTest, ACloseAskedForWhileTheWindowIsHiddenHidesTheLoginDialog) {
    WriteThreeIcons();
    LogIn();
    OpenFrame();
    MinimizeBox();
    Pump();
    plat::ShowWindow(Login->GetSafeHwnd(), plat::SW_SHOW);
    // The login dialog's close box while no login is accepted and the frame is hidden.
    plat::PostMessage(FrameWindow(), plat::WM_CLOSE);
    EXPECT_FALSE(Pump());
    EXPECT_FALSE(LoginShown());
    EXPECT_TRUE(plat::IsWindow(FrameWindow()));
    EXPECT_EQ(Count("^window shown CClosePromptDlg "), 0u);
}

// A guest logged in over a real connection; time on the manual clock.
class GuestClose : public FrameTest {
protected:
    void SetUp() override {
        WriteThreeIcons();
        LogInAsGuest();
        OpenFrame();
    }

    // The packet the server gets next must be the guest sign-off of this machine's guest.
    void ExpectSignOff() {
        auto packet = Server.ReadPacket();
        ASSERT_TRUE(packet);
        EXPECT_EQ(quote::ParseGuestSignOff(*packet), std::string(GuestUserName));
    }

    plat::ManualClock Clock;
    plat::ScopedClock InstalledClock{Clock};
};

TEST_F(GuestClose, AnExitSignsTheGuestOffAndWaitsThirtySecondsAtMostForTheReply) {
    StoreCloseChoice(CloseAction::Exit);
    CloseBox();
    EXPECT_FALSE(Pump());
    ExpectSignOff();
    const plat::HWND frame = FrameWindow();
    EXPECT_EQ(Socket->ExitPending.load(), 1);
    EXPECT_EQ(plat::GetProp(frame, plat::InstanceMarker), 0); // no later start is sent to it
    EXPECT_FALSE(FrameShown());                               // the user, who chose to leave, waits unseen
    EXPECT_TRUE(plat::IsWindow(frame));

    Clock.Advance(SignOffWaitMs - 1);
    EXPECT_FALSE(Pump());
    EXPECT_TRUE(plat::IsWindow(frame));
    Clock.Advance(1);
    EXPECT_TRUE(Pump());
    EXPECT_FALSE(plat::IsWindow(frame));
}

TEST_F(GuestClose, TheSignOffsReplyEndsTheWait) {
    StoreCloseChoice(CloseAction::Exit);
    CloseBox();
    EXPECT_FALSE(Pump());
    ExpectSignOff();
    const plat::HWND frame = FrameWindow();
    Clock.Advance(SignOffWaitMs / 2);
    EXPECT_FALSE(Pump());

    // A reply without a registered name still completes the exit.
    ASSERT_TRUE(Server.SendPacket(quote::BuildGuestSignOffReply({0, ""})));
    EXPECT_TRUE(PumpUntil([&] { return !plat::IsWindow(frame); }));
    EXPECT_TRUE(Pump());
}

TEST_F(GuestClose, LoggingInAgainSignsTheGuestOffWithoutWaiting) {
    StoreCloseChoice(CloseAction::LogInAgain);
    CloseBox();
    EXPECT_FALSE(Pump());
    ExpectSignOff();
    EXPECT_EQ(Socket->ExitPending.load(), 0);
    EXPECT_TRUE(LoginShown());
    EXPECT_FALSE(FrameShown());
    EXPECT_EQ(Login->GuestMode.load(), 0); // the next login is an ordinary one unless chosen again
    Clock.Advance(SignOffWaitMs);
    EXPECT_FALSE(Pump());
    EXPECT_TRUE(plat::IsWindow(FrameWindow()));
}

} // namespace
