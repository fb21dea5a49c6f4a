// The desktop backend on a real X server (Xvfb): windows appear at their template's size, a person's
// pointer and keys (xdotool) reach the program as the platform's input, and what the program sets
// (texts, pictures, colours, balloons, boxes, menus, rows, panes) can be seen on the screen.
#include "TestDisplay.h"

#include "platform/Balloon.h"
#include "platform/Controls.h"
#include "platform/Dialog.h"
#include "platform/EventLog.h"
#include "platform/FileDialog.h"
#include "platform/ListView.h"
#include "platform/Menu.h"
#include "platform/MessageBox.h"
#include "platform/MessageLoop.h"
#include "platform/Screen.h"
#include "platform/StatusBar.h"
#include "platform/Thread.h"
#include "platform/TrayIcon.h"
#include "platform/WindowModel.h"
#include "platform/gtk/GtkBackend.h"
#include "resources/Embedded.h"
#include "resources/Resources.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <future>
#include <regex>
#include <thread>

namespace {

using namespace plat;
using namespace gtktest;

std::string_view Utf8(const char8_t* text) {
    return reinterpret_cast<const char*>(text);
}

MenuItem Item(const char* gbkText, UINT command, bool isDefault = false) {
    return MenuItem{gbkText, command, isDefault, {}};
}
MenuItem Popup(const char* gbkText, std::vector<MenuItem> items) {
    return MenuItem{gbkText, 0, false, std::move(items)};
}

// The X server, the desktop backend and the program's resources, once per test process.
class DesktopEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        StartDisplay();
        auto backend = gtk::DesktopBackend::Start({gtk::ProgramImages(), {}});
        ASSERT_TRUE(backend) << backend.GetError().Message;
        Backend = *backend;
        InstallBackend(Backend);
        const Status loaded = resources::LoadProgramResources();
        ASSERT_TRUE(loaded) << loaded.GetError().Message;
        auto set = ParseResources(Utf8(u8R"(
dialog 9200
    caption "常用软件设置"
    size 316 180
    style popup caption sysmenu centered
    font 9 "宋体"
    control 4    button   "增加"     14  7   50  14
    control 1045 list     ""         14  24  288 131
    control 3    button   "保存设置" 252 159 50  14 default
end

dialog 9210
    caption "图标按钮"
    size 160 80
    style popup caption
    font 12 "Tahoma"
    control 201 button  ""       10 10 16 14
    control 202 picture ""       40 10 20 20
    control 203 label   "说明"   70 10 60 12
end
)"),
                                  "gtk-test.rc");
        ASSERT_TRUE(set) << set.GetError().Message;
        InstallResources(std::move(*set));
    }
    void TearDown() override { InstallBackend(nullptr); }

    static inline std::shared_ptr<gtk::DesktopBackend> Backend;
};

[[maybe_unused]] testing::Environment* const Environment =
    testing::AddGlobalTestEnvironment(new DesktopEnvironment);

// A dialog that tells the event log what reaches it.
class ProbeDialog : public Dialog {
public:
    // `background`: a bitmap resource to show behind the controls (0: none).
    ProbeDialog(int templateId, const char* className, int background)
        : Dialog(templateId, className), Background(background) {}

protected:
    bool OnInitDialog() override {
        if (Background)
            SetBackgroundPicture(GetSafeHwnd(), "/nonexistent/LoginBGV3.bmp", Background);
        return true;
    }
    void OnOK() override { LogEvent("probe ok"); }
    void OnCancel() override { LogEvent("probe cancel"); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_COMMAND && LoWord(wParam) != IDOK && LoWord(wParam) != IDCANCEL)
            LogEvent("probe command " + std::to_string(LoWord(wParam)) + " " +
                     std::to_string(HiWord(wParam)));
        if (message == WM_NOTIFY) {
            const auto* header = reinterpret_cast<const NotifyHeader*>(lParam);
            if (header->Code == LVN_ENDEDIT) {
                const auto* edit = reinterpret_cast<const ListEditNotify*>(header);
                LogEvent("probe edit " + std::to_string(edit->Row) + " " + std::to_string(edit->Column) +
                         " " + QuoteText(edit->Text));
            }
        }
        return Dialog::WindowProc(message, wParam, lParam);
    }

private:
    int Background;
};

