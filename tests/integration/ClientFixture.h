#pragma once
// The real client against the simulators: the built client copied into a fresh program folder, the
// web site (which also writes the service menu and the login background there) and the quote source
// on free ports, and the client run headless with an action script. Every started process runs in a
// process group of its own and is killed with it.
#include "tests/integration/ChildProcess.h"
#include "tests/integration/Simulators.h"

#include "platform/Text.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <regex>
#include <sys/stat.h>

inline constexpr std::uint32_t LoginMs = 20'000;    // configuration request, notice call, login
inline constexpr std::uint32_t ReactionMs = 10'000; // the client reacting to something the server did

// The steps that log the demo account in from the login dialog.
inline const std::string LogInAsDemo = "wait window shown CLoginDlgV2\n"
                                       "type CLoginDlgV2 1000 demo\n"
                                       "type CLoginDlgV2 1001 demo123\n"
                                       "click CLoginDlgV2 1003\n"
                                       "wait \"window shown CMainFrame\" 20\n";
// Keeps the client running while the test acts; the test's end kills it.
inline const std::string StayRunning = "sleep 120000\n";

// The pattern, written in the tests' GBK, as the UTF-8 the event log and the simulators use.
inline std::regex Utf8Pattern(std::string_view gbk) {
    return std::regex(plat::GbkToUtf8Lossy(gbk));
}

class ClientIntegration : public testing::Test {
protected:
    ClientIntegration() {
        std::filesystem::create_directories(Program);
        std::filesystem::copy_file(QUILLON_EXECUTABLE, Program / "quillon");
        std::filesystem::create_directories(Folder.Path / "run");
        ::chmod((Folder.Path / "run").c_str(), 0700);
    }

    void StartServers(const std::vector<std::string>& quoteOptions = {}) {
        Web = std::make_unique<WebSiteSimulator>(Folder.Path, Program);
        Quote = std::make_unique<QuoteSourceSimulator>(Folder.Path, Web->Url(), Program / "config.xml",
                                                       quoteOptions);
    }

    // Runs the copied client with an action script.
    std::unique_ptr<ChildProcess> StartClient(const std::string& script, bool trace = false) {
        const std::filesystem::path file = Folder.Path / ("script" + std::to_string(++Scripts) + ".txt");
        std::ofstream(file) << script;
        std::vector<std::string> argv{(Program / "quillon").string(), "--headless", "--script",
                                      file.string()};
        if (trace)
            argv.push_back("--trace");
        return std::make_unique<ChildProcess>(
            argv,
            std::map<std::string, std::string>{{"XDG_CONFIG_HOME", (Folder.Path / "config").string()},
                                               {"XDG_RUNTIME_DIR", (Folder.Path / "run").string()}},
            Folder.Path / ("client" + std::to_string(Scripts) + ".log"));
    }

    // Waits for an event line; on failure the client's whole log is shown.
    std::size_t Expect(ChildProcess& client, std::string_view gbkPattern, std::uint32_t timeoutMs,
                       std::size_t from = 0) {
        auto found = client.WaitForLine(Utf8Pattern(gbkPattern), timeoutMs, from);
        if (!found) {
            std::string log;
            for (const std::string& line : client.Lines())
                log += "  " + line + "\n";
            ADD_FAILURE() << "no event line matching " << plat::GbkToUtf8Lossy(gbkPattern) << " in:\n" << log;
            return client.Lines().size();
        }
        return *found;
    }

    bool Logged(ChildProcess& client, std::string_view gbkPattern, std::size_t from = 0) {
        const auto lines = client.Lines();
        const std::regex pattern = Utf8Pattern(gbkPattern);
        for (std::size_t i = from; i < lines.size(); ++i) {
            if (std::regex_search(lines[i], pattern))
                return true;
        }
        return false;
    }

    // A control command that must succeed; its reply without "OK ".
    std::string Control(const std::string& command) {
        const std::string reply = Quote->Control().Command(command);
        EXPECT_TRUE(reply.starts_with("OK")) << command << ": " << reply;
        return reply.size() > 3 ? reply.substr(3) : std::string();
    }

    TempFolder Folder;
    const std::filesystem::path Program = Folder.Path / "program";
    std::unique_ptr<WebSiteSimulator> Web;
    std::unique_ptr<QuoteSourceSimulator> Quote;
    int Scripts = 0;
};
