/*
 * Reads resource text into a ResourceSet and keeps the installed resources for lookup.
 * ParseResources runs a Parser over the text line by line, with Tokenize cutting each line into
 * tokens. Parser keeps an open dialog, or a stack of open menu lists, so lines inside a block go
 * to that block's handler until its end line. InstallResources merges a set into maps keyed by id
 * under one mutex, and the lookups hand out copies.
 */
#include "platform/Resources.h"

#include "platform/Backend.h"
#include "platform/Text.h"

#include <cstdlib>
#include <map>
#include <mutex>

namespace plat {
namespace {

// One line cut into words and "quoted texts" (with \" \\ \n escapes); # starts a comment.
struct Token {
    std::string Text;
    // Tells a quoted text from a bare word, so a word never stands where a text is expected and
    // the reverse.
    bool Quoted = false;
};

// Only a # that starts a token begins a comment; inside a bare word such as colour=#FF8000, or
// inside quotes, it is kept. A quoted text ends at its closing quote even with no space after it.
Expected<std::vector<Token>> Tokenize(std::string_view line) {
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            Token token{"", true};
            ++i;
            for (;;) {
                if (i >= line.size())
                    return Error{"a quoted text is not closed"};
                if (line[i] == '"')
                    break;
                if (line[i] == '\\' && i + 1 < line.size()) {
                    ++i;
                    token.Text += line[i] == 'n' ? '\n' : line[i];
                } else {
                    token.Text += line[i];
                }
                ++i;
            }
            ++i;
            tokens.push_back(std::move(token));
        } else {
            std::size_t end = line.find_first_of(" \t\r", i);
            if (end == std::string_view::npos)
                end = line.size();
            tokens.push_back(Token{std::string(line.substr(i, end - i)), false});
            i = end;
        }
    }
    return tokens;
}

// The empty check matters because strtol leaves end on the terminator of an empty text, which
// would pass as 0. Base 0 also reads 0x hex and leading-zero octal, so 010 is 8.
Expected<int> Number(const Token& token) {
    if (token.Quoted || token.Text.empty())
        return Error{"a number is expected, not \"" + token.Text + "\""};
    char* end = nullptr;
    const long value = std::strtol(token.Text.c_str(), &end, 0);
    if (*end != '\0')
        return Error{"\"" + token.Text + "\" is not a number"};
    return static_cast<int>(value);
}

// Only quoted tokens are texts; their UTF-8 is converted to GBK here, so every template text is
// stored as GBK.
Expected<std::string> Text(const Token& token) {
    if (!token.Quoted)
        return Error{"a quoted text is expected, not " + token.Text};
    return Utf8ToGbk(token.Text);
}

// The transparent comparator lets the maps be searched with any string-like key; Kinds maps the
// KIND word of a control line.
const std::map<std::string, ControlKind, std::less<>> Kinds = {
    {"label", ControlKind::Label},         {"static", ControlKind::Static},
    {"picture", ControlKind::Picture},     {"link", ControlKind::Link},
    {"edit", ControlKind::Edit},           {"password", ControlKind::Password},
    {"button", ControlKind::Button},       {"check", ControlKind::CheckBox},
    {"radio", ControlKind::Radio},         {"group", ControlKind::GroupBox},
    {"list", ControlKind::ListView},       {"progress", ControlKind::Progress},
    {"statusbar", ControlKind::StatusBar}, {"browser", ControlKind::Browser},
};

const std::map<std::string, std::uint32_t, std::less<>> DialogStyles = {
    {"popup", WS_POPUP},
    {"child", WS_CHILD},
    {"visible", WS_VISIBLE},
    {"caption", WS_CAPTION},
    {"sysmenu", WS_SYSMENU},
    {"modalframe", DS_MODALFRAME},
    {"centered", DS_CENTER},
    {"minimizebox", WS_MINIMIZEBOX},
    {"maximizebox", WS_MAXIMIZEBOX},
    {"thickframe", WS_THICKFRAME},
    {"border", WS_BORDER},
};

