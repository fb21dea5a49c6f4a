#pragma once
// CSettings: the one configuration object of the process. It reads config.xml, zbinfo.dat and the
// persisted flags, keeps the server and web-domain lists, chooses the server and the web domain of
// each login attempt, builds the page addresses from the chosen domain, and replaces config.xml with
// the configuration the quote source sends.
//
// Threads: used by the login thread (Load, the selections, ApplyReceivedConfig) and the main thread
// (start-up, main window, settings dialog, client panel) without a lock: the selections and Load run
// on the login thread while the user logs in, and the main thread reads the results afterwards. Only
// the two window pointers, set and read across threads at any time, are atomic.
#include "app/ConfigFile.h"
#include "outsoft/OutSoftList.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

class CMainFrame;
class CClientDlg;

// The product name, and the company key under which its per-user settings live.
inline constexpr std::string_view AppName = "Quillon个股智能跟踪系统";
// The persisted flags (registry, current user).
inline constexpr std::string_view FlagsKey = "Software\\Marrowby\\Quillon个股智能跟踪系统\\Flags";

// Help page of the service (command 32811 of the main window). Not built from the web domain: the
// help pages stay at the company's own site whichever domain serves the logins.
inline constexpr std::string_view HelpAddress = "http://www.marrowby.com.cn/help/index.html";

// The page address templates, each the chosen web domain followed by a fixed text; the
// placeholders are filled by the address builders.
struct PageAddresses {
    std::string Validation;   // web session check: UserName, Validate, Version
    std::string SessionCheck; // session recovery: v
    std::string Notice;       // login notice: pwd
    std::string About;
    std::string Message; // click on the blinking tray icon
};

// The background-picture updater as the configuration sees it; the update code provides it.
class BgPictureUpdater {
public:
    virtual ~BgPictureUpdater() = default;
    // Starts one run on a thread of its own; false when it could not start. Never runs twice at once:
    // a start while a run is still going returns false.
    virtual bool Start() = 0;
    // Ends a run, waiting for it without a time limit.
    virtual void Stop() = 0;
};

class CSettings {
public:
    // The configuration of the program installed at programFile: its folder holds config.xml,
    // zbinfo.dat and OutSoft.xml, and its version record gives ClientBuild.
    explicit CSettings(std::filesystem::path programFile);
    // Stops the background-picture updater, waiting for a running download.
    ~CSettings();
    CSettings(const CSettings&) = delete;
    CSettings& operator=(const CSettings&) = delete;

    // Reads config.xml again (every use count back to 0); the first successful call also reads
    // zbinfo.dat, the flags, ClientBuild and the bound software list. A file that cannot be read
    // shows a message and changes nothing. Returns Loaded.
    bool Load();
    // Chooses CurrentHost and CurrentPort among the least-tried servers (each at most three times per
    // reading); false, after reading config.xml again, when all are used up.
    bool SelectServer();
    // Chooses WebDomain among the untried domains and builds the page addresses; false, after
    // reading config.xml again, when all are used up.
    bool SelectWebDomain();
    // Saves the configuration text from the quote source as config.xml, keeping the version of the
    // background picture in place; starts the picture updater when the text announces another one.
    // The lists in memory do not change until the next Load.
    bool ApplyReceivedConfig(std::string_view text);

    // Installed by the update code at start-up, before the login thread can receive a configuration.
    void SetBgPictureUpdater(std::unique_ptr<BgPictureUpdater> updater);

    const std::filesystem::path& ProgramDirectory() const { return Folder; }
    std::filesystem::path ConfigFile() const { return Folder / ConfigFileName; }

    const ConfigValues& Config() const { return Values; }
    bool Loaded() const { return IsLoaded; }
    const std::string& CurrentHost() const { return Host; }
    std::int32_t CurrentPort() const { return Port; }
    const std::string& WebDomain() const { return Domain; }
    const PageAddresses& Pages() const { return Addresses; }
    std::int32_t ClientBuild() const { return Build; }
    std::int32_t ZbInfoFlag() const { return ZbFlag; }
    const std::string& ZbInfoText() const { return ZbText; } // up to its NUL, at most 12 bytes
    const std::string& ReceivedBgVersion() const { return ReceivedBgVer; }
    bool BgUpdateStarted() const { return false; } // never set: each new announcement starts a run

    // Values other parts of the program set.
    std::string SessionKey;        // from the accepted login reply
    std::int32_t ExitNotify = 0;   // the settings dialog has been saved once
    std::int32_t ExitFlag = 0;     // close choice: 0 minimise, 1 log in again, 2 exit
    std::int32_t ZeroZivoUser = 0; // login dialog check box 1023: use UpdateList1
    std::int32_t UseProxy = 0;     // login dialog check box 1024: use the ServerDX list
    OutSoftList OutSoft;           // the bound software
    std::atomic<CMainFrame*> MainWindow{nullptr};
    std::atomic<CClientDlg*> ClientPanel{nullptr};

private:
    bool ParseConfigFile();
    void ReadZbInfo();
    void ReadFlags();
    void ReadClientBuild();

    const std::filesystem::path Program;
    const std::filesystem::path Folder;
    ConfigValues Values;
    bool IsLoaded = false;
    std::string Host;
    std::int32_t Port = 0;
    std::string Domain;
    PageAddresses Addresses;
    std::int32_t Build = 0;
    std::int32_t ZbFlag = 0;
    std::string ZbText;
    std::string ReceivedBgVer;
    std::unique_ptr<BgPictureUpdater> BgUpdater;
};

// The process-wide configuration of the running program, created on first use.
CSettings& GetSettings();
