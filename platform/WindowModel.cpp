/*
 * Keeps one process-wide table of window records, reached through TheModel, and builds the
 * event-log lines that describe those windows. Helpers whose names end in Locked, along with Find,
 * TopLevelOf and AttachmentLines, expect the caller to hold the model mutex. EventName, ListLines,
 * SnapshotLines, NewRecord and RemoveRecords take the mutex themselves. Mutate runs a change on
 * the owner thread through OnOwner, edits the record under the lock, builds its line, and only
 * then releases the lock and calls Announce, because the log and the backend must never be called
 * while the mutex is held.
 */
#include "platform/WindowModel.h"

#include "platform/EventLog.h"
#include "platform/Text.h"

#include <algorithm>
#include <cstdio>

namespace plat::detail {

// A function-local static, so the table is built on first use.
Model& TheModel() {
    static Model model;
    return model;
}

WindowRecord* Find(Model& model, HWND hwnd) {
    auto found = model.Windows.find(hwnd.Value);
    return found == model.Windows.end() ? nullptr : &found->second;
}

// Climbs parent links until it reaches a record with no parent or without WS_CHILD. For an edit
// inside a child panel inside a frame, that is the frame. If a link on the way has no record, the
// result is the empty handle.
HWND TopLevelOf(Model& model, HWND hwnd) {
    for (WindowRecord* record = Find(model, hwnd); record; record = Find(model, record->State.Parent)) {
        if (!record->State.Parent || !(record->State.Style & WS_CHILD))
            return record->State.Hwnd;
    }
    return HWND{};
}

// Any hidden record on the way up gives false. The first shown record without WS_CHILD gives true.
// A chain that reaches a missing record also gives false.
bool VisibleLocked(Model& model, HWND hwnd) {
    for (WindowRecord* record = Find(model, hwnd); record; record = Find(model, record->State.Parent)) {
        if (!record->State.Shown)
            return false;
        if (!(record->State.Style & WS_CHILD))
            return true;
    }
    return false;
}

ThreadId OwnerOf(HWND hwnd) {
    // Gives 0 when the window has no record, and OnOwner and PostToOwner read that 0 as failure.
    return Read(hwnd, [](const WindowRecord& r) { return r.State.Thread; }).value_or(0);
}

bool OnOwner(HWND hwnd, const std::function<void()>& work) {
    const ThreadId owner = OwnerOf(hwnd);
    if (!owner)
        return false;
    // Set only inside the callback, so a false result means the work never ran.
    bool ran = false;
    SendToThread(owner, Msg{}, [&] {
        ran = true;
        work();
    });
    return ran;
}

bool PostToOwner(HWND hwnd, std::function<void()> work) {
    auto queue = FindQueue(OwnerOf(hwnd));
    return queue && queue->Post(Msg{}, std::move(work));
}

// Program windows, special boxes and parentless records are named by class name alone. Any other
// control climbs to the nearest ancestor that has a C++ object or no parent, so id 1001 inside a
// plain child of CMainFrame becomes "CMainFrame 1001".
std::string NameLocked(Model& model, HWND hwnd) {
    WindowRecord* record = Find(model, hwnd);
    if (!record)
        return "?";
    if (record->Object || record->Kind != Special::None || !record->State.Parent)
        return GbkToUtf8Lossy(record->State.ClassName);
    WindowRecord* owner = Find(model, record->State.Parent);
    while (owner && !owner->Object && owner->State.Parent)
        owner = Find(model, owner->State.Parent);
    const std::string ownerName = owner ? GbkToUtf8Lossy(owner->State.ClassName) : "?";
    return ownerName + " " + std::to_string(record->State.Id);
}

namespace {

// Eight bytes fit '#', six hex digits and the terminator exactly.
std::string Hex(Colour c) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", c.R, c.G, c.B);
    return text;
}

} // namespace

std::string EventName(HWND hwnd) {
    Model& model = TheModel();
    std::lock_guard lock(model.Mutex);
    return NameLocked(model, hwnd);
}

// The backend hears about every change, even one that produced no log line.
void Announce(HWND hwnd, Change what, const std::string& line) {
    if (!line.empty())
        LogEvent(line);
    GetBackend().ModelChanged(hwnd, what);
}

