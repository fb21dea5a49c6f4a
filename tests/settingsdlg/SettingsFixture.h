#pragma once
// The settings dialogs over real parts: a program folder with config.xml in a temporary folder, the
// registry hive and the autostart folder there too, the program's built-in resources, and a person
// who answers message boxes through the headless backend.
#include "app/Settings.h"
#include "platform/Backend.h"
#include "platform/MessageLoop.h"
#include "platform/headless/Headless.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/Autostart.h"
#include "platform/system/ProgramDirectory.h"
#include "platform/system/Registry.h"
#include "resources/Resources.h"
#include "tests/outsoft/Person.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

class SettingsFixture : public testing::Test {
protected:
    SettingsFixture() {
        static const plat::Status resources = resources::LoadProgramResources();
        EXPECT_TRUE(resources) << resources.GetError().Message;
        plat::SetRegistryFile(Folder.Path / "registry");
        plat::SetAutostartFolder(Folder.Path / "autostart");
        plat::SetProgramPath(Folder.Path / "quillon");
        EXPECT_TRUE(plat::WriteFileAtomically(Folder.Path / "config.xml",
                                              "<Settings><Server><Item Port=\"9\">127.0.0.1</Item></Server>"
                                              "<Domain>http://127.0.0.1:9/</Domain></Settings>"));
        plat::InstallBackend(Backend);
    }
    ~SettingsFixture() override {
        plat::InstallBackend(nullptr);
        plat::SetProgramPath({});
        plat::SetAutostartFolder({});
        plat::Msg left; // a quit a failed step left behind
        while (plat::PeekMessage(left)) {
        }
    }

    // The Flags key, as a saved login leaves it.
    static void CreateFlagsKey() { ASSERT_TRUE(plat::RegistryKey::Create(FlagsKey)); }
    static std::optional<std::uint32_t> Flag(std::string_view name) {
        auto key = plat::RegistryKey::Open(FlagsKey);
        if (!key)
            return std::nullopt;
        auto value = key->Query(name);
        return value ? value->AsDword() : std::nullopt;
    }
    // The program the autostart entry starts, if there is one.
    static std::optional<std::filesystem::path> AutostartEntry() {
        auto autostart = plat::Autostart::Open();
        return autostart ? autostart->Read(AppName) : std::nullopt;
    }

    TempFolder Folder;
    CSettings Config{Folder.Path / "quillon"};
    std::shared_ptr<plat::headless::HeadlessBackend> Backend =
        std::make_shared<plat::headless::HeadlessBackend>(true);
};
