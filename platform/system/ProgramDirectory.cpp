/*
 * Locates the running executable and builds paths from GBK names relative to a folder. ProgramPath
 * prefers an override set by SetProgramPath, guarded by a mutex, and otherwise uses the
 * /proc/self/exe link, read once and cached. ProgramDirectory and ProgramFile are derived from it.
 * RelativeTo converts the name to UTF-8, refuses absolute and drive-letter names, and joins the
 * segments split on either slash, refusing "..".
 */
#include "platform/system/ProgramDirectory.h"

#include "platform/Text.h"

#include <cctype>
#include <mutex>
#include <string>
#include <system_error>

namespace plat {
namespace {

std::mutex OverrideMutex; // guards Override: tests set it while other threads may ask
std::filesystem::path Override;

// Read once: after an update has replaced the executable the link names a deleted file.
const std::filesystem::path& RunningExecutable() {
    // The language initialises a function-local static once, even when the first calls run
    // concurrently. If the link cannot be read, the path stays empty and ProgramDirectory is empty
    // as well.
    static const std::filesystem::path executable = [] {
        std::error_code error;
        std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
        return error ? std::filesystem::path() : path;
    }();
    return executable;
}

} // namespace

std::filesystem::path ProgramPath() {
    {
        // The inner scope releases the lock before the cached path is returned.
        std::lock_guard lock(OverrideMutex);
        if (!Override.empty())
            return Override;
    }
    return RunningExecutable();
}

std::filesystem::path ProgramDirectory() {
    return ProgramPath().parent_path();
}

void SetProgramPath(std::filesystem::path executable) {
    std::lock_guard lock(OverrideMutex);
    Override = std::move(executable);
}

Expected<std::filesystem::path> RelativeTo(const std::filesystem::path& base, std::string_view gbkName) {
    // Convert first: a GBK trail byte may equal "\" and must not split a character.
    Expected<std::string> name = GbkToUtf8(gbkName);
    if (!name)
        return name.GetError();
    if (!name->empty() && (name->front() == '\\' || name->front() == '/'))
        return Error{"not a relative name: " + *name};
    // A letter followed by ":" ("C:x") is treated as absolute and refused.
    if (name->size() >= 2 && std::isalpha(static_cast<unsigned char>(name->front())) && (*name)[1] == ':')
        return Error{"not a relative name: " + *name};

    std::filesystem::path result = base;
    std::size_t start = 0;
    // The "<=" lets the final segment, which ends at size(), be handled. Empty segments and "."
    // are skipped, so an empty name gives base itself. Example: "config\menu\menulist.xml" on "/p"
    // gives "/p/config/menu/menulist.xml". Any ".." is refused, even in "a/../b".
    while (start <= name->size()) {
        std::size_t end = name->find_first_of("\\/", start);
        if (end == std::string::npos)
            end = name->size();
        std::string segment = name->substr(start, end - start);
        if (segment == "..")
            return Error{"a relative name may not leave its folder: " + *name};
        if (!segment.empty() && segment != ".")
            result /= segment;
        start = end + 1;
    }
    return result;
}

Expected<std::filesystem::path> ProgramFile(std::string_view gbkName) {
    return RelativeTo(ProgramDirectory(), gbkName);
}

} // namespace plat