// Only Password controls are masked; every other kind logs its text quoted as it is.
std::string MaskedText(const WindowState& state) {
    if (state.Kind != ControlKind::Password)
        return QuoteText(state.Text);
    // One bullet per character: a GBK lead byte (0x81..0xFE) starts a two-byte character.
    std::string stars;
    for (std::size_t i = 0; i < state.Text.size(); ++i) {
        stars += '*';
        // Skips the second byte of a two-byte character, so "ab" followed by one two-byte
        // character gives "***". A lead byte at the very end still counts as one character.
        if (static_cast<unsigned char>(state.Text[i]) >= 0x81 && i + 1 < state.Text.size())
            ++i;
    }
    return QuoteText(stars);
}

bool Mutate(HWND hwnd, Change what, const std::function<bool(WindowRecord&)>& change,
            const std::function<std::string(Model&, const WindowRecord&)>& describe) {
    // The result is whether the work ran, so it is true for an existing window even when `change`
    // reports no change.
    return OnOwner(hwnd, [&] {
        std::string line;
        {
            Model& model = TheModel();
            std::lock_guard lock(model.Mutex);
            WindowRecord* r = Find(model, hwnd);
            if (!r || !change(*r))
                return;
            // Special boxes and windows nobody can see change silently, but they still reach
            // Announce with an empty line.
            if (r->Kind == Special::None && VisibleLocked(model, hwnd))
                line = describe(model, *r);
        }
        // Called after the lock scope closes, because Announce logs and calls the backend.
        Announce(hwnd, what, line);
    });
}

std::vector<std::string> ListLines(HWND list, int first, int last) {
    Model& model = TheModel();
    std::lock_guard lock(model.Mutex);
    std::vector<std::string> lines;
    WindowRecord* record = Find(model, list);
    if (!record)
        return lines;
    const std::string name = NameLocked(model, list);
    const ListData& data = record->List;
    if (data.Rows.empty()) {
        lines.push_back("list empty " + name + " " + QuoteText(data.EmptyText));
        return lines;
    }
    // A negative bound means the whole range. With 4 rows and first=2, last=5, from is 2 and to is
    // min(4, 6) = 4, so rows 2 and 3 are listed.
    const std::size_t from = first < 0 ? 0 : static_cast<std::size_t>(first);
    const std::size_t to =
        last < 0 ? data.Rows.size() : std::min(data.Rows.size(), static_cast<std::size_t>(last) + 1);
    for (std::size_t row = from; row < to; ++row) {
        std::string line = "list row " + name + " " + std::to_string(row);
        for (std::size_t column = 0; column < data.Rows[row].size(); ++column) {
            // A cell past the last defined column is still printed; only a column defined with
            // width 0 is skipped.
            if (column < data.Columns.size() && data.Columns[column].Width == 0)
                continue; // a hidden column shows nothing
            line += " " + QuoteText(data.Rows[row][column]);
        }
        lines.push_back(line);
    }
    return lines;
}

std::string PaneLine(const std::string& barName, int index, const StatusPane& pane) {
    return "status pane " + barName + " " + std::to_string(index) + " " + QuoteText(pane.Text) + " " +
           Hex(pane.TextColour);
}

std::string ColourText(Colour c) {
    return Hex(c);
}

std::string PictureFileLine(const std::string& name, const WindowState& state) {
    return "control picture " + name + " " + QuoteUtf8(state.PictureFile.string());
}

std::string ToolTipLine(const std::string& name, const WindowState& state) {
    return "control tooltip " + name + " " + QuoteText(state.ToolTip);
}

std::vector<std::string> AttachmentLines(Model& model, const WindowRecord& control) {
    std::vector<std::string> lines;
    const WindowState& s = control.State;
    if (!s.PictureFile.empty())
        lines.push_back(PictureFileLine(NameLocked(model, s.Hwnd), s));
    if (!s.ToolTip.empty())
        lines.push_back(ToolTipLine(NameLocked(model, s.Hwnd), s));
    return lines;
}

