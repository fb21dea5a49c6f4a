/*
 * Turns a person's reported actions into model changes and the notifications a real control would
 * send. Control actions pass Usable on the caller's thread. Act then posts a closure to the
 * window's owner thread, which repeats the checks before running the action. Box answers go
 * through AnswerBox, which marks the record answered under the model lock and wakes the box's
 * nested loop. Browser events go through OnBrowser, which fetches the events object on the
 * browser's thread, logs and forwards.
 */
#include "platform/Input.h"

#include "platform/Controls.h"
#include "platform/EventLog.h"
#include "platform/ListView.h"
#include "platform/MessageBox.h"
#include "platform/MessageLoop.h"
#include "platform/Text.h"
#include "platform/TrayIcon.h"
#include "platform/WindowModel.h"

#include <algorithm>

namespace plat::input {

using namespace detail;

namespace {

std::string Describe(HWND hwnd) {
    return EventName(hwnd);
}

// A person can act on a window only when it exists, can be seen and takes input (it and its
// top-level window are enabled).
Status Usable(HWND hwnd, std::initializer_list<ControlKind> kinds) {
    auto state = GetWindowState(hwnd);
    if (!state)
        return Error{"no such window"};
    if (!IsWindowVisible(hwnd))
        return Error{Describe(hwnd) + " is not shown"};
    if (!state->Enabled || !IsWindowEnabled(GetTopLevel(hwnd)))
        return Error{Describe(hwnd) + " is disabled"};
    // An empty kinds list accepts every kind; Click passes one and does its own kind check.
    if (kinds.size() && std::find(kinds.begin(), kinds.end(), state->Kind) == kinds.end())
        return Error{Describe(hwnd) + " does not take this action"};
    return Ok{};
}

// Notifies the parent of a control as the control would: WM_COMMAND with the id and a code.
void Notify(HWND control, unsigned code) {
    // Only called from posted actions that have just checked the window on this thread. The id
    // goes in the low word and the code in the high word, so id 1001 with EN_CHANGE gives wParam
    // 0x030003E9.
    const WindowState s = *GetWindowState(control);
    SendMessage(s.Parent, WM_COMMAND, MakeWParam(static_cast<unsigned>(s.Id), code), control.ToParam());
}

// Runs `action` on the control's thread, if it is still usable by then.
Status Act(HWND hwnd, std::initializer_list<ControlKind> kinds, std::function<void()> action) {
    Status usable = Usable(hwnd, kinds);
    if (!usable)
        return usable;
    // Copied into a vector because the initializer_list's array does not outlive this call, and
    // the closure runs later on another thread.
    std::vector<ControlKind> allowed(kinds);
    if (!PostToOwner(hwnd, [hwnd, allowed, action = std::move(action)] {
            // The window may have been hidden, disabled or destroyed since Usable ran. Then the
            // action is dropped and the caller, which already got Ok, is not told.
            auto state = GetWindowState(hwnd);
            if (state && IsWindowVisible(hwnd) && state->Enabled && IsWindowEnabled(GetTopLevel(hwnd)) &&
                (allowed.empty() || std::find(allowed.begin(), allowed.end(), state->Kind) != allowed.end()))
                action();
        }))
        return Error{"the window's thread has ended"};
    return Ok{};
}

// Buttons, check boxes, radio buttons and links always notify clicks; statics and pictures only
// when their Notify flag is set.
bool Clickable(const WindowState& s) {
    switch (s.Kind) {
    case ControlKind::Button:
    case ControlKind::CheckBox:
    case ControlKind::Radio:
    case ControlKind::Link:
        return true;
    case ControlKind::Static:
    case ControlKind::Picture:
        return s.Notify;
    default:
        return false;
    }
}

// Answers a modal box on its own thread (the box's loop then ends).
Status AnswerBox(HWND box, Special kind, const std::function<Status(WindowRecord&)>& answer) {
    Status status = Ok{};
    {
        Model& model = TheModel();
        std::lock_guard lock(model.Mutex);
        WindowRecord* r = Find(model, box);
        // The kind check stops a message-box answer from reaching a file dialog and the reverse.
        if (!r || r->Kind != kind)
            return Error{"no such box is open"};
        if (r->Answered)
            return Error{"the box has been answered already"};
        // Answered is set only after the answer is accepted, so a rejected answer (an unknown
        // button) leaves the box open for another try.
        status = answer(*r);
        if (!status)
            return status;
        r->Answered = true;
    }
    // The loop checks its box after every message; an empty task wakes it.
    PostToOwner(box, [] {});
    return status;
}

} // namespace

Status Type(HWND edit, std::string_view gbkText) {
    // Focus comes first and EN_CHANGE last, so the parent reads the new text when it hears the
    // change.
    return Act(edit, {ControlKind::Edit, ControlKind::Password}, [edit, text = std::string(gbkText)] {
        SetFocus(edit);
        SetWindowText(edit, text);
        Notify(edit, EN_CHANGE);
    });
}

Status Click(HWND control) {
    // With no state the pre-check is skipped and Act's Usable reports "no such window"; edits pass
    // although they are not Clickable.
    auto state = GetWindowState(control);
    if (state && state->Kind != ControlKind::Edit && state->Kind != ControlKind::Password &&
        !Clickable(*state))
        return Error{Describe(control) + " does not notify clicks"};
    return Act(control, {}, [control] {
        const WindowState s = *GetWindowState(control);
        SetFocus(control);
        if (s.Kind == ControlKind::Edit || s.Kind == ControlKind::Password)
            return; // a click into an edit only focuses it
        if (s.Kind == ControlKind::CheckBox)
            SetCheck(control, s.Check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
        if (s.Kind == ControlKind::Radio)
            SetCheck(control, BST_CHECKED);
        Notify(control, BN_CLICKED);
    });
}

Status Check(HWND checkBox, bool on) {
    Status usable = Usable(checkBox, {ControlKind::CheckBox, ControlKind::Radio});
    if (!usable)
        return usable;
    // Click toggles a check box, so it is called only when the state must change.
    if ((GetCheck(checkBox) == BST_CHECKED) == on)
        return Ok{}; // already so: nothing to click
    return Click(checkBox);
}

Status MenuCommand(HWND window, UINT command) {
    // Only existence is checked, with no visibility or enabled test, and the message is posted
    // straight to the window. High word 0 and lParam 0 mark it as a menu choice.
    if (!IsWindow(window))
        return Error{"no such window"};
    if (!PostMessage(window, WM_COMMAND, MakeWParam(command, 0), 0))
        return Error{"the window's thread has ended"};
    return Ok{};
}

Status TrayMouse(UINT mouseMessage, UINT iconId) {
    const auto icons = GetTrayIcons();
    auto icon = std::find_if(icons.begin(), icons.end(),
                             [&](const TrayIconState& i) { return iconId == 0 || i.Id == iconId; });
    if (icon == icons.end())
        return Error{"no tray icon"};
    if (!icon->CallbackMessage)
        return Error{"the tray icon has no callback message"};
    // The icon id goes in wParam and the mouse message in lParam, as the tray callback carries
    // them; e.g. WM_RBUTTONUP arrives as lParam 517.
    if (!PostMessage(icon->Window, icon->CallbackMessage, icon->Id, static_cast<LPARAM>(mouseMessage)))
        return Error{"the tray icon's window is gone"};
    return Ok{};
}

Status Close(HWND window) {
    // The close box is delivered as the system command SC_CLOSE, so the window's own handling
    // decides what closing does.
    return Act(window, {ControlKind::Window}, [window] { SendMessage(window, WM_SYSCOMMAND, SC_CLOSE, 0); });
}

Status Minimize(HWND window) {
    return Act(window, {ControlKind::Window},
               [window] { SendMessage(window, WM_SYSCOMMAND, SC_MINIMIZE, 0); });
}

Status Move(HWND window, const Rect& bounds) {
    // The window manager moves a disabled window too (by its caption), so only being shown counts.
    auto state = GetWindowState(window);
    if (!state)
        return Error{"no such window"};
    // Child windows are moved by their parents, not by a person.
    if (state->Style & WS_CHILD)
        return Error{Describe(window) + " is not a top-level window"};
    if (!state->Shown)
        return Error{Describe(window) + " is not shown"};
    // A zero width or height passes; only negative sizes are refused.
    if (bounds.Width() < 0 || bounds.Height() < 0)
        return Error{"a window cannot have a negative size"};
    if (!PostToOwner(window, [window, bounds] {
            // Visibility is checked again on the owner thread, since the window may have been
            // hidden since the request.
            if (IsWindowVisible(window))
                MoveWindow(window, bounds);
        }))
        return Error{"the window's thread has ended"};
    return Ok{};
}

Status AnswerMessageBox(HWND box, int buttonId) {
    return AnswerBox(box, Special::MessageBox, [&](WindowRecord& r) -> Status {
        const MessageBoxButtons buttons = ButtonsOf(r.BoxType);
        // The button must be one of those that ButtonsOf lists for the box's type; e.g. IDRETRY on
        // an OK-only box is refused.
        if (std::find(buttons.Ids, buttons.Ids + buttons.Count, buttonId) == buttons.Ids + buttons.Count)
            return Error{std::string("the message box has no button ") + ButtonName(buttonId)};
        r.ModalAnswer = buttonId;
        return Ok{};
    });
}

Status AnswerFileDialog(HWND dialog, std::optional<std::filesystem::path> chosen) {
    std::optional<OpenFileResult> result;
    // No path means cancel: FileAnswer stays empty and GetOpenFileName logs "filedialog
    // cancelled".
    if (chosen) {
        // A name that cannot be converted to GBK fails before the box is touched, so the box stays
        // open.
        auto name = Utf8ToGbk(chosen->filename().string());
        if (!name)
            return name.GetError();
        // A relative path is made absolute against this process's current directory.
        result = OpenFileResult{std::filesystem::absolute(*chosen), *name};
    }
    return AnswerBox(dialog, Special::FileDialog, [&](WindowRecord& r) -> Status {
        r.FileAnswer = result;
        return Ok{};
    });
}

Status EndListEdit(HWND list, int row, int column, std::string_view gbkText) {
    return Act(list, {ControlKind::ListView}, [list, row, column, text = std::string(gbkText)] {
        const WindowState s = *GetWindowState(list);
        // The notification lives on the stack of the closure; SendMessage returns only after the
        // parent has handled it, so the pointer stays valid for the parent. The parent gets
        // ListEditNotify back from the header because the header is its first member.
        ListEditNotify notify{NotifyHeader{list, static_cast<UINT>(s.Id), LVN_ENDEDIT}, row, column, text};
        SendMessage(s.Parent, WM_NOTIFY, static_cast<WPARAM>(s.Id), reinterpret_cast<LPARAM>(&notify.Header));
    });
}

Status FocusListRow(HWND list, int row) {
    // ListViewSetFocusedRow ignores an out-of-range row, but the caller has already got Ok.
    return Act(list, {ControlKind::ListView}, [list, row] { ListViewSetFocusedRow(list, row); });
}

namespace {

// Runs a browser event on the control's thread with its events object (if any).
Status OnBrowser(HWND browser, std::function<void(BrowserEvents*)> event) {
    // Unlike Act, the browser need not be shown or enabled.
    if (GetControlKind(browser) != ControlKind::Browser)
        return Error{"no such browser"};
    if (!PostToOwner(browser, [browser, event = std::move(event)] {
            BrowserEvents* events =
                Read(browser, [](const WindowRecord& r) { return r.Browser.Events; }).value_or(nullptr);
            event(events);
        }))
        return Error{"the browser's thread has ended"};
    return Ok{};
}

void Log(HWND browser, const std::string& what, const std::string& gbk) {
    LogEvent("browser " + what + " " + EventName(browser) + " " + QuoteText(gbk));
}

} // namespace

Status BrowserBeforeNavigate(HWND browser, std::string_view gbkUrl, bool topLevel,
                             std::function<void(bool cancel)> decide) {
    return OnBrowser(browser, [browser, url = std::string(gbkUrl), topLevel, decide](BrowserEvents* events) {
        // With no events object nothing is cancelled.
        const bool cancel = events && events->OnBeforeNavigate(browser, url, topLevel);
        // Only an uncancelled top-level navigation changes the recorded URL, so frame navigations
        // leave it as it is.
        if (!cancel && topLevel) {
            Model& model = TheModel();
            std::lock_guard lock(model.Mutex);
            if (WindowRecord* r = Find(model, browser))
                r->Browser.Url = url;
        }
        Log(browser, cancel ? "cancelled" : "navigate", url);
        // The decision is passed on after the log line, so a script waiting on that line sees it
        // before the backend acts.
        decide(cancel);
    });
}

Status BrowserNewWindow(HWND browser, std::string_view gbkUrl, std::function<void(bool cancel)> decide) {
    return OnBrowser(browser, [browser, url = std::string(gbkUrl), decide](BrowserEvents* events) {
        const bool cancel = events && events->OnNewWindow(browser, url);
        Log(browser, cancel ? "newwindow-cancelled" : "newwindow", url);
        decide(cancel);
    });
}

Status BrowserNavigateComplete(HWND browser, std::string_view gbkUrl) {
    // Unlike the other browser events, this one writes no log line.
    return OnBrowser(browser, [browser, url = std::string(gbkUrl)](BrowserEvents* events) {
        if (events)
            events->OnNavigateComplete(browser, url);
    });
}

Status BrowserDocumentComplete(HWND browser, std::string_view gbkUrl) {
    return OnBrowser(browser, [browser, url = std::string(gbkUrl)](BrowserEvents* events) {
        Log(browser, "loaded", url);
        if (events)
            events->OnDocumentComplete(browser, url);
    });
}

Status BrowserTitleChange(HWND browser, std::string_view gbkTitle) {
    return OnBrowser(browser, [browser, title = std::string(gbkTitle)](BrowserEvents* events) {
        {
            Model& model = TheModel();
            std::lock_guard lock(model.Mutex);
            if (WindowRecord* r = Find(model, browser))
                r->Browser.Title = title;
        }
        Log(browser, "title", title);
        if (events)
            events->OnTitleChange(browser, title);
    });
}

Status BrowserWindowClosing(HWND browser) {
    return OnBrowser(browser, [browser](BrowserEvents* events) {
        LogEvent("browser closing " + EventName(browser));
        if (events)
            events->OnWindowClosing(browser);
    });
}

} // namespace plat::input