// A thread of the program that owns one window and runs its message loop.
class WindowThread {
public:
    explicit WindowThread(std::function<std::unique_ptr<Window>()> make)
        : Thread([this, make = std::move(make)] {
              std::unique_ptr<Window> window = make();
              Ready.set_value(window ? window->GetSafeHwnd() : HWND{});
              const int code = RunMessageLoop();
              window.reset();
              return code;
          }) {
        Thread.Start();
        Hwnd = Ready.get_future().get();
    }
    ~WindowThread() { Thread.QuitAndJoin(); }

    // Runs work on the window's thread and waits for it.
    void Do(const std::function<void()>& work) { ASSERT_TRUE(detail::OnOwner(Hwnd, work)); }
    // Queues work on the window's thread (for work that waits for a person, such as a message box).
    void Later(std::function<void()> work) { ASSERT_TRUE(detail::PostToOwner(Hwnd, std::move(work))); }

    HWND Hwnd;

private:
    std::promise<HWND> Ready;
    FunctionThread Thread;
};

std::unique_ptr<Window> OpenDialog(int templateId, const char* className, int background = 0) {
    auto dialog = std::make_unique<ProbeDialog>(templateId, className, background);
    if (!dialog->Create())
        return nullptr;
    ShowWindow(dialog->GetSafeHwnd(), SW_SHOW);
    return dialog;
}

class GtkDesktop : public ::testing::Test {
protected:
    gtk::DesktopBackend& Backend() { return *DesktopEnvironment::Backend; }