// Control option words that each set one style bit; hidden, notify and default are handled apart,
// since they clear a bit or set a flag.
const std::map<std::string, std::uint32_t, std::less<>> ControlStyles = {
    {"disabled", WS_DISABLED},       {"group", WS_GROUP}, {"tabstop", WS_TABSTOP}, {"border", WS_BORDER},
    {"autohscroll", ES_AUTOHSCROLL},
};

// Reads an option "name=value" of a control.
Status ControlOption(const Token& token, ControlTemplate& control) {
    const std::string& word = token.Text;
    // The flag words are tested before the style table, and the bitmap= and colour= forms after
    // it, so a word matching none is an error.
    if (word == "notify") {
        control.Notify = true;
    } else if (word == "default") {
        control.DefaultButton = true;
    } else if (word == "hidden") {
        // Clears the WS_VISIBLE that ControlTemplate has by default.
        control.Style &= ~WS_VISIBLE;
    } else if (auto style = ControlStyles.find(word); style != ControlStyles.end()) {
        control.Style |= style->second;
    } else if (word.starts_with("bitmap=")) {
        // The value is wrapped as a bare token so Number accepts it; bitmap= with nothing after it
        // fails as an empty number.
        auto id = Number(Token{word.substr(7)});
        if (!id)
            return id.GetError();
        control.Picture = *id;
    } else if (word.starts_with("colour=#") && word.size() == 14) {
        char* end = nullptr;
        const unsigned long rgb = std::strtoul(word.c_str() + 8, &end, 16);
        if (*end != '\0')
            return Error{"bad colour " + word};
        // Bytes from high to low are red, green, blue: #FF8000 gives 255, 128, 0.
        control.TextColour = Rgb(static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                                 static_cast<std::uint8_t>(rgb));
    } else {
        return Error{"unknown control option " + word};
    }
    return Ok{};
}

class Parser {
public:
    Expected<ResourceSet> Run(std::string_view text) {
        std::size_t start = 0;
        // Using <= lets a last line with no newline be read; a text ending in a newline gives one
        // more empty line, which has no tokens.
        while (start <= text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string_view::npos)
                end = text.size();
            // Counted before the line is parsed, so after a failure it holds the number of the
            // failing line, starting from 1.
            ++LineNumber;
            auto tokens = Tokenize(text.substr(start, end - start));
            if (!tokens)
                return tokens.GetError();
            if (!tokens->empty()) {
                Status status = Line(*tokens);
                if (!status)
                    return status.GetError();
            }
            start = end + 1;
        }
        if (Dialog || !Menus.empty())
            return Error{"the last block has no end"};
        return std::move(Set);
    }

    int LineNumber = 0;

