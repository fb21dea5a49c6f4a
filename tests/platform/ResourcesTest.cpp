// The resource format, its errors, and the program's built-in resources.
#include "platform/Resources.h"
#include "resources/Resources.h"

#include <gtest/gtest.h>

namespace {

using namespace plat;

// Resource files are UTF-8, while this file's plain literals are GBK like the program's.
std::string_view Utf8(const char8_t* text) {
    // Returns a view of the literal's static storage, so the view stays valid while the program
    // runs; the bytes are not converted.
    return reinterpret_cast<const char*>(text);
}

TEST(Resources, ParsesDialogsMenusAndStrings) {
    auto set = ParseResources(Utf8(u8R"(
# a comment
dialog 7
    caption "标题 \"q\""
    size 100 50
    style popup caption centered   # trailing comment
    font 9 "宋体"
    control 1 edit "" 5 6 70 12 border autohscroll
    control 2 button "确定" 10 30 40 14 default hidden
    control 3 picture "" 1 1 2 2 notify bitmap=356
    control -1 label "红" 1 1 2 2 colour=#FF0000
end
menu 9
    popup "文件"
        item 100 "打开" default
        separator
        popup "更多"
            item 101 "关于"
        end
    end
end
string 5 "你好"
)"),
                              "test.rc");
    ASSERT_TRUE(set) << set.GetError().Message;
    ASSERT_EQ(set->Dialogs.size(), 1u);
    const DialogTemplate& d = set->Dialogs[0];
    EXPECT_EQ(d.Id, 7);
    // Backslash-escaped quotes inside a quoted text become plain quotes in Caption.
    EXPECT_EQ(d.Caption, "标题 \"q\"");
    EXPECT_EQ(d.Width, 100);
    // Style words map to flags: popup, caption and centered give WS_POPUP, WS_CAPTION and
    // DS_CENTER, and the trailing # comment is ignored.
    EXPECT_EQ(d.Style, WS_POPUP | WS_CAPTION | DS_CENTER);
    EXPECT_EQ(d.FontName, "宋体");
    ASSERT_EQ(d.Controls.size(), 4u);
    EXPECT_EQ(d.Controls[0].Kind, ControlKind::Edit);
    // Bounds are written as x, y, width, height and stored as edges: 5 6 70 12 becomes left 5, top
    // 6, right 75, bottom 18.
    EXPECT_EQ(d.Controls[0].Bounds, (Rect{5, 6, 75, 18}));
    EXPECT_TRUE(d.Controls[0].Style & ES_AUTOHSCROLL);
    // Controls are visible unless marked hidden, as control 2 shows.
    EXPECT_TRUE(d.Controls[0].Style & WS_VISIBLE);
    EXPECT_FALSE(d.Controls[1].Style & WS_VISIBLE);
    EXPECT_TRUE(d.Controls[1].DefaultButton);
    EXPECT_EQ(d.Controls[1].Text, "确定");
    EXPECT_TRUE(d.Controls[2].Notify);
    // The key=value options fill fields: bitmap=356 sets Picture, and colour=#FF0000 becomes
    // Rgb(255, 0, 0).
    EXPECT_EQ(d.Controls[2].Picture, 356);
    EXPECT_EQ(d.Controls[3].TextColour, Rgb(255, 0, 0));
    ASSERT_EQ(set->Menus.size(), 1u);
    const MenuItem& popup = set->Menus[0].Items.at(0);
    EXPECT_EQ(popup.Text, "文件");
    // The popup holds three entries: an item, a separator and a nested popup whose own end closes
    // only it.
    ASSERT_EQ(popup.Popup.size(), 3u);
    EXPECT_TRUE(popup.Popup[0].Default);
    EXPECT_TRUE(popup.Popup[1].IsSeparator());
    EXPECT_EQ(popup.Popup[2].Popup.at(0).Command, 101u);
    // Strings are kept as id and text pairs.
    EXPECT_EQ(set->Strings.at(0), (std::pair<int, std::string>{5, "你好"}));
}

TEST(Resources, ErrorsNameTheFileAndLine) {
    struct Case {
        const char* Text;
        const char* Expected;
    };
    const Case cases[] = {
        {"dialog 1\n  control 1 knob \"\" 0 0 1 1\nend\n", "x.rc:2: unknown control kind knob"},
        {"dialog 1\n  size 10\nend\n", "x.rc:2:"},
        {"string 3 \"open\n", "x.rc:1: a quoted text is not closed"},
        {"menu 2\n  item 5 \"a\"\n", "x.rc:3: the last block has no end"},
        {"dialog x\n", "x.rc:1: \"x\" is not a number"},
        {"dialog 1\n control 1 edit \"\" 0 0 1 1 sparkle\nend\n", "x.rc:2: unknown control option sparkle"},
        {"string 1 \"\xFF\"\n", "x.rc:1:"}, // not UTF-8
    };
    for (const Case& c : cases) {
        auto set = ParseResources(c.Text, "x.rc");
        ASSERT_FALSE(set) << c.Text;
        // Only a prefix is checked, so a case such as "x.rc:2:" tests just where the error is.
        EXPECT_EQ(set.GetError().Message.rfind(c.Expected, 0), 0u) << set.GetError().Message;
    }
}

TEST(Resources, TheProgramCarriesTheLoginDialogAndTrayMenu) {
    // The built-in resources must be loaded before FindDialogTemplate, LoadMenu and LoadString can
    // find them.
    ASSERT_TRUE(resources::LoadProgramResources());
    auto login = FindDialogTemplate(353);
    ASSERT_TRUE(login);
    EXPECT_EQ(login->Caption, "Quillon个股智能跟踪系统");
    EXPECT_EQ(login->Width, 421);
    EXPECT_EQ(login->Height, 217);
    EXPECT_EQ(login->Icon, 128);
    EXPECT_FALSE(login->Style & WS_CAPTION);
    EXPECT_TRUE(login->Style & DS_CENTER);
    struct Expected {
        int Id;
        ControlKind Kind;
        const char* Text;
    };
    const Expected controls[] = {
        {1058, ControlKind::Static, ""},
        {1000, ControlKind::Edit, ""},
        {1021, ControlKind::Link, "免费注册>>"},
        {1001, ControlKind::Password, ""},
        {1018, ControlKind::Link, "忘记密码？"},
        {1020, ControlKind::CheckBox, "开机运行"},
        {1019, ControlKind::CheckBox, "记住密码"},
        {1023, ControlKind::CheckBox, "网通用户"},
        {1024, ControlKind::CheckBox, "使用代理服务器"},
        {1061, ControlKind::Link, ""},
        {1059, ControlKind::Button, "登录伪"},
        {1003, ControlKind::Picture, ""},
        {1060, ControlKind::Picture, ""},
    };
    for (const Expected& e : controls) {
        // Controls are looked up by id, so their order in the template does not matter.
        auto found = std::find_if(login->Controls.begin(), login->Controls.end(),
                                  [&](const ControlTemplate& c) { return c.Id == e.Id; });
        ASSERT_NE(found, login->Controls.end()) << e.Id;
        EXPECT_EQ(found->Kind, e.Kind) << e.Id;
        EXPECT_EQ(found->Text, e.Text) << e.Id;
    }
    auto control = [&](int id) {
        // The result is dereferenced unchecked, so this is used only for ids the loop above has
        // asserted present.
        return *std::find_if(login->Controls.begin(), login->Controls.end(),
                             [&](const ControlTemplate& c) { return c.Id == id; });
    };
    EXPECT_TRUE(control(1058).Notify);
    EXPECT_TRUE(control(1000).Style & ES_AUTOHSCROLL);
    EXPECT_TRUE(control(1059).DefaultButton);
    EXPECT_FALSE(control(1059).Style & WS_VISIBLE);
    EXPECT_EQ(control(1003).Picture, 356);
    EXPECT_TRUE(control(1003).Notify);
    EXPECT_EQ(control(1060).Picture, 357);

    auto tray = LoadMenu(341);
    ASSERT_TRUE(tray);
    // Menu 341 has one top-level popup, whose three items are checked below.
    const auto& items = tray->Items.at(0).Popup;
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].Text, "打开Quillon");
    EXPECT_EQ(items[0].Command, 32807u);
    EXPECT_TRUE(items[0].Default);
    EXPECT_EQ(items[1].Command, 32814u);
    EXPECT_EQ(items[2].Text, "退出");
    EXPECT_EQ(items[2].Command, 32806u);
    EXPECT_EQ(LoadString(341), "Quillon个股智能跟踪系统");
    EXPECT_EQ(LoadString(104), "Windows 套接字初始化失败。");
    // An id with no string gives an empty text rather than an error.
    EXPECT_EQ(LoadString(359), ""); // not defined: an empty text
}

} // namespace