    // Where a window or control is on the screen, once the display shows it.
    Rect OnScreen(HWND hwnd) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            Backend().Flush();
            if (auto rect = Backend().ScreenRect(hwnd))
                return *rect;
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "window " << hwnd.Value << " does not appear";
                return {};
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    // A screenshot once it shows what `ready` looks for (drawing follows mapping by a frame or two).
    std::unique_ptr<Screenshot> ShotWhen(const std::string& name,
                                         const std::function<bool(const Screenshot&)>& ready) {
        std::unique_ptr<Screenshot> shot;
        for (int attempt = 0; attempt < 50; ++attempt) {
            Backend().Flush();
            shot = std::make_unique<Screenshot>(name);
            if (shot->Taken() && ready(*shot))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return shot;
    }
    // A screenshot once the area is not blank.
    std::unique_ptr<Screenshot> ShotOf(const std::string& name, const Rect& area) {
        return ShotWhen(name, [&](const Screenshot& shot) { return shot.Colours(area) > 1; });
    }

    std::string Wait(const std::string& pattern, std::uint32_t ms = 10000) {
        auto line = Log.WaitFor(std::regex(pattern), ms);
        if (!line) {
            std::string all;
            for (const std::string& seen : Log.Lines())
                all += "\n  " + seen;
            ADD_FAILURE() << "no event line matches " << pattern << "; the lines:" << all;
        }
        return line.value_or("");
    }

    EventRecorder Log;
};

TEST_F(GtkDesktop, LoginDialogAppearsAtItsTemplateSizeWithItsPictures) {
    WindowThread thread([] { return OpenDialog(353, "CLoginDlgV2", 355); });
    ASSERT_TRUE(thread.Hwnd);
    const auto layout = FindDialogTemplate(353);
    ASSERT_TRUE(layout);
    const Rect expected = DialogUnitsToPixels(*layout, Rect{0, 0, layout->Width, layout->Height});
    const Rect shown = OnScreen(thread.Hwnd);
    EXPECT_EQ(shown.Width(), expected.Width());
    EXPECT_EQ(shown.Height(), expected.Height());
    // Centred in the work area.
    const Rect work = GetWorkArea();
    EXPECT_NEAR(shown.Left, work.Left + (work.Width() - shown.Width()) / 2, 2);
    EXPECT_NEAR(shown.Top, work.Top + (work.Height() - shown.Height()) / 2, 2);

    const Rect button = OnScreen(GetDlgItem(thread.Hwnd, 1003));
    const auto shot = ShotOf("login-dialog", shown);
    ASSERT_TRUE(shot->Taken());
    EXPECT_GT(shot->Colours(shown), 50u) << "the login dialog is blank: " << shot->File();
    // The background picture's banner is blue; the login button shows its picture (a blue button
    // with white words) at its template place.
    EXPECT_TRUE(shot->Contains(Rect{shown.Left + 5, shown.Top + 5, shown.Left + 40, shown.Top + 40},
                               Rgb(36, 112, 196), 40));
    EXPECT_TRUE(shot->Contains(button, Rgb(255, 255, 255), 10));
    EXPECT_TRUE(shot->Contains(button, Rgb(16, 62, 120), 30));
    // The labels have no background of their own: the form's colour shows between their letters.
    const Rect label{shown.Left + expected.Width() * 122 / 421, shown.Top + expected.Height() * 82 / 217,
                     shown.Left + expected.Width() * 158 / 421, shown.Top + expected.Height() * 92 / 217};
    EXPECT_TRUE(shot->Contains(label, Rgb(242, 242, 242), 2));
    EXPECT_TRUE(shot->Contains(label, Rgb(0, 0, 0), 80));

    // Disabled, the login button shows the picture the program gives it.
    thread.Do([&] {
        EnableWindow(GetDlgItem(thread.Hwnd, 1003), false);
        SetPicture(GetDlgItem(thread.Hwnd, 1003), 358);
    });
    const auto grey = ShotWhen("login-dialog-disabled", [&](const Screenshot& s) {
        return !s.Contains(button, Rgb(16, 62, 120), 30);
    });
    EXPECT_FALSE(grey->Contains(button, Rgb(16, 62, 120), 30)) << grey->File();
}

TEST_F(GtkDesktop, PersonTypesChecksAndPressesKeysInTheLoginDialog) {
    WindowThread thread([] { return OpenDialog(353, "CLoginDlgV2", 355); });
    const HWND dialog = thread.Hwnd;
    Click(Centre(OnScreen(GetDlgItem(dialog, 1000))));
    Type("alice");
    Wait(R"(control text CLoginDlgV2 1000 "alice")");
    Key("Tab");
    Type("s3cret");
    Wait(R"(control text CLoginDlgV2 1001 "\*\*\*\*\*\*")");
    EXPECT_EQ(GetDlgItemText(dialog, 1001), "s3cret");

    // A check box follows a click; Enter presses the hidden default button, Escape cancels.
    Click(Centre(OnScreen(GetDlgItem(dialog, 1019))));
    Wait("control check CLoginDlgV2 1019 1");
    EXPECT_EQ(IsDlgButtonChecked(dialog, 1019), BST_CHECKED);
    Click(Centre(OnScreen(GetDlgItem(dialog, 1000))));
    Key("Return");
    Wait("probe command 1059 0");
    Key("Escape");
    Wait("probe cancel");

    // The picture button and the links report clicks; a disabled one does not (the link clicked
    // after it is the first command to arrive).
    Click(Centre(OnScreen(GetDlgItem(dialog, 1003))));
    Wait("probe command 1003 0");
    thread.Do([&] { EnableWindow(GetDlgItem(dialog, 1003), false); });
    Backend().Flush();
    Click(Centre(OnScreen(GetDlgItem(dialog, 1003))));
    Click(Centre(OnScreen(GetDlgItem(dialog, 1021))));
    EXPECT_EQ(Wait("probe command 10[0-9][0-9] 0"), "probe command 1021 0");
}

TEST_F(GtkDesktop, BalloonPointsAtItsControlAndTheBodyDragsTheWindow) {
    WindowThread thread([] { return OpenDialog(353, "CLoginDlgV2", 355); });
    const HWND dialog = thread.Hwnd;
    const Rect edit = OnScreen(GetDlgItem(dialog, 1000));
    thread.Do(
        [&] { ShowBalloon(GetDlgItem(dialog, 1000), "", "请您输入用户名后再登录!", BalloonIcon::None); });
    // The balloon's yellow just below the control's left edge, half-way down.
    const Rect below{edit.Left, edit.Top + edit.Height() / 2 + 16, edit.Left + 60,
                     edit.Top + edit.Height() / 2 + 40};
    const Colour yellow = Rgb(255, 255, 225);
    auto shot = ShotWhen("login-balloon", [&](const Screenshot& s) { return s.Contains(below, yellow, 4); });
    EXPECT_TRUE(shot->Contains(below, yellow, 4)) << shot->File();
    thread.Do([&] { HideBalloon(dialog); });

    // A press on the body, over no control, moves the window with the pointer.
    const Rect before = OnScreen(dialog);
    const Point body{before.Left + 40, before.Bottom - 60};
    Drag(body, Point{body.X + 60, body.Y + 40});
    Wait("window moved CLoginDlgV2");
    const Rect after = GetWindowRect(dialog);
    EXPECT_EQ(after.Left - before.Left, 60);
    EXPECT_EQ(after.Top - before.Top, 40);
}

TEST_F(GtkDesktop, MessageBoxIsModalToItsOwner) {
    WindowThread thread([] { return OpenDialog(353, "CLoginDlgV2", 355); });
    const HWND dialog = thread.Hwnd;
    const Rect edit = OnScreen(GetDlgItem(dialog, 1000));
    thread.Later([&] {
        const int answer = MessageBox(dialog, "选取服务器失败", "Quillon个股智能跟踪系统", MB_OKCANCEL);
        LogEvent("probe answer " + std::to_string(answer));
    });
    Wait("window enabled CLoginDlgV2 0");
    Wait("messagebox shown");
    auto shot = ShotOf("message-box", Rect{0, 0, 1280, 800});
    // The owner takes no input meanwhile: typing into its edit changes nothing.
    Click(Centre(edit));
    Type("x");
    Key("Escape"); // to the box, which the click did not move the keyboard from
    Wait("messagebox answered .* Cancel");
    Wait("window enabled CLoginDlgV2 1");
    EXPECT_EQ(Wait("probe answer"), "probe answer 2");
    EXPECT_EQ(GetDlgItemText(dialog, 1000), "");
    (void)shot;
}

TEST_F(GtkDesktop, ListEditsNamesInPlaceAndShowsItsEmptyText) {
    WindowThread thread([] { return OpenDialog(9200, "CDlgOutSoft"); });
    const HWND dialog = thread.Hwnd;
    const HWND list = GetDlgItem(dialog, 1045);
    thread.Do([&] {
        ListViewSetColumns(list, {{"", 0, false}, {"名称", 100, true}, {"路径", 300, false}});
        ListViewSetEmptyText(list, "您还没有绑定软件，要绑定请点击增加按钮！");
        ListViewSetItemCount(list, 0);
    });
    const Rect area = OnScreen(list);
    auto empty = ShotOf("list-empty", area);
    EXPECT_TRUE(
        empty->Contains(Rect{area.Left, area.Top + 30, area.Right, area.Top + 70}, Rgb(0, 0, 0), 100));

    thread.Do([&] {
        ListViewSetSource(list, [](int row, int column) -> std::string {
            if (column == 1)
                return row == 0 ? "交易" : "行情";
            return column == 2 ? "/opt/trade/trade.exe" : "";
        });
        ListViewSetItemCount(list, 2);
    });
    Wait("list row CDlgOutSoft 1045 1");
    // A double click on the first row's name starts the edit; Enter ends it.
    const Point name{area.Left + 40, area.Top + 40};
    Click(name);
    Wait("list focus CDlgOutSoft 1045 0");
    Click(name, 2);
    Key("ctrl+a");
    Type("Trade");
    Key("Return");
    EXPECT_EQ(Wait("probe edit"), R"(probe edit 0 1 "Trade")");
    ShotOf("list-rows", area);
}

// Every dialog of the program's resources opens at its template's size and shows something.
TEST_F(GtkDesktop, EveryProgramDialogOpensAtItsTemplateSize) {
    std::vector<int> ids;
    for (const resources::EmbeddedFile& file : resources::EmbeddedFiles()) {
        auto set =
            ParseResources(std::string_view(reinterpret_cast<const char*>(file.Bytes), file.Size), file.Name);
        ASSERT_TRUE(set) << set.GetError().Message;
        for (const DialogTemplate& dialog : set->Dialogs)
            ids.push_back(dialog.Id);
    }
    ASSERT_FALSE(ids.empty());
    for (int id : ids) {
        SCOPED_TRACE("dialog " + std::to_string(id));
        const auto layout = FindDialogTemplate(id);
        ASSERT_TRUE(layout);
        if (layout->Style & WS_CHILD)
            continue; // a panel inside another window
        WindowThread thread([id] { return OpenDialog(id, "CProbeDlg"); });
        ASSERT_TRUE(thread.Hwnd);
        const Rect expected = DialogUnitsToPixels(*layout, Rect{0, 0, layout->Width, layout->Height});
        const Rect shown = OnScreen(thread.Hwnd);
        EXPECT_EQ(shown.Width(), expected.Width());
        EXPECT_EQ(shown.Height(), expected.Height());
        const auto shot = ShotWhen("dialog-" + std::to_string(id),
                                   [&](const Screenshot& s) { return s.Colours(shown) > 20; });
        EXPECT_GT(shot->Colours(shown), 20u) << "blank: " << shot->File();
    }
}

TEST_F(GtkDesktop, OpenFileDialogAnswersWithTheChosenFile) {
    const std::filesystem::path folder = ArtefactsFolder() / "chooser";
    std::filesystem::create_directories(folder);
    const std::filesystem::path program = folder / "Trade.exe";
    { std::ofstream(program) << "MZ"; }
    WindowThread thread([] { return OpenDialog(9200, "CDlgOutSoft"); });
    thread.Later([&] {
        auto chosen = GetOpenFileName(
            thread.Hwnd,
            OpenFileRequest{"*.exe", "可执行程序或快捷方式(*.exe, *.lnk)|*.exe;*.lnk||", true, true});
        LogEvent(chosen ? "probe chose " + chosen->Path.string() : "probe chose nothing");
    });
    Wait("filedialog shown");
    std::optional<Rect> chooser;
    for (int attempt = 0; attempt < 100 && !chooser; ++attempt) {
        if (!(chooser = FindWindow(std::string(Utf8(u8"^打开$")))))
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(chooser) << "the open-file dialog does not appear";
    // A typed path opens the location entry; Enter opens the file.
    ASSERT_TRUE(FocusWindow(std::string(Utf8(u8"^打开$"))));
    Type(program.string());
    ShotWhen("open-file-dialog", [&](const Screenshot& shot) { return shot.Colours(*chooser) > 20; });
    Key("Return");
    EXPECT_EQ(Wait("probe chose"), "probe chose " + program.string());
}

// Writes a picture of one colour in a format GdkPixbuf writes ("png", "ico", "bmp").
std::filesystem::path WritePicture(const std::string& name, const char* format, Colour colour, int size) {
    const std::filesystem::path file = ArtefactsFolder() / name;
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, size, size);
    gdk_pixbuf_fill(pixbuf, static_cast<guint32>(colour.R) << 24 | static_cast<guint32>(colour.G) << 16 |
                                static_cast<guint32>(colour.B) << 8 | 0xFF);
    EXPECT_TRUE(gdk_pixbuf_save(pixbuf, file.c_str(), format, nullptr, nullptr)) << file;
    g_object_unref(pixbuf);
    return file;
}

TEST_F(GtkDesktop, TemplateFontsPictureFilesAndToolTips) {
    WindowThread thread([] { return OpenDialog(9210, "CIconDlg"); });
    const HWND dialog = thread.Hwnd;
    // Each window's texts in its own template's font: 12 points here, 9 in the settings dialog.
    WindowThread nine([] { return OpenDialog(9200, "CDlgOutSoft"); });
    OnScreen(nine.Hwnd);
    const auto big = Backend().Inspect(GetDlgItem(dialog, 203));
    const auto small = Backend().Inspect(GetDlgItem(nine.Hwnd, 4));
    ASSERT_TRUE(big && small);
    EXPECT_EQ(big->FontFamily, "Sans");
    EXPECT_EQ(big->FontPixels, 16);
    EXPECT_EQ(small->FontPixels, 12);

    // A push button shows an icon file in place of a text, a picture control a PNG file.
    const Colour magenta = Rgb(255, 0, 255);
    const Colour teal = Rgb(0, 160, 160);
    const auto icon = WritePicture("button-picture.ico", "ico", magenta, 32);
    const auto png = WritePicture("static-picture.png", "png", teal, 20);
    thread.Do([&] {
        EXPECT_TRUE(SetPictureFile(GetDlgItem(dialog, 201), icon, 16));
        EXPECT_TRUE(SetPictureFile(GetDlgItem(dialog, 202), png));
        EXPECT_TRUE(SetToolTip(GetDlgItem(dialog, 201), "刷新行情"));
    });
    const Rect button = OnScreen(GetDlgItem(dialog, 201));
    const Rect picture = OnScreen(GetDlgItem(dialog, 202));
    auto shot = ShotWhen("picture-files", [&](const Screenshot& s) {
        return s.Contains(button, magenta, 30) && s.Contains(picture, teal, 30);
    });
    EXPECT_TRUE(shot->Contains(button, magenta, 30)) << shot->File();
    EXPECT_TRUE(shot->Contains(picture, teal, 30)) << shot->File();
    // The icon is shown at the size asked for, in the middle of the button, which keeps its size.
    EXPECT_EQ(button.Width(), GetWindowRect(GetDlgItem(dialog, 201)).Width());
    const Point middle = Centre(button);
    EXPECT_FALSE(shot->Contains(Rect{button.Left, button.Top, button.Right, middle.Y - 9}, magenta, 30));
    EXPECT_TRUE(shot->Contains(Rect{middle.X - 7, middle.Y - 7, middle.X - 6, middle.Y - 6}, magenta, 30));

    // The tip is the widget's, and it shows while the pointer rests on the button.
    const auto facts = Backend().Inspect(GetDlgItem(dialog, 201));
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->ToolTip, Utf8(u8"刷新行情"));
    const Rect shownDialog = OnScreen(dialog);
    const Rect below{button.Left, button.Bottom + 2, shownDialog.Right, shownDialog.Bottom};
    const std::size_t plain = shot->Colours(below);
    MoveTo(Centre(button));
    auto tip = ShotWhen("tool-tip", [&](const Screenshot& s) { return s.Colours(below) > plain + 2; });
    EXPECT_GT(tip->Colours(below), plain + 2) << "no tool-tip under the button: " << tip->File();
    MoveTo(Point{0, 0});
}

