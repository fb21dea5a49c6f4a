// The window operations: each change is made on the window's own thread, then announced.
#include "platform/EventLog.h"
#include "platform/MessageLoop.h"
#include "platform/Text.h"
#include "platform/Window.h"
#include "platform/WindowModel.h"

#include <algorithm>

namespace plat {

using namespace detail;

namespace {

// Normal is logged as "restored".
const char* StateWord(ShowState s) {
    switch (s) {
    case ShowState::Minimized:
        return "minimized";
    case ShowState::Maximized:
        return "maximized";
    case ShowState::Normal:
        break;
    }
    return "restored";
}

bool IsTopLevel(const WindowRecord& r) {
    return !(r.State.Style & WS_CHILD);
}

// "window VERB CLASS "title"" for a top-level window, "control VERB NAME" for the others.
// The caller holds the model mutex.
std::string Line(const WindowRecord& r, HWND hwnd, const std::string& verb, const std::string& rest) {
    const std::string name = NameLocked(TheModel(), hwnd);
    return (IsTopLevel(r) ? "window " : "control ") + verb + " " + name + (rest.empty() ? "" : " " + rest);
}

// Works in two locked phases with WM_SHOWWINDOW in between, because a window procedure must not
// run under the mutex. The record is looked up again afterwards, since the procedure may have
// destroyed the window, in which case only the earlier visibility is returned.
bool ShowOnOwner(HWND hwnd, int command) {
    Model& model = TheModel();
    bool wasShown = false;
    bool shown = false;
    ShowState before = ShowState::Normal;
    ShowState after = ShowState::Normal;
    {
        std::lock_guard lock(model.Mutex);
        WindowRecord* r = Find(model, hwnd);
        if (!r)
            return false;
        wasShown = r->State.Shown;
        before = after = r->State.Show;
        switch (command) {
        case SW_HIDE:
            shown = false;
            break;
        case SW_SHOWNORMAL:
        case SW_RESTORE:
            shown = true, after = ShowState::Normal;
            break;
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
            shown = true, after = ShowState::Minimized;
            break;
        case SW_SHOWMAXIMIZED:
            shown = true, after = ShowState::Maximized;
            break;
        // SW_SHOW, SW_SHOWNOACTIVATE and any other command show the window and keep its show
        // state.
        default:
            shown = true;
            break;
        }
        // Only top-level windows have a show state; children keep theirs whatever the command.
        if (!IsTopLevel(*r))
            after = before;
    }
    if (shown != wasShown)
        CallWindowProcedure(hwnd, WM_SHOWWINDOW, shown ? 1 : 0, 0);
    // Fetched before the second lock, because the backend is never called while the mutex is held.
    const Rect workArea = GetBackend().WorkArea();
    std::vector<std::string> lines;
    Rect bounds;
    bool topLevel = false;
    {
        std::lock_guard lock(model.Mutex);
        WindowRecord* r = Find(model, hwnd);
        if (!r)
            return wasShown;
        topLevel = IsTopLevel(*r);
        // A control whose parent chain is hidden changes quietly, without shown or hidden lines.
        const bool parentVisible = topLevel || VisibleLocked(model, r->State.Parent);
        r->State.Shown = shown;
        r->State.Show = after;
        // Maximizing replaces the bounds with the work area, and those bounds then feed the
        // WM_SIZE below.
        if (after == ShowState::Maximized)
            r->State.Bounds = workArea;
        bounds = r->State.Bounds;
        if (r->Kind == Special::None && parentVisible) {
            const std::string title = topLevel ? QuoteText(r->State.Text) : "";
            if (shown != wasShown)
                lines.push_back(Line(*r, hwnd, shown ? "shown" : "hidden", title));
            // A control coming into view also logs its picture file and tool tip.
            if (!topLevel && shown && !wasShown) {
                auto attached = AttachmentLines(model, *r);
                lines.insert(lines.end(), attached.begin(), attached.end());
            }
            if (topLevel && shown && after != before)
                lines.push_back(Line(*r, hwnd, StateWord(after), title));
        }
    }
    // Only the first showing of a top-level window logs the snapshot, taken after the lock because
    // SnapshotLines locks the mutex itself. For example, SW_SHOWMAXIMIZED on a hidden normal
    // window logs "shown", then "maximized", then the snapshot, and ends with a WM_SIZE of
    // SIZE_MAXIMIZED carrying the work area's size.
    if (topLevel && shown && !wasShown) {
        auto snapshot = SnapshotLines(hwnd);
        lines.insert(lines.end(), snapshot.begin(), snapshot.end());
    }
    for (const auto& line : lines)
        LogEvent(line);
    if (shown != wasShown)
        Announce(hwnd, shown ? Change::Shown : Change::Hidden, "");
    // The window procedure hears WM_SIZE last, after the log lines and the backend.
    if (after != before) {
        Announce(hwnd, Change::ShowState, "");
        const WPARAM kind = after == ShowState::Minimized   ? SIZE_MINIMIZED
                            : after == ShowState::Maximized ? SIZE_MAXIMIZED
                                                            : SIZE_RESTORED;
        CallWindowProcedure(hwnd, WM_SIZE, kind, MakeLParam(bounds.Width(), bounds.Height()));
    }
    return wasShown;
}

// Mutate with a line built from the record.
bool ChangeOnOwner(HWND hwnd, Change what, const std::function<std::string(const WindowRecord&)>& describe,
                   const std::function<bool(WindowRecord&)>& change) {
    return Mutate(hwnd, what, change, [&](Model&, const WindowRecord& r) { return describe(r); });
}

} // namespace

std::optional<WindowState> GetWindowState(HWND hwnd) {
    return Read(hwnd, [](const WindowRecord& r) { return r.State; });
}

bool IsWindow(HWND hwnd) {
    return Read(hwnd, [](const WindowRecord&) { return true; }).has_value();
}

bool ShowWindow(HWND hwnd, int swCommand) {
    bool wasShown = false;
    // Stays false when the window does not exist.
    OnOwner(hwnd, [&] { wasShown = ShowOnOwner(hwnd, swCommand); });
    return wasShown;
}

bool IsWindowVisible(HWND hwnd) {
    Model& model = TheModel();
    std::lock_guard lock(model.Mutex);
    return VisibleLocked(model, hwnd);
}

bool EnableWindow(HWND hwnd, bool enable) {
    bool wasDisabled = false;
    bool changed = false;
    ChangeOnOwner(
        hwnd, Change::Enabled,
        [&](const WindowRecord& r) { return Line(r, hwnd, "enabled", enable ? "1" : "0"); },
        [&](WindowRecord& r) {
            // The change callback runs before the line is built, so these captures are set by the
            // time the code below reads them.
            wasDisabled = !r.State.Enabled;
            changed = r.State.Enabled != enable;
            r.State.Enabled = enable;
            return changed;
        });
    // WM_ENABLE goes to the owner only on a real change, after the model and log are updated.
    if (changed)
        SendToThread(OwnerOf(hwnd), Msg{hwnd, WM_ENABLE, enable ? 1u : 0u, 0}, {});
    return wasDisabled;
}

bool IsWindowEnabled(HWND hwnd) {
    return Read(hwnd, [](const WindowRecord& r) { return r.State.Enabled; }).value_or(false);
}

bool IsIconic(HWND hwnd) {
    return Read(hwnd, [](const WindowRecord& r) { return r.State.Show == ShowState::Minimized; })
        .value_or(false);
}

bool IsZoomed(HWND hwnd) {
    return Read(hwnd, [](const WindowRecord& r) { return r.State.Show == ShowState::Maximized; })
        .value_or(false);
}

bool SetWindowText(HWND hwnd, std::string_view gbkText) {
    return ChangeOnOwner(
        hwnd, Change::Text,
        [&](const WindowRecord& r) {
            return IsTopLevel(r) ? Line(r, hwnd, "title", QuoteText(r.State.Text))
                                 : Line(r, hwnd, "text", MaskedText(r.State));
        },
        [&](WindowRecord& r) {
            // Setting the same text again changes nothing and announces nothing.
            if (r.State.Text == gbkText)
                return false;
            r.State.Text = std::string(gbkText);
            return true;
        });
}

std::string GetWindowText(HWND hwnd) {
    return Read(hwnd, [](const WindowRecord& r) { return r.State.Text; }).value_or("");
}

std::string GetClassName(HWND hwnd) {
    return Read(hwnd, [](const WindowRecord& r) { return r.State.ClassName; }).value_or("");
}

bool MoveWindow(HWND hwnd, const Rect& bounds) {
    Rect before;
    const bool done = ChangeOnOwner(
        hwnd, Change::Bounds,
        [&](const WindowRecord& r) {
            // Moving a control logs nothing, but the backend is still told.
            if (!IsTopLevel(r))
                return std::string();
            return Line(r, hwnd, "moved",
                        std::to_string(bounds.Left) + " " + std::to_string(bounds.Top) + " " +
                            std::to_string(bounds.Width()) + " " + std::to_string(bounds.Height()));
        },
        [&](WindowRecord& r) {
            before = r.State.Bounds;
            r.State.Bounds = bounds;
            return before != bounds;
        });
    // A move that keeps Width() and Height() unchanged sends no WM_SIZE; a resize sends
    // SIZE_RESTORED with the new size.
    if (done && (before.Width() != bounds.Width() || before.Height() != bounds.Height()))
        SendToThread(OwnerOf(hwnd),
                     Msg{hwnd, WM_SIZE, SIZE_RESTORED, MakeLParam(bounds.Width(), bounds.Height())}, {});
    return done;
}

Rect GetWindowRect(HWND hwnd) {
    return Read(hwnd, [](const WindowRecord& r) { return r.State.Bounds; }).value_or(Rect{});
}

Rect GetClientRect(HWND hwnd) {
    // A missing window gives a zero-sized rectangle.
    const Rect r = GetWindowRect(hwnd);
    return Rect{0, 0, r.Width(), r.Height()};
}

// Works directly under the lock on the calling thread, not on the owner. Any window is first
// resolved to its top-level window.
bool SetForegroundWindow(HWND hwnd) {
    std::string line;
    HWND top;
    {
        Model& model = TheModel();
        std::lock_guard lock(model.Mutex);
        top = TopLevelOf(model, hwnd);
        WindowRecord* r = Find(model, top);
        if (!r)
            return false;
        // Calling again for the current foreground window returns true and announces nothing.
        if (model.Foreground == top)
            return true;
        model.Foreground = top;
        // A special box becomes foreground without a log line.
        if (r->Kind == Special::None)
            line = "window foreground " + GbkToUtf8Lossy(r->State.ClassName) + " " + QuoteText(r->State.Text);
    }
    Announce(top, Change::Foreground, line);
    return true;
}

HWND GetForegroundWindow() {
    Model& model = TheModel();
    std::lock_guard lock(model.Mutex);
    return model.Foreground;
}

HWND SetFocus(HWND hwnd) {
    HWND previous;
    // One focus is held for the whole model. The previous holder is returned, or stays empty when
    // the window does not exist.
    OnOwner(hwnd, [&] {
        ControlKind oldKind = ControlKind::Window;
        ControlKind newKind = ControlKind::Window;
        HWND oldParent;
        HWND newParent;
        int oldId = 0;
        int newId = 0;
        {
            Model& model = TheModel();
            std::lock_guard lock(model.Mutex);
            previous = model.Focus;
            if (previous == hwnd)
                return;
            model.Focus = hwnd;
            if (WindowRecord* old = Find(model, previous))
                oldKind = old->State.Kind, oldParent = old->State.Parent, oldId = old->State.Id;
            WindowRecord* now = Find(model, hwnd);
            newKind = now->State.Kind, newParent = now->State.Parent, newId = now->State.Id;
        }
        auto isEdit = [](ControlKind k) { return k == ControlKind::Edit || k == ControlKind::Password; };
        // Edit and password controls tell their parent through WM_COMMAND, the losing control
        // first and the gaining one second, and both after the lock is released.
        if (isEdit(oldKind))
            plat::SendMessage(oldParent, WM_COMMAND, MakeWParam(static_cast<unsigned>(oldId), EN_KILLFOCUS),
                              previous.ToParam());
        if (isEdit(newKind))
            plat::SendMessage(newParent, WM_COMMAND, MakeWParam(static_cast<unsigned>(newId), EN_SETFOCUS),
                              hwnd.ToParam());
        Announce(hwnd, Change::Focus, "");
    });
    return previous;
}

HWND GetFocus() {
    Model& model = TheModel();
    std::lock_guard lock(model.Mutex);
    WindowRecord* r = Find(model, model.Focus);
    // The focus is reported only to the thread that owns the focused window; any other thread gets
    // the empty handle.
    return r && r->State.Thread == CurrentThreadId() ? model.Focus : HWND{};
}

HWND GetParent(HWND hwnd) {
    return Read(hwnd, [](const WindowRecord& r) { return r.State.Parent; }).value_or(HWND{});
}

HWND GetTopLevel(HWND hwnd) {
    Model& model = TheModel();
    std::lock_guard lock(model.Mutex);
    return TopLevelOf(model, hwnd);
}

ThreadId GetWindowThreadId(HWND hwnd) {
    return OwnerOf(hwnd);
}

bool SetWindowIcon(HWND hwnd, int iconId) {
    return ChangeOnOwner(
        hwnd, Change::Icon,
        [&](const WindowRecord& r) {
            // Only top-level windows log the icon, but the icon is stored for every window.
            return IsTopLevel(r) ? Line(r, hwnd, "icon", std::to_string(iconId)) : "";
        },
        [&](WindowRecord& r) {
            const bool changed = r.State.Icon != iconId;
            r.State.Icon = iconId;
            return changed;
        });
}

// Written directly under the lock from any thread, replacing an existing value of the same name.
bool SetProp(HWND hwnd, std::string_view name, std::intptr_t value) {
    Model& model = TheModel();
    std::lock_guard lock(model.Mutex);
    WindowRecord* r = Find(model, hwnd);
    if (!r)
        return false;
    r->Props[std::string(name)] = value;
    return true;
}

// A stored 0, a missing name and a missing window all give 0.
std::intptr_t GetProp(HWND hwnd, std::string_view name) {
    return Read(hwnd,
                [&](const WindowRecord& r) -> std::intptr_t {
                    auto found = r.Props.find(name);
                    return found == r.Props.end() ? 0 : found->second;
                })
        .value_or(0);
}

// Returns the removed value, or 0 when there was nothing to remove.
std::intptr_t RemoveProp(HWND hwnd, std::string_view name) {
    Model& model = TheModel();
    std::lock_guard lock(model.Mutex);
    WindowRecord* r = Find(model, hwnd);
    if (!r)
        return 0;
    auto found = r->Props.find(name);
    if (found == r->Props.end())
        return 0;
    const std::intptr_t value = found->second;
    r->Props.erase(found);
    return value;
}

std::vector<HWND> EnumTopLevelWindows() {
    Model& model = TheModel();
    std::lock_guard lock(model.Mutex);
    std::vector<HWND> windows;
    for (HWND hwnd : model.TopLevel) {
        // Message boxes and file dialogs are left out; the order stays newest-first.
        if (Find(model, hwnd)->Kind == Special::None)
            windows.push_back(hwnd);
    }
    return windows;
}

// Makes four passes: class name among shown windows, class name among all, then title among shown,
// then title among all. A hidden window whose class matches therefore wins over a shown window
// whose title matches.
HWND FindTopLevelWindow(std::string_view nameOrTitle) {
    Model& model = TheModel();
    std::lock_guard lock(model.Mutex);
    // A class name before a title, a shown window before a hidden one.
    for (bool byTitle : {false, true}) {
        for (bool shownOnly : {true, false}) {
            for (HWND hwnd : model.TopLevel) {
                const WindowRecord& r = *Find(model, hwnd);
                if (r.Kind != Special::None || (shownOnly && !r.State.Shown))
                    continue;
                if ((byTitle ? r.State.Text : r.State.ClassName) == nameOrTitle)
                    return hwnd;
            }
        }
    }
    return HWND{};
}

std::vector<HWND> GetChildWindows(HWND parent) {
    // Returns a copy, so the caller may use it after the lock is released.
    return Read(parent, [](const WindowRecord& r) { return r.Children; }).value_or(std::vector<HWND>{});
}

HWND GetDlgItem(HWND parent, int id) {
    Model& model = TheModel();
    std::lock_guard lock(model.Mutex);
    WindowRecord* r = Find(model, parent);
    if (!r)
        return HWND{};
    // Searches direct children only and returns the first child with the id.
    for (HWND child : r->Children) {
        if (Find(model, child)->State.Id == id)
            return child;
    }
    return HWND{};
}

int GetDlgCtrlID(HWND control) {
    return Read(control, [](const WindowRecord& r) { return r.State.Id; }).value_or(0);
}

bool SetDlgItemText(HWND parent, int id, std::string_view gbkText) {
    // When no direct child has the id, GetDlgItem's empty handle is what reaches SetWindowText.
    return SetWindowText(GetDlgItem(parent, id), gbkText);
}

std::string GetDlgItemText(HWND parent, int id) {
    return GetWindowText(GetDlgItem(parent, id));
}

} // namespace plat
