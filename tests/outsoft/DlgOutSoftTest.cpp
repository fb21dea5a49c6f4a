// The bound software dialog driven by a person: adding through the open-file dialog, deleting with
// its two messages, renaming in place, saving, and closing without saving.
#include "outsoft/DlgOutSoft.h"

#include "app/Settings.h"
#include "platform/Backend.h"
#include "platform/system/AtomicFile.h"
#include "resources/Resources.h"
#include "tests/outsoft/Person.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

// The dialog's window class, which Person uses to find the top-level window and which every event
// line about the dialog carries.
constexpr std::string_view Dlg = "CDlgOutSoft";

// Each test gets its own temporary folder, a configuration rooted in it, an OutSoft.xml path
// beside it and a fresh headless backend. The dialog reads and writes that configuration, and the
// person answers its boxes through the backend.
class OutSoftDialog : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(resources::LoadProgramResources()); }
    void SetUp() override { plat::InstallBackend(Backend); }
    // Uninstalling the backend and draining the test thread's queue clears a quit left on the
    // queue. A person whose step threw after the modal loop had ended posts such a quit, and it
    // would otherwise end the next test's dialog at once.
    void TearDown() override {
        plat::InstallBackend(nullptr);
        plat::Msg left; // a quit a failed step left behind
        while (plat::PeekMessage(left)) {
        }
    }

    // The dialog is built before the person, so the person's thread starts with the dialog in
    // place. DoModal runs on the test thread, and the person is destroyed first, joining its
    // thread, so the script has finished before the result is returned.
    int RunDialog(Person::Script script) {
        CDlgOutSoft dialog(Settings);
        Person person(*Backend, std::move(script));
        return dialog.DoModal();
    }

    // Writes the file and loads it into the configuration, as start-up does.
    void Install(const OutSoftList& entries) {
        ASSERT_TRUE(SaveOutSoft(File, entries));
        ASSERT_TRUE(LoadOutSoft(File, Settings.OutSoft));
    }

    // An unreadable file gives a fixed placeholder, so comparisons fail with text instead of
    // dereferencing an empty result.
    std::string FileBytes() const {
        auto bytes = plat::ReadWholeFile(File);
        return bytes ? *bytes : std::string("(unreadable)");
    }

    // A program file in the temporary folder, named in the client's text; its UTF-8 path.
    std::string Program(std::string_view gbkRelative) const {
        // Person::Utf8 turns the name written in the client's text into the UTF-8 path used on
        // disk; folders inside the name are created before the file is written.
        const std::filesystem::path path = Folder.Path / Person::Utf8(gbkRelative);
        std::filesystem::create_directories(path.parent_path());
        // EXPECT rather than ASSERT, since gtest's fatal assertions can only be used in functions
        // that return void.
        EXPECT_TRUE(plat::WriteFileAtomically(path, "#!/bin/sh\n", 0755));
        return path.string();
    }

    // The configuration keeps paths in the client's text, so expected entries convert the UTF-8
    // program paths back; the conversion is assumed to succeed.
    static std::string Gbk(const std::string& utf8) { return *plat::Utf8ToGbk(utf8); }

    // Declared first so that it exists before Settings and File, which are built from its path,
    // and is destroyed after them.
    TempFolder Folder;
    CSettings Settings{Folder.Path / "quillon"};
    const std::filesystem::path File = Folder.Path / "OutSoft.xml";
    std::shared_ptr<plat::headless::HeadlessBackend> Backend =
        std::make_shared<plat::headless::HeadlessBackend>(true);
};