private:
    Status Line(const std::vector<Token>& t) {
        // Run passes only non-empty token lists, so t[0] exists. An open dialog is checked first,
        // then an open menu, so dialog and menu blocks never nest in each other.
        const std::string& word = t[0].Text;
        if (Dialog)
            return DialogLine(word, t);
        if (!Menus.empty())
            return MenuLine(word, t);
        if (word == "dialog" && t.size() == 2) {
            auto id = Number(t[1]);
            if (!id)
                return id.GetError();
            Dialog = DialogTemplate{};
            Dialog->Id = *id;
            return Ok{};
        }
        if (word == "menu" && t.size() == 2) {
            auto id = Number(t[1]);
            if (!id)
                return id.GetError();
            Set.Menus.push_back(Menu{*id, {}});
            Menus.push_back(&Set.Menus.back().Items);
            return Ok{};
        }
        if (word == "string" && t.size() == 3) {
            auto id = Number(t[1]);
            auto value = Text(t[2]);
            if (!id)
                return id.GetError();
            if (!value)
                return value.GetError();
            Set.Strings.emplace_back(*id, *value);
            return Ok{};
        }
        return Error{"expected dialog ID, menu ID or string ID \"TEXT\""};
    }

    Status DialogLine(const std::string& word, const std::vector<Token>& t) {
        DialogTemplate& d = *Dialog;
        if (word == "end" && t.size() == 1) {
            // The template moves into the set only at end; Dialog is reset so the next line is
            // read at the top level.
            Set.Dialogs.push_back(std::move(d));
            Dialog.reset();
            return Ok{};
        }
        if (word == "caption" && t.size() == 2) {
            auto caption = Text(t[1]);
            if (!caption)
                return caption.GetError();
            d.Caption = *caption;
            return Ok{};
        }
        if (word == "size" && t.size() == 3) {
            auto w = Number(t[1]);
            auto h = Number(t[2]);
            if (!w || !h)
                return Error{"size needs two numbers"};
            d.Width = *w;
            d.Height = *h;
            return Ok{};
        }
        if (word == "style" && t.size() >= 2) {
            // The style line replaces the default WS_POPUP rather than adding to it: style popup
            // caption gives WS_POPUP | WS_CAPTION.
            d.Style = 0;
            for (std::size_t i = 1; i < t.size(); ++i) {
                auto style = DialogStyles.find(t[i].Text);
                if (style == DialogStyles.end())
                    return Error{"unknown dialog style " + t[i].Text};
                d.Style |= style->second;
            }
            return Ok{};
        }
        if (word == "font" && t.size() == 3) {
            auto size = Number(t[1]);
            auto name = Text(t[2]);
            if (!size)
                return size.GetError();
            if (!name)
                return name.GetError();
            d.FontSize = *size;
            d.FontName = *name;
            return Ok{};
        }
        if (word == "icon" && t.size() == 2) {
            auto icon = Number(t[1]);
            if (!icon)
                return icon.GetError();
            d.Icon = *icon;
            return Ok{};
        }
        // Eight tokens are the minimum: control, ID, KIND, TEXT and the four numbers X Y W H.
        if (word == "control" && t.size() >= 8)
            return ControlLine(t);
        return Error{"expected caption, size, style, font, icon, control or end"};
    }

    // control ID KIND "TEXT" X Y W H [OPTIONS]
    Status ControlLine(const std::vector<Token>& t) {
        ControlTemplate c;
        auto id = Number(t[1]);
        if (!id)
            return id.GetError();
        c.Id = *id;
        auto kind = Kinds.find(t[2].Text);
        if (kind == Kinds.end())
            return Error{"unknown control kind " + t[2].Text};
        c.Kind = kind->second;
        auto text = Text(t[3]);
        if (!text)
            return text.GetError();
        c.Text = *text;
        int box[4];
        for (int i = 0; i < 4; ++i) {
            auto n = Number(t[static_cast<std::size_t>(4 + i)]);
            if (!n)
                return n.GetError();
            box[i] = *n;
        }
        // Width and height become right and bottom edges: X 10, Y 20, W 50, H 14 give left 10, top
        // 20, right 60, bottom 34.
        c.Bounds = Rect{box[0], box[1], box[0] + box[2], box[1] + box[3]};
        for (std::size_t i = 8; i < t.size(); ++i) {
            Status option = ControlOption(t[i], c);
            if (!option)
                return option;
        }
        Dialog->Controls.push_back(std::move(c));
        return Ok{};
    }

    Status MenuLine(const std::string& word, const std::vector<Token>& t) {
        // The innermost open list: the menu itself or the pop-up opened last.
        std::vector<MenuItem>& items = *Menus.back();
        if (word == "end" && t.size() == 1) {
            // Closes one level; when the menu's own list is popped the stack is empty and lines go
            // back to the top level.
            Menus.pop_back();
            return Ok{};
        }
        if (word == "separator" && t.size() == 1) {
            // A default MenuItem has empty text, command 0 and no pop-up, which is exactly what
            // IsSeparator checks.
            items.push_back(MenuItem{});
            return Ok{};
        }
        if (word == "popup" && t.size() == 2) {
            auto text = Text(t[1]);
            if (!text)
                return text.GetError();
            items.push_back(MenuItem{*text, 0, false, {}});
            Menus.push_back(&items.back().Popup);
            return Ok{};
        }
        // A fourth token is allowed only as the word default, and it sets the item's Default flag.
        if (word == "item" && (t.size() == 3 || (t.size() == 4 && t[3].Text == "default"))) {
            auto command = Number(t[1]);
            auto text = Text(t[2]);
            if (!command)
                return command.GetError();
            if (!text)
                return text.GetError();
            items.push_back(MenuItem{*text, static_cast<UINT>(*command), t.size() == 4, {}});
            return Ok{};
        }
        return Error{"expected item COMMAND \"TEXT\" [default], popup \"TEXT\", separator or end"};
    }

    ResourceSet Set;
    // Engaged from a dialog line to its end line; while engaged every line belongs to the dialog.
    std::optional<DialogTemplate> Dialog;
    // The item lists of the open menu and pop-ups. Set.Menus is a vector: a new menu may move older
    // ones, but only the newest menu is ever open, and its items move only when they are complete.
    std::vector<std::vector<MenuItem>*> Menus;
};

