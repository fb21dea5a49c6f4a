/*
 * Manages desktop autostart entries: one ".desktop" file per application name, in a folder chosen
 * by AutostartFolder. Autostart::Open creates and checks the folder. Read, Write and Remove each
 * map a GBK name to a file through EntryFile. Write quotes the program, escapes it and the name as
 * values, and replaces the file atomically. Read undoes the value escapes in ParseEntry and then
 * pulls the program out of Exec with FirstArgument. The folder override is shared state guarded by
 * FolderMutex.
 */
#include "platform/system/Autostart.h"

#include "platform/Text.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/UserFolders.h"

#include <cerrno>
#include <cstring>
#include <mutex>
#include <system_error>
#include <unistd.h>

namespace plat {
namespace {

std::mutex FolderMutex; // guards FolderOverride
std::filesystem::path FolderOverride;

// Escapes of a desktop-entry string value.
std::string EscapeValue(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    // Only a leading space is escaped: " a b" becomes "\sa b". ParseEntry trims spaces after "=",
    // so an unescaped leading space would be lost, while inner spaces survive.
    if (!out.empty() && out.front() == ' ')
        out.replace(0, 1, "\\s");
    return out;
}

// Reverses EscapeValue: "\s", "\n", "\t" and "\r" become their characters, and any other escaped
// character stands for itself, so "\\" gives one backslash. A backslash at the very end is kept as
// it is.
std::string UnescapeValue(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        switch (text[++i]) {
        case 's':
            out += ' ';
            break;
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        default:
            out += text[i];
        }
    }
    return out;
}

// The program as the first, quoted argument of an Exec line; "%" would start a field code.
std::string QuoteProgram(const std::string& program) {
    std::string out = "\"";
    for (char c : program) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            out += '\\';
        out += c;
        if (c == '%')
            out += '%';
    }
    return out + "\"";
}

// The first argument of an Exec line (after the value's own escapes were undone).
std::string FirstArgument(std::string_view exec) {
    std::string argument;
    std::size_t i = exec.find_first_not_of(' ');
    if (i == std::string_view::npos)
        return argument;
    bool quoted = exec[i] == '"';
    for (i += quoted ? 1 : 0; i < exec.size(); ++i) {
        char c = exec[i];
        if (quoted && c == '"')
            break;
        if (!quoted && c == ' ')
            break;
        if (quoted && c == '\\' && i + 1 < exec.size())
            c = exec[++i];
        else if (c == '%' && i + 1 < exec.size() && exec[i + 1] == '%')
            ++i;
        argument += c;
    }
    return argument;
}

// Holds only what Read needs; Exec is stored with its value escapes already undone.
struct EntryFields {
    bool IsEntry = false; // has the [Desktop Entry] group
    bool Hidden = false;
    std::string Exec;
};

// Lines are split on "\n" and a trailing "\r" is dropped, so files with CRLF line ends parse as
// well. Keys count only inside the "[Desktop Entry]" group. Trailing spaces of the key and leading
// spaces of the value are trimmed. If a key repeats, its last value wins. Hidden is set only for
// the exact text "true".
EntryFields ParseEntry(std::string_view text) {
    EntryFields fields;
    bool inEntryGroup = false;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // end + 1 skips the newline; a last line without one takes the rest of the text.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!line.empty() && line.front() == '[') {
            // Any other group header ends the entry group, so keys of later groups are ignored.
            inEntryGroup = line == "[Desktop Entry]";
            fields.IsEntry = fields.IsEntry || inEntryGroup;
            continue;
        }
        std::size_t equals = line.find('=');
        if (!inEntryGroup || equals == std::string_view::npos)
            continue;
        std::string_view key = line.substr(0, equals);
        std::string_view value = line.substr(equals + 1);
        while (!key.empty() && key.back() == ' ')
            key.remove_suffix(1);
        while (!value.empty() && value.front() == ' ')
            value.remove_prefix(1);
        if (key == "Exec")
            fields.Exec = UnescapeValue(value);
        else if (key == "Hidden")
            fields.Hidden = value == "true";
    }
    return fields;
}

} // namespace

void SetAutostartFolder(std::filesystem::path folder) {
    std::lock_guard lock(FolderMutex);
    FolderOverride = std::move(folder);
}

std::filesystem::path AutostartFolder() {
    std::lock_guard lock(FolderMutex);
    // Without an override, UserConfigFolder is asked again on each call.
    return FolderOverride.empty() ? UserConfigFolder() / "autostart" : FolderOverride;
}

// create_directories also succeeds when the folder already exists. access then checks write and
// search permission for the real user, because creating a file inside a folder needs both.
Expected<Autostart> Autostart::Open() {
    std::filesystem::path folder = AutostartFolder();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        return Error{"the autostart folder " + folder.string() + " is not writable: " + error.message()};
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return Error{"the autostart folder " + folder.string() + " is not writable: " + std::strerror(errno)};
    return Autostart(std::move(folder));
}

// The name is converted from GBK first, so the checks see UTF-8. Empty names, ".", ".." and names
// containing "/" are refused so the file stays directly in Folder; e.g. "Foo" gives
// "<Folder>/Foo.desktop".
Expected<std::filesystem::path> Autostart::EntryFile(std::string_view gbkName) const {
    Expected<std::string> name = GbkToUtf8(gbkName);
    if (!name)
        return name.GetError();
    if (name->empty() || name->find('/') != std::string::npos || *name == "." || *name == "..")
        return Error{"not a name for an autostart entry: " + *name};
    return Folder / (*name + ".desktop");
}

// Every failure counts as absent: a bad name, a missing or unreadable file, a file without the
// entry group, or Hidden=true.
std::optional<std::filesystem::path> Autostart::Read(std::string_view gbkName) const {
    Expected<std::filesystem::path> file = EntryFile(gbkName);
    if (!file)
        return std::nullopt;
    Expected<std::string> text = ReadWholeFile(*file);
    if (!text)
        return std::nullopt;
    EntryFields fields = ParseEntry(*text);
    if (!fields.IsEntry || fields.Hidden)
        return std::nullopt;
    return std::filesystem::path(FirstArgument(fields.Exec));
}

Status Autostart::Write(std::string_view gbkName, const std::filesystem::path& program) const {
    Expected<std::filesystem::path> file = EntryFile(gbkName);
    if (!file)
        return file.GetError();
    // Name is taken from the file's stem, i.e. the converted UTF-8 name, not the GBK input.
    std::string text = "[Desktop Entry]\n"
                       "Type=Application\n"
                       "Name=" +
                       EscapeValue(file->stem().string()) +
                       "\n"
                       "Exec=" +
                       EscapeValue(QuoteProgram(program.string())) +
                       "\n"
                       "X-GNOME-Autostart-enabled=true\n";
    return WriteFileAtomically(*file, text, 0644);
}

Status Autostart::Remove(std::string_view gbkName) const {
    Expected<std::filesystem::path> file = EntryFile(gbkName);
    if (!file)
        return file.GetError();
    // ENOENT counts as success, so Remove may be called for an entry that was never written.
    if (::unlink(file->c_str()) != 0 && errno != ENOENT)
        return Error{"cannot remove " + file->string() + ": " + std::strerror(errno)};
    return Ok{};
}

} // namespace plat