// A main window: a menu bar over its client area, a status bar with coloured panes at the bottom.
class FrameWindow : public Window {
public:
    FrameWindow() : Window("CMainFrame") {}

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_COMMAND)
            LogEvent("frame command " + std::to_string(LoWord(wParam)));
        if (message == WM_SIZE && Bar) {
            const int width = LoWord(static_cast<WPARAM>(lParam));
            const int height = HiWord(static_cast<WPARAM>(lParam));
            MoveWindow(Bar, Rect{0, height - 28, width, height});
        }
        if (message == WM_CREATE) {
            Bar = CreateControl(GetSafeHwnd(), ControlKind::StatusBar, 59393, "", Rect{0, 572, 800, 600});
            StatusBarSetPanes(Bar,
                              {{149, 300, "上证: 3100.00    100.00    3.33%    1234.57亿", Rgb(255, 0, 0)},
                               {150, 300, "深证: 9800.00    -12.35    -0.13%    5678.90万", Rgb(48, 128, 20)},
                               {361, 200, "客服热线：400-000-0000", Rgb(5, 84, 144)},
                               {151, -1, "", Colour{}}});
        }
        return Window::WindowProc(message, wParam, lParam);
    }

    HWND Bar;
};

TEST_F(GtkDesktop, MainWindowShowsMenuBarAndColouredStatusPanes) {
    WindowThread thread([] {
        auto frame = std::make_unique<FrameWindow>();
        frame->CreateEx(
            {"Quillon个股智能跟踪系统-[测试版]", WS_OVERLAPPEDWINDOW, Rect{100, 80, 900, 680}, {}, 0});
        Menu bar{130,
                 {Popup("系统(&S)", {Item("切换用户(&Q)", 32772), Item("设置(&S)", 32809)}),
                  Popup("帮助(&H)", {Item("版本(&B)", 57664)})}};
        SetMenu(frame->GetSafeHwnd(), bar);
        ShowWindow(frame->GetSafeHwnd(), SW_SHOW);
        return std::unique_ptr<Window>(std::move(frame));
    });
    const Rect client = OnScreen(thread.Hwnd);
    EXPECT_EQ(client.Width(), 800);
    EXPECT_EQ(client.Height(), 600);
    const Rect panes = OnScreen(GetDlgItem(thread.Hwnd, 59393));
    auto shot = ShotOf("main-window", panes);
    EXPECT_TRUE(
        shot->Contains(Rect{panes.Left, panes.Top, panes.Left + 300, panes.Bottom}, Rgb(255, 0, 0), 60))
        << shot->File();
    EXPECT_TRUE(shot->Contains(Rect{panes.Left + 300, panes.Top, panes.Left + 600, panes.Bottom},
                               Rgb(48, 128, 20), 50));

    // The menu bar sits over the client area; its items send their commands.
    Click(Point{client.Left + 30, client.Top - 12});
    Key("Down");
    Key("Down");
    Key("Return");
    EXPECT_EQ(Wait("frame command"), "frame command 32809");

    // A pop-up menu at a point: the choice reaches its owner.
    thread.Do([&] {
        TrackPopupMenu(
            Menu{341, {Item("打开Quillon", 32807, true), Item("切换用户", 32814), Item("退出", 32806)}},
            thread.Hwnd, Point{client.Left + 200, client.Top + 200});
    });
    Wait("menu shown CMainFrame");
    Backend().Flush();
    ShotOf("popup-menu", Rect{client.Left + 200, client.Top + 200, client.Left + 260, client.Top + 260});
    Key("Down");
    Key("Down");
    Key("Return");
    EXPECT_EQ(Wait("frame command"), "frame command 32814");
}

