/*
 * Checks CSettings against real files in a temporary folder: config.xml, zbinfo.dat, OutSoft.xml,
 * a registry kept in a file, and a fake executable whose version record gives the client build.
 * The fixture redirects the registry and the traces. It installs a manual clock, so the time
 * CSettings sees moves only when a test advances it. It also records events, so the message about
 * an unreadable config.xml can be looked for. Most tests write files, build a CSettings with Make
 * and call Load, then query the lists or select servers and domains. The last tests feed received
 * configuration text and check what gets saved.
 */
#include "app/Settings.h"

#include "platform/Clock.h"
#include "platform/EventLog.h"
#include "platform/Text.h"
#include "platform/Trace.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/Registry.h"
#include "tests/support/TempFolder.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <optional>
#include <regex>
#include <set>

namespace {

// Two servers with ports, three domains and picture version 5. Later tests compare against these
// values to show that a failed reading left them in place.
const std::string TwoServers =
    "<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n"
    "<Settings>\r\n"
    "  <Server><Item Port=\"8001\">quote-a.example</Item><Item Port=\"8002\">10.0.0.2</Item></Server>\r\n"
    "  <Domain>http://a.example/</Domain>\r\n"
    "  <Domain>http://b.example/</Domain>\r\n"
    "  <Domain>http://c.example/</Domain>\r\n"
    "  <UpdateBGPic Ver=\"5\">http://a.example/LoginBGV3.bmp</UpdateBGPic>\r\n"
    "</Settings>\r\n";

// The fake executable's bytes, carrying a version record like ours do.
std::string ExecutableWithBuild(std::string_view build) {
    // The entries are key=value lines; PrivateBuild carries the number that ClientBuild is
    // expected to return.
    const std::string entries =
        "ProductVersion=3.0.0.0\nFileVersion=3.0.0.0\nPrivateBuild=" + std::string(build) + "\n";
    // Eight lowercase hex digits of the entries' size plus a NUL fill the 9 bytes. With build "0"
    // the entries are 23 + 20 + 15 = 58 bytes, written "0000003a".
    char length[9];
    std::snprintf(length, sizeof length, "%08zx", entries.size());
    // The count 12 takes the literal's first 12 characters as leading bytes. The marker, the hex
    // length, a colon, the entries and a final NUL follow; the hex length counts only the entries.
    return std::string("\x7F"
                       "ELF padding\0",
                       12) +
           "$QUILLON-VERSION-RECORD$" + length + ":" + entries + std::string(1, '\0');
}

// Counts Start and Stop through pointers into the test, so the counts can still be read after the
// CSettings that owns the updater is destroyed. Start reports whatever result the case asks for.
class CountingUpdater : public BgPictureUpdater {
public:
    CountingUpdater(bool starts, int* startCount, int* stopCount)
        : Starts(starts), StartCount(startCount), StopCount(stopCount) {}
    bool Start() override {
        ++*StartCount;
        return Starts;
    }
    void Stop() override { ++*StopCount; }

private:
    bool Starts;
    int* StartCount;
    int* StopCount;
};

class Settings : public testing::Test {
protected:
    Settings() {
        // Each test's registry lives in its own folder, so registry values do not carry from one
        // test to the next.
        plat::SetRegistryFile(Folder.Path / "registry");
        // Every trace line is collected for TakeTraces, under TraceMutex.
        plat::SetTraceSink([this](std::string_view line) {
            std::lock_guard lock(TraceMutex);
            Traces.emplace_back(line);
        });
        // A fake executable with build "0", for tests that do not write their own.
        EXPECT_TRUE(plat::WriteFileAtomically(Folder.Path / "quillon", ExecutableWithBuild("0")));
    }
    // The sink captures this fixture, so it is removed before the fixture's members are destroyed.
    ~Settings() override { plat::SetTraceSink(nullptr); }