std::mutex ResourcesMutex; // guards the tables below
// Keyed by id, so installing a set whose id is already present replaces the older entry.
std::map<int, DialogTemplate> Dialogs;
std::map<int, Menu> Menus;
std::map<int, std::string> Strings;

} // namespace

Expected<ResourceSet> ParseResources(std::string_view utf8Text, std::string_view sourceName) {
    Parser parser;
    auto set = parser.Run(utf8Text);
    // The error is prefixed with the source name and the line number where parsing stopped,
    // separated by colons.
    if (!set)
        return Error{std::string(sourceName) + ":" + std::to_string(parser.LineNumber) + ": " +
                     set.GetError().Message};
    return set;
}

void InstallResources(ResourceSet set) {
    std::lock_guard lock(ResourcesMutex);
    for (auto& dialog : set.Dialogs)
        Dialogs[dialog.Id] = std::move(dialog);
    for (auto& menu : set.Menus)
        Menus[menu.Id] = std::move(menu);
    for (auto& [id, text] : set.Strings)
        Strings[id] = std::move(text);
}

Expected<DialogTemplate> FindDialogTemplate(int id) {
    std::lock_guard lock(ResourcesMutex);
    auto found = Dialogs.find(id);
    if (found == Dialogs.end())
        return Error{"no dialog template " + std::to_string(id)};
    // Returned by copy while the lock is held, so the caller keeps no reference into a map that a
    // later install could change.
    return found->second;
}

Expected<Menu> LoadMenu(int id) {
    std::lock_guard lock(ResourcesMutex);
    auto found = Menus.find(id);
    if (found == Menus.end())
        return Error{"no menu " + std::to_string(id)};
    return found->second;
}

std::string LoadString(int id) {
    std::lock_guard lock(ResourcesMutex);
    auto found = Strings.find(id);
    return found == Strings.end() ? std::string() : found->second;
}

Rect DialogUnitsToPixels(const DialogTemplate& dialog, const Rect& units) {
    const Point base = GetBackend().DialogBaseUnits(dialog.FontName, dialog.FontSize);
    // Horizontal units are quarters of the base width and vertical ones eighths of the base
    // height, multiplied before dividing: with base 8 by 16, left 10 becomes 20 and top 20 becomes
    // 40.
    auto x = [&](int v) { return v * base.X / 4; };
    auto y = [&](int v) { return v * base.Y / 8; };
    return Rect{x(units.Left), y(units.Top), x(units.Right), y(units.Bottom)};
}

} // namespace plat