// A hidden window that owns a notification-area icon and tells what its icon's callback brings.
class TrayOwner : public Window {
public:
    static constexpr UINT Callback = WM_USER + 200;
    TrayOwner() : Window("CTrayOwner") {}

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == Callback) {
            LogEvent("tray message " + std::to_string(wParam) + " " + std::to_string(lParam));
            if (lParam == WM_RBUTTONUP) // the icon's menu at the pointer, as the program shows it
                TrackPopupMenu(
                    Menu{341,
                         {Item("打开Quillon", 32807, true), Item("切换用户", 32814), Item("退出", 32806)}},
                    GetSafeHwnd(), GetCursorPos());
        }
        if (message == WM_COMMAND)
            LogEvent("tray command " + std::to_string(LoWord(wParam)));
        return Window::WindowProc(message, wParam, lParam);
    }
};

TEST_F(GtkDesktop, TrayIconShowsItsPictureReportsClicksAndBlinks) {
    Child tray({std::string(QUILLON_BINARY_DIR) + "/tests/gtk/gtk_tray_host"}, {});
    std::string host;
    for (int attempt = 0; attempt < 100 && host.empty(); ++attempt) {
        host = Output({"xdotool", "search", "--onlyvisible", "--name", "quillon tray host"});
        if (host.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_FALSE(host.empty()) << "the tray host does not start";

    NotifyIconData icon{{}, 341, TrayOwner::Callback, 341, "Quillon个股智能跟踪系统", true, true, true};
    WindowThread thread([&icon] {
        auto owner = std::make_unique<TrayOwner>();
        owner->CreateEx({"", WS_POPUP, Rect{0, 0, 10, 10}, {}, 0});
        icon.Window = owner->GetSafeHwnd();
        ShellNotifyIcon(NotifyIconOp::Add, icon);
        return std::unique_ptr<Window>(std::move(owner));
    });
    // The host sits at the top right (1100, 0); the first icon docks at its left end.
    const Rect slot{1100, 0, 1124, 24};
    const Colour blue = Rgb(36, 112, 196);
    auto shown = ShotWhen("tray-icon", [&](const Screenshot& s) { return s.Contains(slot, blue, 40); });
    EXPECT_TRUE(shown->Contains(slot, blue, 40)) << shown->File();

    const Point at = Centre(slot);
    Click(at);
    Wait("tray message 341 513");
    Click(at, 2);
    Wait("tray message 341 515");
    Click(at, 1, 3);
    Wait("tray message 341 517");
    Wait("menu shown CTrayOwner");
    ShotWhen("tray-menu", [&](const Screenshot& shot) {
        return shot.Colours(Rect{at.X, at.Y + 4, at.X + 60, at.Y + 60}) > 3;
    });
    Key("Up");
    Key("Return");
    EXPECT_EQ(Wait("tray command"), "tray command 32806");

    // Blinking: the program swaps the icon; the news dot shows.
    thread.Do([&] {
        NotifyIconData blink{icon.Window, 341, 0, 359, "", false, true, false};
        ShellNotifyIcon(NotifyIconOp::Modify, blink);
    });
    const Colour orange = Rgb(240, 140, 30);
    auto blinking =
        ShotWhen("tray-icon-blinking", [&](const Screenshot& s) { return s.Contains(slot, orange, 40); });
    EXPECT_TRUE(blinking->Contains(slot, orange, 40)) << blinking->File();
    thread.Do([&] { ShellNotifyIcon(NotifyIconOp::Delete, icon); });
}

} // namespace
