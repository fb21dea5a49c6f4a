// What the login dialog keeps between runs: the remembered credentials and the Guest flag (the Flags
// key), the start-with-the-system setting (the autostart entry), and the check boxes 1023 and 1024,
// written when the dialog's window goes.
#include "app/LoginDlg.h"

#include "app/Settings.h"
#include "app/ShellText.h"
#include "crypto/CredentialCipher.h"
#include "platform/MessageBox.h"
#include "platform/Trace.h"
#include "platform/system/Autostart.h"
#include "platform/system/ProgramDirectory.h"
#include "platform/system/Registry.h"

#include <cstdlib>
#include <optional>
#include <stdexcept>

using Tessal::Security::Cryptography::CredentialCipher;

namespace {

// The largest value the dialog reads, terminator included for texts.
constexpr std::size_t MaxValueBytes = 1024;

// Gives the value's text only when it has a string form and, counting a terminator, fits in
// MaxValueBytes: a 1023-character text passes, while a 1024-character one gives nullopt.
std::optional<std::string> ReadText(const plat::RegistryKey& key, std::string_view name) {
    auto value = key.Query(name);
    if (!value)
        return std::nullopt;
    auto text = value->AsString();
    if (!text || text->size() + 1 > MaxValueBytes)
        return std::nullopt;
    return text;
}

// Only binary values of at most MaxValueBytes bytes are returned; a value of another type, or a
// larger one, counts as absent.
std::optional<std::string> ReadBinary(const plat::RegistryKey& key, std::string_view name) {
    auto value = key.Query(name);
    if (!value || value->Type != plat::RegType::Binary || value->Data.size() > MaxValueBytes)
        return std::nullopt;
    return value->Data;
}

// Writes one value; a failure is traced and ends the caller's writing.
bool Write(plat::RegistryKey& key, std::string_view name, const plat::RegValue& value) {
    plat::Status written = key.Set(name, value);
    if (!written)
        TraceError("写注册表失败: ", written.GetError());
    return static_cast<bool>(written);
}

} // namespace

// Loading stops at the first missing or empty step and keeps whatever fields were already set. The
// controls are refreshed only when RegName was read, or when both the name and the password were
// decrypted.
void CLoginDlgV2::LoadLoginSettings() {
    auto key = plat::RegistryKey::Open(FlagsKey);
    if (!key)
        return;
    auto guest = key->Query("Guest");
    // A missing Guest value, or one that is not a DWORD, leaves GuestMode at 0, so the remembered
    // credentials are read.
    GuestMode = guest && guest->AsDword() ? static_cast<std::int32_t>(*guest->AsDword()) : 0;
    if (GuestMode != 0)
        return;
    auto remember = ReadText(*key, "1");
    if (!remember)
        return;
    // strtol gives 0 for text that is not a number, so such text is taken as "not remembered".
    RememberPassword = static_cast<std::int32_t>(std::strtol(remember->c_str(), nullptr, 10));
    if (RememberPassword == 0) {
        if (auto name = ReadText(*key, "RegName"))
            LoginUserName = *name;
        UserNameEdit = LoginUserName;
        RefreshControls();
        return;
    }
    auto name = ReadBinary(*key, "2");
    if (!name)
        return;
    LoginUserName = CredentialCipher::Decrypt(*name);
    if (LoginUserName.empty())
        return;
    UserNameEdit = LoginUserName;
    auto password = ReadBinary(*key, "3");
    if (!password)
        return;
    Password = CredentialCipher::Decrypt(*password);
    if (Password.empty())
        return;
    RefreshControls();
}

// Nothing is written before a login has been accepted. Each write goes ahead only when the one
// before it succeeded, so a failure leaves the later values as they were.
void CLoginDlgV2::SaveLoginSettings() {
    if (LoggedIn == 0)
        return;
    auto key = plat::RegistryKey::Create(FlagsKey);
    if (!key)
        return;
    if (!Write(*key, "Guest", plat::RegValue::FromDword(static_cast<std::uint32_t>(GuestMode.load()))))
        return;
    // Credentials are remembered only for a named user who asked for it; the user name is
    // encrypted with its surrounding white space trimmed.
    if (RememberPassword != 0 && GuestMode == 0) {
        std::string name, password;
        try {
            name = CredentialCipher::Encrypt(TrimWhiteSpace(LoginUserName));
            password = CredentialCipher::Encrypt(Password);
        } catch (const std::exception& error) {
            // Texts typed after the login may be longer than the cipher takes: nothing is remembered.
            plat::Trace(std::string("记住密码失败: ") + error.what());
            return;
        }
        // Values are written in the order 1, 2, 3, and each one only after the previous write
        // succeeded.
        if (Write(*key, "1", plat::RegValue::FromString("1")) &&
            Write(*key, "2", plat::RegValue::FromBinary(name)))
            Write(*key, "3", plat::RegValue::FromBinary(password));
        return;
    }
    if (!Write(*key, "1", plat::RegValue::FromString("0")))
        return;
    // The anonymous display name is never stored as RegName; when the edit is empty, the RegName
    // already stored is kept.
    if (!UserNameEdit.empty() && GuestMode == 0 && UserNameEdit != GuestDisplayName)
        Write(*key, "RegName", plat::RegValue::FromString(UserNameEdit));
}

// RunAtStartupFound records what was found in the autostart entry, so OnDestroy touches that entry
// only when the check box differs from it.
void CLoginDlgV2::ReadRunKey() {
    auto autostart = plat::Autostart::Open();
    if (!autostart) {
        RunAtStartup = 0;
        plat::Trace("打开HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run失败！\n");
    } else if (autostart->Read(AppName)) {
        RunAtStartup = 1;
        RefreshControls();
    } else {
        RunAtStartup = 0;
    }
    RunAtStartupFound = RunAtStartup;
}

void CLoginDlgV2::WriteRunKey(bool on) {
    ShowMessage("为了保存开机启动设置，本程序需要写注册表，监测注册表的程序可能会提醒您这一情况，请信任它。");
    auto autostart = plat::Autostart::Open();
    if (!autostart)
        return;
    // File names are case-sensitive here: an entry is this program's only when it names this very
    // file.
    const std::filesystem::path program = plat::ProgramPath();
    const std::optional<std::filesystem::path> current = autostart->Read(AppName);
    plat::Status done = plat::Ok{};
    // The entry is written only when it does not already name this program's path, and removed
    // only when it names exactly this path, so turning the setting off leaves an entry that names
    // another file alone.
    if (on && current != program)
        done = autostart->Write(AppName, program);
    else if (!on && current == program)
        done = autostart->Remove(AppName);
    if (!done)
        TraceError("写开机启动项失败: ", done.GetError());
}

void CLoginDlgV2::OnDestroy() {
    // The check boxes are read first, so RunAtStartup and the settings written below reflect what
    // the user last chose.
    TakeControlValues();
    if (RunAtStartup != RunAtStartupFound)
        WriteRunKey(RunAtStartup != 0);
    if (auto key = plat::RegistryKey::Open(FlagsKey)) {
        // UseProxy is written only when the ZeroZivoUser write succeeded.
        if (Write(*key, "ZeroZivoUser",
                  plat::RegValue::FromDword(static_cast<std::uint32_t>(Settings().ZeroZivoUser))))
            Write(*key, "UseProxy",
                  plat::RegValue::FromDword(static_cast<std::uint32_t>(Settings().UseProxy)));
    }
    SaveLoginSettings();
    StopHeartbeatTimer();
}
