/*
 * Parses the line-based action script. ParseScript splits the text into lines, skips blank and #
 * lines, and hands each remaining line to ParseLine. ParseLine reads the command word and its
 * arguments with Word and Integer, converts window names and typed text to GBK, and checks values
 * and ranges. The first error ends parsing, prefixed with its line number.
 */
#include "platform/Text.h"
#include "platform/headless/Headless.h"

#include <charconv>
#include <cmath>
#include <map>
#include <regex>

namespace plat::headless {
namespace {

constexpr std::uint32_t DefaultWaitMs = 10'000;

// Reads one argument: a "quoted text" (with \" and \\ escapes) or a word; advances `rest`.
Expected<std::string> Word(std::string_view& rest) {
    while (!rest.empty() && rest.front() == ' ')
        rest.remove_prefix(1);
    if (rest.empty())
        return Error{"an argument is missing"};
    std::string word;
    if (rest.front() == '"') {
        std::size_t i = 1;
        for (; i < rest.size() && rest[i] != '"'; ++i) {
            // A backslash that is the last character of the line is kept as is.
            if (rest[i] == '\\' && i + 1 < rest.size())
                ++i;
            word += rest[i];
        }
        if (i >= rest.size())
            return Error{"a quoted text is not closed"};
        rest.remove_prefix(i + 1);
        return word;
    }
    // find gives npos when no blank follows; min turns that into the whole rest.
    const std::size_t end = std::min(rest.find(' '), rest.size());
    word = std::string(rest.substr(0, end));
    rest.remove_prefix(end);
    return word;
}

Expected<int> Integer(std::string_view& rest) {
    auto word = Word(rest);
    if (!word)
        return word.GetError();
    int value = 0;
    auto [end, ec] = std::from_chars(word->data(), word->data() + word->size(), value);
    // The whole word must be consumed: "12x" is rejected, and so is "+5", since from_chars takes
    // no plus sign.
    if (ec != std::errc() || end != word->data() + word->size())
        return Error{"\"" + *word + "\" is not a number"};
    return value;
}

Status NothingMore(std::string_view rest) {
    // Only blanks may follow the last argument.
    if (rest.find_first_not_of(' ') != std::string_view::npos)
        return Error{"unexpected text at the end: " + std::string(rest)};
    return Ok{};
}

Expected<std::string> Gbk(std::string_view utf8) {
    auto gbk = Utf8ToGbk(utf8);
    if (!gbk)
        return Error{"the text cannot be written in the client's code page: " + std::string(utf8)};
    return gbk;
}

// The text after the command's fixed arguments: one blank separates it, everything else is kept.
std::string_view Rest(std::string_view rest) {
    if (!rest.empty() && rest.front() == ' ')
        rest.remove_prefix(1);
    return rest;
}

Status ParseLine(std::string_view line, Action& a) {
    using Kind = Action::Kind;
    static const std::map<std::string, Kind, std::less<>> kinds = {
        {"type", Kind::Type}, {"click", Kind::Click}, {"check", Kind::Check},       {"menu", Kind::Menu},
        {"tray", Kind::Tray}, {"close", Kind::Close}, {"minimize", Kind::Minimize}, {"answer", Kind::Answer},
        {"wait", Kind::Wait}, {"sleep", Kind::Sleep}, {"quit", Kind::Quit},
    };
    // ParseScript passes the line from its first non-blank, so Word always finds a command here.
    std::string_view rest = line;
    auto command = Word(rest);
    auto kind = kinds.find(*command);
    if (kind == kinds.end())
        return Error{"unknown action \"" + *command + "\""};
    a.What = kind->second;
    auto window = [&]() -> Status {
        auto name = Word(rest);
        if (!name)
            return Error{"the window is missing"};
        auto gbk = Gbk(*name);
        if (!gbk)
            return gbk.GetError();
        a.Window = *gbk;
        return Ok{};
    };
    auto number = [&](int& into) -> Status {
        auto value = Integer(rest);
        if (!value)
            return value.GetError();
        into = *value;
        return Ok{};
    };
    Status s = Ok{};
    switch (a.What) {
    case Kind::Type: {
        // The || chain stops at the first failing step, and s holds that step's error.
        if (!(s = window()) || !(s = number(a.Id)))
            return s;
        // Everything after the id is the text; it may be empty.
        auto text = Gbk(Rest(rest));
        if (!text)
            return text.GetError();
        a.Text = *text;
        return Ok{};
    }
    case Kind::Click:
        if (!(s = window()) || !(s = number(a.Id)))
            return s;
        return NothingMore(rest);
    case Kind::Check:
        if (!(s = window()) || !(s = number(a.Id)) || !(s = number(a.Value)))
            return s;
        if (a.Value != 0 && a.Value != 1)
            return Error{"check takes 0 or 1"};
        return NothingMore(rest);
    case Kind::Menu:
        if (!(s = window()) || !(s = number(a.Id)))
            return s;
        return NothingMore(rest);
    case Kind::Tray:
        // tray takes only the mouse message, no window.
        if (!(s = number(a.Id)))
            return s;
        return NothingMore(rest);
    case Kind::Close:
    case Kind::Minimize:
        if (!(s = window()))
            return s;
        return NothingMore(rest);
    case Kind::Answer:
        // Kept as UTF-8 and may be empty; the backend gives an empty answer the box's default
        // button or no file.
        a.Text = std::string(Rest(rest)); // UTF-8: a button name or a path
        return Ok{};
    case Kind::Wait: {
        // wait "REGEX" [SECONDS], or wait REGEX (the rest of the line, the default time-out).
        std::string_view body = Rest(rest);
        a.Millis = DefaultWaitMs;
        // Only the quoted form can carry a time-out; unquoted, the whole rest, blanks included, is
        // the pattern. Example: wait "ready" 2.5 gives pattern ready and Millis 2500.
        if (!body.empty() && body.front() == '"') {
            auto pattern = Word(rest);
            if (!pattern)
                return pattern.GetError();
            a.Text = *pattern;
            // Skips the blanks before the optional seconds.
            rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
            if (!rest.empty()) {
                double seconds = 0;
                auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), seconds);
                // The seconds must be the whole remaining text and greater than 0.
                if (ec != std::errc() || end != rest.data() + rest.size() || seconds <= 0)
                    return Error{"the time-out must be a number of seconds"};
                a.Millis = static_cast<std::uint32_t>(std::lround(seconds * 1000));
            }
        } else {
            a.Text = std::string(body);
        }
        // An empty quoted pattern "" is rejected too.
        if (a.Text.empty())
            return Error{"wait needs a pattern"};
        try {
            // Compiled here only to report a bad pattern at parse time; Perform compiles it again
            // for the wait.
            std::regex check(a.Text);
        } catch (const std::regex_error& e) {
            return Error{"bad pattern \"" + a.Text + "\": " + e.what()};
        }
        return Ok{};
    }
    case Kind::Sleep: {
        int ms = 0;
        if (!(s = number(ms)))
            return s;
        // Rejected because Millis is unsigned.
        if (ms < 0)
            return Error{"sleep takes milliseconds"};
        a.Millis = static_cast<std::uint32_t>(ms);
        return NothingMore(rest);
    }
    case Kind::Quit:
        return NothingMore(rest);
    }
    return Ok{};
}

} // namespace

Expected<std::vector<Action>> ParseScript(std::string_view utf8Text) {
    std::vector<Action> actions;
    // Counts every line, blank and comment lines included, so errors name the line as it stands in
    // the file.
    int number = 0;
    std::size_t start = 0;
    while (start < utf8Text.size()) {
        std::size_t end = utf8Text.find('\n', start);
        if (end == std::string_view::npos)
            end = utf8Text.size();
        std::string_view line = utf8Text.substr(start, end - start);
        // Text ending in '\n' leaves start at the size, so no empty last line is parsed.
        start = end + 1;
        ++number;
        // Lines ending in CRLF are accepted.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const std::size_t first = line.find_first_not_of(" \t");
        // Spaces and tabs may precede a command or a # comment.
        if (first == std::string_view::npos || line[first] == '#')
            continue;
        Action action;
        action.Line = number;
        Status parsed = ParseLine(line.substr(first), action);
        if (!parsed)
            return Error{"line " + std::to_string(number) + ": " + parsed.GetError().Message};
        actions.push_back(std::move(action));
    }
    return actions;
}

} // namespace plat::headless
