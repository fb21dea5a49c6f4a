#include "app/Settings.h"

#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Trace.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/ProgramDirectory.h"
#include "platform/system/Registry.h"
#include "platform/system/VersionRecord.h"
#include "xml/Atoi.h"

#include <algorithm>
#include <cstdlib>
#include <strings.h>
#include <vector>

namespace {

constexpr const char* ZbInfoFileName = "zbinfo.dat";
constexpr std::size_t ZbInfoSize = 16;
constexpr std::size_t ZbInfoTextSize = 12;
constexpr std::int32_t MaxServerTries = 3;

// A random index below count, from the C generator seeded with the tick count.
std::size_t RandomIndex(std::size_t count) {
    std::srand(plat::GetTickCount());
    return static_cast<std::size_t>(std::rand()) % count;
}

void TakeDword(const plat::RegistryKey& key, std::string_view name, std::int32_t& field) {
    // A value of another type is not a flag: the field keeps its value, as for a missing one.
    if (auto value = key.Query(name))
        if (auto number = value->AsDword())
            field = static_cast<std::int32_t>(*number);
}

} // namespace

CSettings::CSettings(std::filesystem::path programFile)
    : Program(std::move(programFile)), Folder(Program.parent_path()) {}

CSettings::~CSettings() {
    if (BgUpdater)
        BgUpdater->Stop();
}

void CSettings::SetBgPictureUpdater(std::unique_ptr<BgPictureUpdater> updater) {
    if (BgUpdater)
        BgUpdater->Stop();
    BgUpdater = std::move(updater);
}

bool CSettings::ParseConfigFile() {
    CXmlDocument document;
    if (!document.LoadFile(ConfigFile())) {
        plat::MessageBox(plat::HWND{}, "加载配置文件失败, 请联系技术支持!", AppName);
        return false;
    }
    // Read into a copy, so that a file with the wrong content leaves every list as it was.
    ConfigValues next = Values;
    if (!ReadConfigDocument(document, next))
        return false;
    Values = std::move(next);
    return true;
}

bool CSettings::Load() {
    const bool read = ParseConfigFile();
    if (IsLoaded)
        return true;
    IsLoaded = read;
    if (!IsLoaded)
        return false;
    ReadZbInfo();
    ReadFlags();
    ReadClientBuild();
    // A missing or unreadable list is an empty one; the user has bound nothing yet.
    LoadOutSoft(Folder / OutSoftFileName, OutSoft);
    return true;
}

void CSettings::ReadZbInfo() {
    auto bytes = plat::ReadWholeFile(Folder / ZbInfoFileName);
    if (!bytes)
        return; // no file: nothing is sent with the login
    const std::string_view data = std::string_view(*bytes).substr(0, ZbInfoSize);
    std::uint32_t flag = 0;
    for (std::size_t i = 0; i < std::min<std::size_t>(data.size(), 4); ++i)
        flag |= std::uint32_t{static_cast<unsigned char>(data[i])} << (8 * i);
    ZbFlag = static_cast<std::int32_t>(flag);
    const std::string_view text = data.size() > 4 ? data.substr(4, ZbInfoTextSize) : std::string_view{};
    ZbText = std::string(text.substr(0, text.find('\0')));
}

void CSettings::ReadFlags() {
    auto key = plat::RegistryKey::Open(FlagsKey);
    if (!key)
        return;
    TakeDword(*key, "ExitNotify", ExitNotify);
    TakeDword(*key, "ExitFlag", ExitFlag);
    TakeDword(*key, "ZeroZivoUser", ZeroZivoUser);
    TakeDword(*key, "UseProxy", UseProxy);
}

void CSettings::ReadClientBuild() {
    auto record = plat::ReadVersionRecord(Program);
    if (!record)
        return; // no record: build 0, like the record this release carries
    Build = AtoI(record->Get("PrivateBuild").value_or(""));
}

bool CSettings::SelectServer() {
    ServerList& list = UseProxy != 0 && !Values.ServerDX.empty() ? Values.ServerDX : Values.Server;
    std::int32_t least = 100;
    for (const ServerItem& item : list)
        least = std::min(least, item.UseCount);
    std::vector<ServerItem*> candidates;
    if (least < MaxServerTries)
        for (ServerItem& item : list)
            if (item.UseCount == least)
                candidates.push_back(&item);
    if (candidates.empty()) {
        Load();
        return false;
    }
    ServerItem& chosen = *candidates[RandomIndex(candidates.size())];
    Host = chosen.Text;
    Port = chosen.Port;
    ++chosen.UseCount;
    return true;
}

bool CSettings::SelectWebDomain() {
    std::vector<ServerItem*> candidates;
    for (ServerItem& item : Values.Domain)
        if (item.UseCount <= 0)
            candidates.push_back(&item);
    if (candidates.empty()) {
        Load();
        return false;
    }
    ServerItem& chosen = *candidates[RandomIndex(candidates.size())];
    ++chosen.UseCount;
    Domain = chosen.Text;
    Addresses = {
        Domain + "UserCenter/Validate.aspx?UserName=%s&Validate=%s&Version=%d",
        Domain + "Track3/CheckSession.aspx?v=%s",
        Domain + "Track/RePass.aspx?pwd=%s",
        Domain + "about/index.html",
        Domain + "Message/Message.aspx",
    };
    return true;
}

bool CSettings::ApplyReceivedConfig(std::string_view text) {
    CXmlDocument document;
    if (!document.Parse(text) || !document.FindElement() ||
        ::strcasecmp(document.TagName().c_str(), "Settings") != 0)
        return false;
    // The file keeps the version of the picture actually in place until the updater has fetched the
    // announced one and writes that version itself.
    const bool announcesPicture = document.FindChild("UpdateBGPic");
    if (announcesPicture) {
        ReceivedBgVer = document.ChildAttribute("Ver").value_or("");
        if (!document.SetChildAttribute("Ver", Values.UpdateBGPicVer))
            return false;
    }
    const bool saved = static_cast<bool>(document.SaveFile(ConfigFile()));
    if (announcesPicture && !ReceivedBgVer.empty() && ReceivedBgVer != Values.UpdateBGPicVer &&
        !BgUpdateStarted()) {
        const bool started = BgUpdater && BgUpdater->Start();
        plat::Trace(started ? "启动CUpdateBGThread线程成功！\n" : "启动CUpdateBGThread线程失败！\n");
    }
    return saved;
}

CSettings& GetSettings() {
    static CSettings settings(plat::ProgramPath());
    return settings;
}