// Walks the tree depth-first in creation order. The top-level window itself contributes only its
// menu bar line.
std::vector<std::string> SnapshotLines(HWND topLevel) {
    std::vector<std::string> lines;
    std::vector<HWND> lists;
    {
        Model& model = TheModel();
        std::lock_guard lock(model.Mutex);
        std::vector<HWND> pending{topLevel};
        while (!pending.empty()) {
            HWND current = pending.front();
            // Taking from the front while children are inserted at the front gives a pre-order
            // walk.
            pending.erase(pending.begin());
            WindowRecord* record = Find(model, current);
            if (!record)
                continue;
            if (current == topLevel && record->MenuBar)
                lines.push_back("menu bar " + NameLocked(model, current) + " " +
                                MenuItemsText(record->MenuBar->Items));
            if (current != topLevel) {
                // Skipping before the children are queued drops the whole hidden subtree.
                if (!record->State.Shown)
                    continue; // hidden, and so is everything in it
                const WindowState& s = record->State;
                const std::string name = NameLocked(model, current);
                if ((s.Kind == ControlKind::Edit || s.Kind == ControlKind::Password) && !s.Text.empty())
                    lines.push_back("control text " + name + " " + MaskedText(s));
                if ((s.Kind == ControlKind::CheckBox || s.Kind == ControlKind::Radio) && s.Check != 0)
                    lines.push_back("control check " + name + " " + std::to_string(s.Check));
                if (!s.Enabled)
                    lines.push_back("control enabled " + name + " 0");
                if (s.Kind == ControlKind::Progress)
                    lines.push_back("progress " + name + " " + std::to_string(record->Progress.Pos));
                if (s.Kind == ControlKind::StatusBar) {
                    for (std::size_t i = 0; i < record->Panes.size(); ++i) {
                        if (!record->Panes[i].Text.empty())
                            lines.push_back(
                                PaneLine(NameLocked(model, current), static_cast<int>(i), record->Panes[i]));
                    }
                }
                // List lines are deferred because ListLines takes the mutex itself, and the mutex
                // is not recursive.
                if (s.Kind == ControlKind::ListView)
                    lists.push_back(current);
                auto attached = AttachmentLines(model, *record);
                lines.insert(lines.end(), attached.begin(), attached.end());
            }
            pending.insert(pending.begin(), record->Children.begin(), record->Children.end());
        }
    }
    // Runs after the lock is released; a list destroyed in the gap simply yields no lines.
    for (HWND list : lists) {
        auto more = ListLines(list);
        lines.insert(lines.end(), more.begin(), more.end());
    }
    return lines;
}

HWND NewRecord(HWND parent, const std::function<void(WindowRecord&)>& init) {
    // The record belongs to the calling thread, which must have a queue.
    const ThreadId thread = CurrentQueue()->Id;
    Model& model = TheModel();
    std::lock_guard lock(model.Mutex);
    // Each new record takes the next counter value, starting at 1.
    HWND hwnd{model.NextHandle++};
    WindowRecord& record = model.Windows[hwnd.Value];
    record.State.Hwnd = hwnd;
    record.State.Parent = parent;
    record.State.Thread = thread;
    init(record);
    WindowRecord* parentRecord = Find(model, parent);
    // A record joins its parent's child list only when the parent exists and the style has
    // WS_CHILD. Otherwise it goes to the front of TopLevel, which keeps that list newest-first.
    if (parentRecord && (record.State.Style & WS_CHILD))
        parentRecord->Children.push_back(hwnd);
    else
        model.TopLevel.insert(model.TopLevel.begin(), hwnd);
    return hwnd;
}

void RemoveRecords(HWND hwnd) {
    Model& model = TheModel();
    std::lock_guard lock(model.Mutex);
    WindowRecord* record = Find(model, hwnd);
    if (!record)
        return;
    if (WindowRecord* parent = Find(model, record->State.Parent))
        std::erase(parent->Children, hwnd);
    std::erase(model.TopLevel, hwnd);
    std::vector<HWND> doomed{hwnd};
    // Indexed rather than iterated, because `doomed` grows while it is walked; it ends up holding
    // every descendant, breadth-first.
    for (std::size_t i = 0; i < doomed.size(); ++i) {
        if (WindowRecord* r = Find(model, doomed[i]))
            doomed.insert(doomed.end(), r->Children.begin(), r->Children.end());
    }
    for (HWND gone : doomed) {
        model.Windows.erase(gone.Value);
        // Foreground, focus and any balloon anchored on a removed window are cleared, so none of
        // them points at a handle that no longer exists.
        if (model.Foreground == gone)
            model.Foreground = HWND{};
        if (model.Focus == gone)
            model.Focus = HWND{};
        for (auto& [value, other] : model.Windows) {
            if (other.Balloon && other.Balloon->Control == gone)
                other.Balloon.reset();
        }
    }
}

} // namespace plat::detail
