/*
 * Edits and reads a status bar's panes in the window model through Mutate and Read. Each setter
 * gives Mutate a change lambda that returns false both when it refuses the edit and when nothing
 * differs, so whether the bar and index were valid is captured separately in `ok` and returned to
 * the caller. The second lambda builds the event text from the updated record.
 */
#include "platform/StatusBar.h"

#include "platform/EventLog.h"
#include "platform/WindowModel.h"

namespace plat {

using namespace detail;

namespace {

bool IsBar(const WindowRecord& r) {
    return r.State.Kind == ControlKind::StatusBar;
}

} // namespace

// Pane lines are gathered in the second lambda and logged only after Mutate returns. That lambda
// itself returns an empty string.
bool StatusBarSetPanes(HWND bar, std::vector<StatusPane> panes) {
    bool ok = false;
    std::vector<std::string> lines;
    Mutate(
        bar, Change::StatusPanes,
        [&](WindowRecord& r) {
            ok = IsBar(r);
            if (ok)
                r.Panes = std::move(panes);
            return ok;
        },
        [&](Model& model, const WindowRecord& r) {
            for (std::size_t i = 0; i < r.Panes.size(); ++i) {
                // Only panes with text get a line, so a list of panes with empty texts logs
                // nothing.
                if (!r.Panes[i].Text.empty())
                    lines.push_back(PaneLine(NameLocked(model, bar), static_cast<int>(i), r.Panes[i]));
            }
            return std::string();
        });
    for (const auto& line : lines)
        LogEvent(line);
    return ok;
}

bool StatusBarSetPaneWidth(HWND bar, int index, int width) {
    bool ok = false;
    Mutate(
        bar, Change::StatusPanes,
        [&](WindowRecord& r) {
            ok = IsBar(r) && index >= 0 && static_cast<std::size_t>(index) < r.Panes.size();
            // An unchanged width still reports success to the caller because `ok` stays true, but
            // Mutate is told nothing changed. Example: index 2 on a bar with 2 panes gives ok
            // false.
            if (!ok || r.Panes[static_cast<std::size_t>(index)].Width == width)
                return false;
            r.Panes[static_cast<std::size_t>(index)].Width = width;
            return true;
        },
        [](Model&, const WindowRecord&) { return std::string(); });
    return ok;
}

bool StatusBarSetPaneText(HWND bar, int index, std::string_view gbkText, Colour colour) {
    bool ok = false;
    Mutate(
        bar, Change::StatusPanes,
        [&](WindowRecord& r) {
            ok = IsBar(r) && index >= 0 && static_cast<std::size_t>(index) < r.Panes.size();
            if (!ok)
                return false;
            StatusPane& pane = r.Panes[static_cast<std::size_t>(index)];
            // Same text and same colour count as success with no change.
            if (pane.Text == gbkText && pane.TextColour == colour)
                return false;
            pane.Text = std::string(gbkText);
            pane.TextColour = colour;
            return true;
        },
        [&](Model& model, const WindowRecord& r) {
            return PaneLine(NameLocked(model, bar), index, r.Panes[static_cast<std::size_t>(index)]);
        });
    return ok;
}

std::vector<StatusPane> StatusBarGetPanes(HWND bar) {
    // A handle that Read cannot resolve gives an empty list, just like a bar with no panes.
    return Read(bar, [](const WindowRecord& r) { return r.Panes; }).value_or(std::vector<StatusPane>{});
}

} // namespace plat