    void WriteConfig(std::string_view text) {
        ASSERT_TRUE(plat::WriteFileAtomically(Folder.Path / "config.xml", text));
    }
    void WriteFile(const char* name, std::string_view bytes) {
        ASSERT_TRUE(plat::WriteFileAtomically(Folder.Path / name, bytes));
    }
    std::string ReadConfig() {
        auto bytes = plat::ReadWholeFile(Folder.Path / "config.xml");
        return bytes ? *bytes : std::string();
    }
    std::vector<std::string> TakeTraces() {
        std::lock_guard lock(TraceMutex);
        // Returns the traces so far and leaves the list empty, so each call sees only what arrived
        // since the previous one.
        return std::exchange(Traces, {});
    }
    // Whether the message box about an unreadable config.xml was shown since the last call.
    bool ConfigMessageShown() {
        static const std::regex message(*plat::GbkToUtf8("加载配置文件失败, 请联系技术支持!"));
        // A zero wait looks only at events already recorded.
        return Log.WaitFor(message, 0).has_value();
    }
    // Each CSettings is built on the fake executable's path; the files the tests write sit beside
    // it in the same folder.
    std::unique_ptr<CSettings> Make() { return std::make_unique<CSettings>(Folder.Path / "quillon"); }

    TempFolder Folder;
    plat::ManualClock Clock;
    // Installs Clock for the fixture's lifetime; it is declared after Clock so that it is
    // destroyed first.
    plat::ScopedClock UseClock{Clock};
    plat::EventRecorder Log;
    std::mutex TraceMutex; // guards Traces
    std::vector<std::string> Traces;
};

// Writes each item as its host, or as host:port when the port is not zero, so {"t", 80} gives
// "t:80".
std::vector<std::string> Texts(const ServerList& list) {
    std::vector<std::string> texts;
    for (const ServerItem& item : list)
        texts.push_back(item.Text + (item.Port ? ":" + std::to_string(item.Port) : ""));
    return texts;
}

using Names = std::vector<std::string>;

TEST_F(Settings, ChildrenAreFoundInTheirOrderAfterTheOneFoundLast) {
    // Each row gives a root's content and the lists, addresses and CloseTmer expected from it. The
    // rows show these rules: Server is required. An absent ServerDX, ServerWT, Domain1 or
    // UpdateList1 copies Server, ServerDX, Domain or UpdateList. WebMainUrl and CloseTmer have
    // defaults, and numbers are read like atoi. An element that comes before the last one found is
    // not seen.
    const struct {
        const char* Name;
        std::string Body;
        Names Server, ServerDX, ServerWT, Domain, Domain1;
        std::string UpdateList1, WebMainUrl;
        std::int32_t CloseTmer;
    } cases[] = {
        {"everything",
         "<Server><Item Port='1'>s</Item></Server><Server1><Item Port='2'>s1</Item></Server1>"
         "<ServerDX><Item Port='3'>dx</Item></ServerDX><ServerWT><Item Port='4'>wt</Item></ServerWT>"
         "<Domain>d1/</Domain><Unknown/><Domain>d2/</Domain><Domain1>e/</Domain1>"
         "<UpdateList>u</UpdateList><UpdateList1>u1</UpdateList1><WebMainUrl>w</WebMainUrl><CloseTmer>3000</"
         "CloseTmer>",
         {"s:1"},
         {"dx:3"},
         {"wt:4"},
         {"d1/", "d2/"},
         {"e/"},
         "u1",
         "w",
         3000},
        {"defaults",
         "<Server><Item Port='1'>s</Item></Server><Domain>d/</Domain><UpdateList>u</UpdateList>",
         {"s:1"},
         {"s:1"},
         {"s:1"},
         {"d/"},
         {"d/"},
         "u",
         "Tessal/Index/Index.aspx",
         8000},
        {"ServerWT copies ServerDX",
         "<Server><Item Port='1'>s</Item></Server><ServerDX><Item Port='3'>dx</Item></ServerDX>",
         {"s:1"},
         {"dx:3"},
         {"dx:3"},
         {},
         {},
         "",
         "Tessal/Index/Index.aspx",
         8000},
        {"Server after Domain",
         "<Domain>d/</Domain><Server><Item Port='1'>s</Item></Server>",
         {"s:1"},
         {"s:1"},
         {"s:1"},
         {},
         {},
         "",
         "Tessal/Index/Index.aspx",
         8000},
        {"ServerDX before Server",
         "<ServerDX><Item>dx</Item></ServerDX><Server><Item>s</Item></Server>",
         {"s"},
         {"s"},
         {"s"},
         {},
         {},
         "",
         "Tessal/Index/Index.aspx",
         8000},
        {"Item without Port, numbers read like atoi",
         "<Server><Item>s</Item><Item Port='80x'>t</Item></Server><CloseTmer>abc</CloseTmer>",
         {"s", "t:80"},
         {"s", "t:80"},
         {"s", "t:80"},
         {},
         {},
         "",
         "Tessal/Index/Index.aspx",
         0},
    };
    // Every row runs under each of the three spellings of the root name.
    for (const char* root : {"Settings", "SETTINGS", "settings"}) {
        for (const auto& c : cases) {
            WriteConfig(std::string("<") + root + ">" + c.Body + "</" + root + ">");
            auto settings = Make();
            // ASSERT ends the whole test, so one failing row under one root hides all the rest.
            ASSERT_TRUE(settings->Load()) << c.Name << " " << root;
            const ConfigValues& v = settings->Config();
            EXPECT_EQ(Texts(v.Server), c.Server) << c.Name;
            EXPECT_EQ(Texts(v.ServerDX), c.ServerDX) << c.Name;
            EXPECT_EQ(Texts(v.ServerWT), c.ServerWT) << c.Name;
            EXPECT_EQ(Texts(v.Domain), c.Domain) << c.Name;
            EXPECT_EQ(Texts(v.Domain1), c.Domain1) << c.Name;
            EXPECT_EQ(v.UpdateList1, c.UpdateList1) << c.Name;
            EXPECT_EQ(v.WebMainUrl, c.WebMainUrl) << c.Name;
            EXPECT_EQ(v.CloseTmer, c.CloseTmer) << c.Name;
        }
    }
    // None of these readings may show the message about an unreadable file.
    EXPECT_FALSE(ConfigMessageShown());
}

// The Domain before Server is missed, so there is no domain to select although the file holds one.
TEST_F(Settings, ServerAfterDomainLeavesNoDomainToChoose) {
    WriteConfig(
        "<Settings><Domain>http://a.example/</Domain><Server><Item Port='1'>s</Item></Server></Settings>");
    auto settings = Make();
    ASSERT_TRUE(settings->Load());
    EXPECT_TRUE(settings->SelectServer());
    EXPECT_FALSE(settings->SelectWebDomain());
}

// Each bad document parses as XML but lacks a Settings root or a usable Server list.
TEST_F(Settings, WrongContentFailsWithoutAMessageAndChangesNothing) {
    WriteConfig(TwoServers);
    auto settings = Make();
    ASSERT_TRUE(settings->Load());
    for (std::string_view bad :
         {"<Config><Server><Item>x</Item></Server></Config>",
          "<Settings><Domain>http://x/</Domain></Settings>", "<Settings><Server/></Settings>",
          "<Settings><Server><Other>x</Other></Server><Domain>http://x/</Domain></Settings>"}) {
        WriteConfig(bad);
        auto fresh = Make();
        // A new object fails, stays unloaded and shows no message.
        EXPECT_FALSE(fresh->Load()) << bad;
        EXPECT_FALSE(fresh->Loaded()) << bad;
        EXPECT_TRUE(settings->Load()) << bad; // loaded once already
        // The object that read TwoServers keeps both servers and all three domains.
        EXPECT_EQ(Texts(settings->Config().Server), (Names{"quote-a.example:8001", "10.0.0.2:8002"})) << bad;
        EXPECT_EQ(settings->Config().Domain.size(), 3u) << bad;
    }
    EXPECT_FALSE(ConfigMessageShown());
}

TEST_F(Settings, AnUnreadableFileShowsTheMessageAndKeepsTheLists) {
    // A little-endian flag of 1 and the text "ZB" with its NUL; the explicit length 7 keeps the
    // embedded NULs.
    WriteFile("zbinfo.dat", std::string("\x01\0\0\0"
                                        "ZB\0",
                                        7));
    auto settings = Make();
    // Missing at first: every once-only step waits for a readable file.
    EXPECT_FALSE(settings->Load());
    EXPECT_TRUE(ConfigMessageShown());
    EXPECT_EQ(settings->ZbInfoFlag(), 0);

    WriteConfig("<Settings><Server><Item>s</Item></Server>");
    // An unclosed root counts as unreadable, just like a missing file.
    EXPECT_FALSE(settings->Load());
    EXPECT_TRUE(ConfigMessageShown());
    EXPECT_FALSE(settings->Loaded());

    WriteConfig(TwoServers);
    ASSERT_TRUE(settings->Load());
    // The zbinfo.dat written at the start is read only now, at the first successful Load.
    EXPECT_EQ(settings->ZbInfoFlag(), 1);
    EXPECT_EQ(settings->ZbInfoText(), "ZB");
    ASSERT_TRUE(settings->SelectServer());

    // An empty file, an unclosed root and a second root: after one good reading, each of these
    // shows the message while Load returns true and the lists stay.
    for (std::string_view bad :
         {"", "<Settings>", "<Settings><Server><Item>x</Item></Server></Settings><Settings/>"}) {
        WriteConfig(bad);
        EXPECT_TRUE(settings->Load()) << bad;
        EXPECT_TRUE(ConfigMessageShown()) << bad;
        EXPECT_EQ(Texts(settings->Config().Server), (Names{"quote-a.example:8001", "10.0.0.2:8002"}));
        EXPECT_EQ(settings->Config().UpdateBGPicVer, "5");
    }
    // The use counts were not reset either.
    int counted = 0;
    for (const ServerItem& item : settings->Config().Server)
        counted += item.UseCount;
    // The single SelectServer above is the only use counted.
    EXPECT_EQ(counted, 1);
}

TEST_F(Settings, ValuesOfMissingElementsStayFromTheLastReading) {
    WriteConfig(
        "<Settings><Server><Item>s</Item></Server><ServerDX><Item Port='9'>proxy</Item></ServerDX>"
        "<UpdateBGPic Ver='7'>pic</UpdateBGPic><UpdateList2>menu</UpdateList2><Register>reg</Register>"
        "<GetPwd>pwd</GetPwd><CloseTmer>100</CloseTmer></Settings>");
    auto settings = Make();
    // Before any Load, the picture version reads "0".
    EXPECT_EQ(settings->Config().UpdateBGPicVer, "0");
    ASSERT_TRUE(settings->Load());
    // With UseProxy set the proxy list is used; its one server can be chosen three times, which
    // uses it up.
    settings->UseProxy = 1;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(settings->SelectServer());

    WriteConfig("<Settings><Server><Item>t</Item></Server></Settings>");
    ASSERT_TRUE(settings->Load());
    const ConfigValues& v = settings->Config();
    EXPECT_EQ(v.UpdateBGPic, "pic");
    EXPECT_EQ(v.UpdateBGPicVer, "7");
    EXPECT_EQ(v.UpdateList2, "menu");
    EXPECT_EQ(v.Register, "reg");
    EXPECT_EQ(v.GetPwd, "pwd");
    // CloseTmer is not kept: a reading without it goes back to the default 8000.
    EXPECT_EQ(v.CloseTmer, 8000);
    // The proxy list stays as well, and its servers may be tried again after the reading.
    EXPECT_EQ(Texts(v.ServerDX), Names{"proxy:9"});
    ASSERT_TRUE(settings->SelectServer());
    // UseProxy is still 1, so the host comes from the kept ServerDX list and not from the new
    // Server list.
    EXPECT_EQ(settings->CurrentHost(), "proxy");

    // UpdateBGPic is replaced by a new element even when that element lacks Ver.
    WriteConfig("<Settings><Server><Item>t</Item></Server><UpdateBGPic>pic2</UpdateBGPic></Settings>");
    ASSERT_TRUE(settings->Load());
    EXPECT_EQ(settings->Config().UpdateBGPic, "pic2");
    EXPECT_EQ(settings->Config().UpdateBGPicVer, ""); // no Ver attribute
}

TEST_F(Settings, SixSelectionsOverTwoServersThenTheSeventhFailsAndResets) {
    WriteConfig(TwoServers);
    auto settings = Make();
    ASSERT_TRUE(settings->Load());
    std::map<std::string, int> chosen;
    for (int pair = 0; pair < 3; ++pair) {
        std::set<std::string> inPair; // the least-tried go first, so each pair holds both servers
        for (int i = 0; i < 2; ++i) {
            // The clock advances by a different amount before each selection, 1, 18, 35, 52, 69
            // and 86 ticks, so the six choices are made at distinct times.
            Clock.Advance(17 * (pair * 2 + i) + 1);
            ASSERT_TRUE(settings->SelectServer());
            inPair.insert(settings->CurrentHost() + ":" + std::to_string(settings->CurrentPort()));
        }
        EXPECT_EQ(inPair, (std::set<std::string>{"quote-a.example:8001", "10.0.0.2:8002"}));
        for (const auto& host : inPair)
            ++chosen[host];
    }
    // Each server can be chosen three times per reading, six times in all.
    EXPECT_EQ(chosen, (std::map<std::string, int>{{"quote-a.example:8001", 3}, {"10.0.0.2:8002", 3}}));

    const std::string lastHost = settings->CurrentHost();
    EXPECT_FALSE(settings->SelectServer());
    EXPECT_EQ(settings->CurrentHost(), lastHost); // a failed selection keeps the last choice
    // The failure reset every use count to zero, so the next selection succeeds.
    for (const ServerItem& item : settings->Config().Server)
        EXPECT_EQ(item.UseCount, 0);
    EXPECT_TRUE(settings->SelectServer());
}

TEST_F(Settings, TheProxySettingChoosesTheServerList) {
    const struct {
        const char* Name;
        std::string Config;
        std::int32_t UseProxy;
        // The set of servers that the selections must cover.
        std::set<std::string> Hosts;
    } cases[] = {
        {"no proxy",
         "<Settings><Server><Item>s</Item></Server><ServerDX><Item>dx</Item></ServerDX></Settings>",
         0,
         {"s"}},
        {"proxy",
         "<Settings><Server><Item>s</Item></Server><ServerDX><Item>dx</Item></ServerDX></Settings>",
         1,
         {"dx"}},
        {"proxy without ServerDX",
         "<Settings><Server><Item>s</Item><Item>t</Item></Server></Settings>",
         1,
         {"s", "t"}},
    };
    for (const auto& c : cases) {
        WriteConfig(c.Config);
        auto settings = Make();
        ASSERT_TRUE(settings->Load());
        // UseProxy is set after Load, whose first call reads the registry flags.
        settings->UseProxy = c.UseProxy;
        std::set<std::string> hosts;
        // Three selections per host, which makes six for the two-server row.
        for (std::size_t i = 0; i < 3 * c.Hosts.size(); ++i) {
            ASSERT_TRUE(settings->SelectServer()) << c.Name;
            hosts.insert(settings->CurrentHost());
        }
        EXPECT_EQ(hosts, c.Hosts) << c.Name;
        // The selection after the last allowed one fails.
        EXPECT_FALSE(settings->SelectServer()) << c.Name;
    }
}

TEST_F(Settings, EachDomainOncePerReading) {
    WriteConfig(TwoServers);
    auto settings = Make();
    ASSERT_TRUE(settings->Load());
    std::set<std::string> domains;
    for (int i = 0; i < 3; ++i) {
        // The clock advances one tick before each selection.
        Clock.Advance(1);
        ASSERT_TRUE(settings->SelectWebDomain());
        domains.insert(settings->WebDomain());
        const std::string& d = settings->WebDomain();
        // Every page address is the chosen domain followed by a fixed path, with printf-style
        // placeholders left for the caller to fill.
        const PageAddresses& pages = settings->Pages();
        EXPECT_EQ(pages.Validation, d + "UserCenter/Validate.aspx?UserName=%s&Validate=%s&Version=%d");
        EXPECT_EQ(pages.SessionCheck, d + "Track3/CheckSession.aspx?v=%s");
        EXPECT_EQ(pages.Notice, d + "Track/RePass.aspx?pwd=%s");
        EXPECT_EQ(pages.About, d + "about/index.html");
        EXPECT_EQ(pages.Message, d + "Message/Message.aspx");
    }
    EXPECT_EQ(domains,
              (std::set<std::string>{"http://a.example/", "http://b.example/", "http://c.example/"}));
    const std::string last = settings->WebDomain();
    // Once all three domains are used, selection fails and keeps the last domain.
    EXPECT_FALSE(settings->SelectWebDomain());
    EXPECT_EQ(settings->WebDomain(), last);
    EXPECT_TRUE(settings->SelectWebDomain()); // read again: all three may be tried once more
}

TEST_F(Settings, TheSameTickGivesTheSameChoice) {
    WriteConfig(TwoServers);
    std::set<std::string> firstChoices;
    for (int run = 0; run < 5; ++run) {
        // Five fresh objects on a clock that is never advanced.
        auto settings = Make();
        ASSERT_TRUE(settings->Load());
        ASSERT_TRUE(settings->SelectServer());
        firstChoices.insert(settings->CurrentHost());
    }
    // All five choose the same first server.
    EXPECT_EQ(firstChoices.size(), 1u);
}

TEST_F(Settings, ZbInfoFillsOnlyTheBytesItHas) {
    // zbinfo.dat holds a little-endian int32 flag and then at most 12 bytes of text; whatever is
    // missing stays 0 or empty. So two bytes 34 12 give 0x1234, and 15 text bytes without a NUL
    // are cut to 12.
    const struct {
        const char* Name;
        std::optional<std::string> Bytes;
        std::int32_t Flag;
        std::string Text;
    } cases[] = {
        {"missing", std::nullopt, 0, ""},
        {"empty", std::string(), 0, ""},
        {"two bytes", std::string("\x34\x12", 2), 0x1234, ""},
        {"flag and part of the text",
         std::string("\x01\0\0\0"
                     "AB",
                     6),
         1, "AB"},
        {"full",
         std::string("\xFF\xFF\xFF\xFF"
                     "码ABCDEFGH\0\0",
                     16),
         -1, "码ABCDEFGH"},
        {"no NUL within 12 bytes",
         std::string("\x02\0\0\0"
                     "123456789012345",
                     19),
         2, "123456789012"},
    };
    // TwoServers keeps every Load valid; only zbinfo.dat changes between rows.
    WriteConfig(TwoServers);
    for (const auto& c : cases) {
        // The file is removed first, so the "missing" row really has no file.
        std::filesystem::remove(Folder.Path / "zbinfo.dat");
        if (c.Bytes)
            WriteFile("zbinfo.dat", *c.Bytes);
        auto settings = Make();
        ASSERT_TRUE(settings->Load()) << c.Name;
        EXPECT_EQ(settings->ZbInfoFlag(), c.Flag) << c.Name;
        EXPECT_EQ(settings->ZbInfoText(), c.Text) << c.Name;
    }
}

TEST_F(Settings, FlagsComeFromTheRegistryOnce) {
    WriteConfig(TwoServers);
    {
        auto settings = Make(); // no key: all 0
        ASSERT_TRUE(settings->Load());
        EXPECT_EQ(settings->ExitNotify + settings->ExitFlag + settings->ZeroZivoUser + settings->UseProxy, 0);
    }
    // The flags' key is created only now, after the first object found none.
    auto key = plat::RegistryKey::Create(FlagsKey);
    ASSERT_TRUE(key);
    ASSERT_TRUE(key->SetDword("ExitNotify", 1));
    ASSERT_TRUE(key->SetDword("ExitFlag", 2));
    ASSERT_TRUE(key->SetDword("UseProxy", 1));
    // A string value is not taken as a flag, so the 5 set below survives the Load.
    ASSERT_TRUE(key->SetString("ZeroZivoUser", "1")); // not a DWORD: not a flag
    auto settings = Make();
    settings->ZeroZivoUser = 5;
    ASSERT_TRUE(settings->Load());
    EXPECT_EQ(settings->ExitNotify, 1);
    EXPECT_EQ(settings->ExitFlag, 2);
    EXPECT_EQ(settings->UseProxy, 1);
    EXPECT_EQ(settings->ZeroZivoUser, 5);

    // Changing the registry after the first Load has no effect, and the value set by the program
    // stays.
    ASSERT_TRUE(key->SetDword("ExitFlag", 0));
    settings->ExitFlag = 1; // the settings dialog's choice
    ASSERT_TRUE(settings->Load());
    EXPECT_EQ(settings->ExitFlag, 1); // read once only
}

TEST_F(Settings, ClientBuildAndTheBoundSoftwareAreReadOnce) {
    WriteConfig(TwoServers);
    const struct {
        const char* Name;
        std::string Executable;
        std::int32_t Build;
    } cases[] = {
        {"this release", ExecutableWithBuild("0"), 0},
        {"another build", ExecutableWithBuild("37"), 37},
        {"no record", "just bytes", 0},
    };
    // Each row gives the fake executable a different version record, or none. ClientBuild is the
    // PrivateBuild number, or 0 without a record.
    for (const auto& c : cases) {
        WriteFile("quillon", c.Executable);
        auto settings = Make();
        ASSERT_TRUE(settings->Load()) << c.Name;
        EXPECT_EQ(settings->ClientBuild(), c.Build) << c.Name;
    }

    // One bound program: its name as the text and its path as the attribute.
    WriteFile("OutSoft.xml", "<OutSoft><Item Path='C:\\t.exe'>交易</Item></OutSoft>");
    auto settings = Make();
    ASSERT_TRUE(settings->Load());
    // A second Load must not add the entry twice.
    ASSERT_TRUE(settings->Load());
    EXPECT_EQ(settings->OutSoft, (OutSoftList{{"交易", "C:\\t.exe"}}));
}

TEST_F(Settings, ReceivedConfigurationKeepsThePictureVersionInPlace) {
    // The two traces expected when the picture updater starts or fails to start.
    const std::string started = "启动CUpdateBGThread线程成功！\n";
    const std::string failed = "启动CUpdateBGThread线程失败！\n";
    const struct {
        const char* Name;
        std::string Earlier; // a text received before, when not empty
        std::string Picture; // the UpdateBGPic element of the received text
        bool UpdaterStarts;
        int Starts;
        std::vector<std::string> Traces;
        std::string Received;
    } cases[] = {
        {"same version", "", "<UpdateBGPic Ver=\"5\">http://x/LoginBGV3.bmp</UpdateBGPic>", true, 0, {}, "5"},
        {"new version",
         "",
         "<UpdateBGPic Ver=\"6\">http://x/LoginBGV3.bmp</UpdateBGPic>",
         true,
         1,
         {started},
         "6"},
        {"updater cannot start", "", "<UpdateBGPic Ver=\"6\">p</UpdateBGPic>", false, 1, {failed}, "6"},
        {"no version", "", "<UpdateBGPic>p</UpdateBGPic>", true, 0, {}, ""},
        {"no picture", "<Settings><UpdateBGPic Ver='5'/></Settings>", "", true, 0, {}, "5"},
    };
    // Each row starts from TwoServers, whose picture version is 5, and may first apply an earlier
    // received text.
    for (const auto& c : cases) {
        WriteConfig(TwoServers);
        auto settings = Make();
        ASSERT_TRUE(settings->Load());
        if (!c.Earlier.empty()) {
            ASSERT_TRUE(settings->ApplyReceivedConfig(c.Earlier)) << c.Name;
        }
        int starts = 0, stops = 0;
        // The updater is installed after the earlier text, so only the received text below can
        // start it.
        settings->SetBgPictureUpdater(std::make_unique<CountingUpdater>(c.UpdaterStarts, &starts, &stops));
        // Drops the traces left by Load and by the earlier text.
        TakeTraces();

        const std::string received =
            "<?xml version=\"1.0\" encoding=\"gb2312\"?><SETTINGS><Server><Item Port='1'>new</Item>"
            "</Server><Domain>http://n/</Domain>" +
            c.Picture + "<Register>注册</Register></SETTINGS>";
        // A different Ver starts the updater once. The same Ver, no Ver or no picture starts
        // nothing.
        EXPECT_TRUE(settings->ApplyReceivedConfig(received)) << c.Name;
        EXPECT_EQ(starts, c.Starts) << c.Name;
        EXPECT_EQ(TakeTraces(), c.Traces) << c.Name;
        // The received version is kept apart from the file; without a picture element, it stays
        // what the earlier text gave.
        EXPECT_EQ(settings->ReceivedBgVersion(), c.Received) << c.Name;

        // Saved as received except for the picture version; the lists change at the next Load.
        const std::string saved = ReadConfig();
        EXPECT_NE(saved.find("<Register>注册</Register>"), std::string::npos) << c.Name;
        if (!c.Picture.empty()) {
            // The saved file keeps Ver="5" from before, even when the received text said 6.
            EXPECT_NE(saved.find("<UpdateBGPic Ver=\"5\">"), std::string::npos) << c.Name << saved;
        }
        EXPECT_EQ(Texts(settings->Config().Server), (Names{"quote-a.example:8001", "10.0.0.2:8002"}));
        ASSERT_TRUE(settings->Load());
        EXPECT_EQ(Texts(settings->Config().Server), Names{"new:1"}) << c.Name;
        EXPECT_EQ(settings->Config().Register, "注册") << c.Name;

        // Destroying the CSettings stops the updater exactly once in every row, whether it started
        // or not.
        settings.reset();
        EXPECT_EQ(stops, 1) << c.Name; // the configuration's end stops the updater
    }
}

TEST_F(Settings, ReceivedTextThatIsNotASettingsDocumentIsNotSaved) {
    WriteConfig(TwoServers);
    auto settings = Make();
    ASSERT_TRUE(settings->Load());
    int starts = 0, stops = 0;
    settings->SetBgPictureUpdater(std::make_unique<CountingUpdater>(true, &starts, &stops));
    // A wrong root, an unclosed root, an empty text and text that is not XML.
    for (std::string_view bad : {"<Config><UpdateBGPic Ver='9'/></Config>",
                                 "<Settings><UpdateBGPic Ver='9'/>", "", "no xml at all"}) {
        EXPECT_FALSE(settings->ApplyReceivedConfig(bad)) << bad;
        // config.xml is left byte for byte as TwoServers wrote it.
        EXPECT_EQ(ReadConfig(), TwoServers) << bad;
    }
    EXPECT_EQ(starts, 0);
    // No version was taken from any of them, not even the 9 in the first two.
    EXPECT_EQ(settings->ReceivedBgVersion(), "");
    // A rejected received text shows no message.
    EXPECT_FALSE(ConfigMessageShown());
}

TEST_F(Settings, ASaveThatFailsIsReportedAndLeavesTheFile) {
    WriteConfig(TwoServers);
    auto settings = Make();
    ASSERT_TRUE(settings->Load());
    // A folder in the way of the new file: the rename cannot replace it.
    std::filesystem::remove(Folder.Path / "config.xml");
    std::filesystem::create_directory(Folder.Path / "config.xml");
    // ApplyReceivedConfig reports the failed save by returning false.
    EXPECT_FALSE(settings->ApplyReceivedConfig("<Settings><Server><Item>x</Item></Server></Settings>"));
    // The directory is still there, so the failed save removed nothing.
    EXPECT_TRUE(std::filesystem::is_directory(Folder.Path / "config.xml"));
}

} // namespace