TEST_F(OutSoftDialog, AddedAndRenamedProgramsAreSavedAndShownAgain) {
    const std::string trade = Program("招商证券&交易.exe");
    const std::string quotes = Program("软件/行情淺.exe"); // the second byte of 淺 is "\"
    const int result = RunDialog([&](Person& p) {
        p.See("^window shown CDlgOutSoft ");
        p.See("^list empty CDlgOutSoft 1045 \"您还没有绑定软件，要绑定请点击增加按钮！\"$");
        p.Click(Dlg, IDC_OUTSOFT_ADD);
        p.See("^filedialog shown ");
        p.Answer(""); // the person changes their mind
        p.See("^filedialog cancelled$");
        // The dialog takes input again once the cancelled file dialog is gone, and this must be
        // seen before the next click.
        p.See("^window enabled CDlgOutSoft 1$");
        p.Click(Dlg, IDC_OUTSOFT_ADD);
        p.See("^filedialog shown ");
        p.Answer(trade);
        // An added program is labelled with its file name, and its path column starts with "/",
        // the UTF-8 path as answered.
        p.See("^list row CDlgOutSoft 1045 0 \"招商证券&交易.exe\" \"/");
        p.Click(Dlg, IDC_OUTSOFT_ADD);
        p.Answer(quotes);
        p.See("^list row CDlgOutSoft 1045 1 \"行情淺.exe\" ");
        // Only the name column of row 1 changes; the path stays the one chosen in the file dialog.
        p.EditCell(Dlg, IDC_OUTSOFT_LIST, 1, OutSoftNameColumn, "我的行情");
        p.See("^list row CDlgOutSoft 1045 1 \"我的行情\" ");
        p.Click(Dlg, IDC_OUTSOFT_SAVE);
        // Saving confirms with a box, and answering it closes the dialog with IDOK.
        p.See("^messagebox shown \"Quillon个股智能跟踪系统\" \"保存设置成功\" OK$");
        p.Answer("OK");
        p.See("^window closed CDlgOutSoft ");
    });
    EXPECT_EQ(result, plat::IDOK);
    const OutSoftList expected{{"招商证券&交易.exe", Gbk(trade)}, {"我的行情", Gbk(quotes)}};
    EXPECT_EQ(Settings.OutSoft, expected);
    const std::string bytes = FileBytes();
    // The "&" of the name is written escaped in the file.
    EXPECT_NE(bytes.find(">招商证券&amp;交易.exe</Item>"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("行情淺.exe\">我的行情</Item>"), std::string::npos)
        << bytes; // GBK bytes as they are
    OutSoftList loaded;
    ASSERT_TRUE(LoadOutSoft(File, loaded));
    EXPECT_EQ(loaded, expected);

    // Opened again, the dialog shows the names as they were typed.
    EXPECT_EQ(RunDialog([&](Person& p) {
                  p.See("^window shown CDlgOutSoft ");
                  p.See("^list row CDlgOutSoft 1045 0 \"招商证券&交易.exe\" ");
                  p.See("^list row CDlgOutSoft 1045 1 \"我的行情\" ");
                  // Closing without saving returns IDCANCEL.
                  p.Close(Dlg);
              }),
              plat::IDCANCEL);
}

TEST_F(OutSoftDialog, DeletingSaysWhatIsMissingAndAnEmptyListSaves) {
    // Both entries are written and loaded before the dialog opens, so it starts with two rows.
    Install({{"甲", "C:\\a.exe"}, {"乙", "C:\\b.exe"}});
    const int result = RunDialog([&](Person& p) {
        p.See("^window shown CDlgOutSoft ");
        // Waiting for row 1 makes sure both rows are shown before the first click.
        p.See("^list row CDlgOutSoft 1045 1 \"乙\" ");
        p.Click(Dlg, IDC_OUTSOFT_DELETE); // no row has the focus
        p.See("^messagebox shown \"Quillon个股智能跟踪系统\" \"请选择您要删除的软件！\" OK$");
        // Dismiss also waits until the dialog is enabled again, so the next action reaches it.
        p.Dismiss(Dlg);
        p.FocusRow(Dlg, IDC_OUTSOFT_LIST, 0);
        p.See("^list focus CDlgOutSoft 1045 0$");
        // Deleting the focused row 0 moves the second entry up to row 0.
        p.Click(Dlg, IDC_OUTSOFT_DELETE);
        p.See("^list row CDlgOutSoft 1045 0 \"乙\" ");
        p.Click(Dlg, IDC_OUTSOFT_DELETE); // the focus stays on row 0
        p.See("^list empty CDlgOutSoft 1045 ");
        // With no rows left the answer is a different message, whatever the focus.
        p.Click(Dlg, IDC_OUTSOFT_DELETE);
        p.See("^messagebox shown \"[^\"]+\" \"您还没有绑定任何软件！\" OK$");
        p.Dismiss(Dlg);
        p.FocusRow(Dlg, IDC_OUTSOFT_LIST, 0); // there is no row to focus: the answer is the same
        p.Click(Dlg, IDC_OUTSOFT_DELETE);
        p.See("^messagebox shown \"[^\"]+\" \"您还没有绑定任何软件！\" OK$");
        p.Dismiss(Dlg);
        p.Click(Dlg, IDC_OUTSOFT_SAVE);
        p.See("^messagebox shown \"[^\"]+\" \"保存设置成功\" OK$");
        p.Answer("OK");
    });
    EXPECT_EQ(result, plat::IDOK);
    EXPECT_TRUE(Settings.OutSoft.empty());
    // Pre-filled, so the check shows that loading the saved empty root succeeds and appends
    // nothing.
    OutSoftList loaded{{"stale", ""}};
    ASSERT_TRUE(LoadOutSoft(File, loaded)); // a document with an empty root
    EXPECT_EQ(loaded, (OutSoftList{{"stale", ""}}));
}

// A rename changes only the dialog's copy. Closing returns IDCANCEL and leaves both the
// configuration and the file's bytes as they were.
TEST_F(OutSoftDialog, ARenameClosedWithoutSavingKeepsTheOldName) {
    const OutSoftList before{{"甲", "C:\\Tools\\Trade\\Trade.exe"}};
    Install(before);
    const std::string bytesBefore = FileBytes();
    const int result = RunDialog([&](Person& p) {
        p.See("^window shown CDlgOutSoft ");
        p.EditCell(Dlg, IDC_OUTSOFT_LIST, 0, OutSoftNameColumn, "新名字");
        p.See("^list row CDlgOutSoft 1045 0 \"新名字\" ");
        p.Close(Dlg);
    });
    EXPECT_EQ(result, plat::IDCANCEL);
    EXPECT_EQ(Settings.OutSoft, before);
    EXPECT_EQ(FileBytes(), bytesBefore);
}

// Each edit reaches the list without error, yet none changes an entry: the path column is not
// taken, an empty name is refused, and rows 1 and -1 do not exist.
TEST_F(OutSoftDialog, OnlyTheNamesOfExistingRowsChange) {
    const OutSoftList before{{"甲", "C:\\a.exe"}};
    Install(before);
    const int result = RunDialog([&](Person& p) {
        p.See("^window shown CDlgOutSoft ");
        p.EditCell(Dlg, IDC_OUTSOFT_LIST, 0, OutSoftPathColumn, "D:\\evil.exe");
        p.EditCell(Dlg, IDC_OUTSOFT_LIST, 0, OutSoftNameColumn, ""); // a program keeps a label
        p.EditCell(Dlg, IDC_OUTSOFT_LIST, 1, OutSoftNameColumn, "乙");
        p.EditCell(Dlg, IDC_OUTSOFT_LIST, -1, OutSoftNameColumn, "丙");
        p.Click(Dlg, IDC_OUTSOFT_SAVE);
        p.See("^messagebox shown \"[^\"]+\" \"保存设置成功\" OK$");
        p.Answer("OK");
    });
    EXPECT_EQ(result, plat::IDOK);
    EXPECT_EQ(Settings.OutSoft, before);
    OutSoftList loaded;
    ASSERT_TRUE(LoadOutSoft(File, loaded));
    EXPECT_EQ(loaded, before);
}

// With the file path taken by a folder, loading yields an empty list, and saving fails without
// closing the dialog or changing the configuration.
TEST_F(OutSoftDialog, AFailedSaveKeepsTheDialogOpenAndTheConfigurationAsItWas) {
    std::filesystem::create_directory(File); // nothing can replace a folder
    const std::string trade = Program("trade.exe");
    const int result = RunDialog([&](Person& p) {
        p.See("^window shown CDlgOutSoft ");
        p.See("^list empty CDlgOutSoft 1045 "); // the unreadable file is an empty list
        p.Click(Dlg, IDC_OUTSOFT_ADD);
        p.Answer(trade);
        p.See("^list row CDlgOutSoft 1045 0 \"trade.exe\" ");
        p.Click(Dlg, IDC_OUTSOFT_SAVE);
        p.Click(Dlg, IDC_OUTSOFT_DELETE); // still open, and no message came first
        // The first box seen is the no-selection message from the delete click, so the failed save
        // showed none.
        const std::string box = p.See("^messagebox shown ");
        EXPECT_NE(box.find(Person::Utf8("请选择您要删除的软件！")), std::string::npos) << box;
        p.Dismiss(Dlg);
        p.Close(Dlg);
    });
    EXPECT_EQ(result, plat::IDCANCEL);
    EXPECT_TRUE(Settings.OutSoft.empty());
    // The folder is still there after the failed save.
    EXPECT_TRUE(std::filesystem::is_directory(File));
}

} // namespace
