/*
 * Binds Window objects to records in the window model and carries messages and destruction between
 * them. CallWindowProcedure delivers only on the window's owning thread; it finds the object under
 * the model mutex and calls its WindowProc outside it. CreateEx fills a record, announces it,
 * sends WM_CREATE and WM_SIZE, and shows the window if asked. DestroyWindow sends WM_DESTROY
 * through the whole tree, kills timers and removes the records. Last, it detaches each object
 * through WindowAccess::Gone.
 */
#include "platform/Window.h"

#include "platform/EventLog.h"
#include "platform/MessageLoop.h"
#include "platform/Text.h"
#include "platform/WindowModel.h"

namespace plat {

// Lets the platform reach a window's private parts.
struct WindowAccess {
    static LRESULT Proc(Window& w, UINT message, WPARAM wParam, LPARAM lParam) {
        return w.WindowProc(message, wParam, lParam);
    }
    static void Gone(Window& w) {
        w.Hwnd = HWND{};
        // Hwnd is cleared first so that when PostNcDestroy deletes the object, the destructor sees
        // no handle and does nothing.
        w.PostNcDestroy(); // may delete the object
    }
};

namespace detail {

LRESULT CallWindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* object = nullptr;
    {
        Model& model = TheModel();
        std::lock_guard lock(model.Mutex);
        WindowRecord* record = Find(model, hwnd);
        // An unknown handle or the wrong thread gives 0, with nothing delivered.
        if (!record || record->State.Thread != CurrentQueue()->Id)
            return 0;
        object = record->Object;
    }
    // Controls made by CreateControl have no object and so always get 0.
    return object ? WindowAccess::Proc(*object, message, wParam, lParam) : 0;
}

} // namespace detail

using namespace detail;

Window::Window(std::string className) : Class(std::move(className)) {}

Window::~Window() {
    if (!Hwnd)
        return;
    if (OwnerOf(Hwnd) == CurrentThreadId()) {
        plat::DestroyWindow(Hwnd);
        return;
    }
    // Destroyed from the wrong thread: forget the object at once and let the owner remove the window.
    HWND hwnd = Hwnd;
    {
        Model& model = TheModel();
        std::lock_guard lock(model.Mutex);
        // Clearing Object stops CallWindowProcedure from calling into this half-destroyed object
        // before the owner removes the window.
        if (WindowRecord* record = Find(model, hwnd))
            record->Object = nullptr;
    }
    PostToOwner(hwnd, [hwnd] { plat::DestroyWindow(hwnd); });
}

bool Window::CreateEx(const CreateParams& params) {
    return CreateEx(params, TemplateParams{});
}

bool Window::CreateEx(const CreateParams& params, const TemplateParams& look) {
    if (Hwnd)
        return false;
    Hwnd = NewRecord(params.Parent, [&](WindowRecord& record) {
        record.Object = this;
        WindowState& s = record.State;
        s.ClassName = Class;
        s.Text = params.Title;
        // Visible, maximized and minimized are kept out of the stored style and applied later
        // through ShowWindow, after WM_CREATE and WM_SIZE.
        s.Style = params.Style & ~(WS_VISIBLE | WS_MAXIMIZE | WS_MINIMIZE);
        s.Bounds = params.Bounds;
        s.Id = params.Id;
        s.Enabled = !(params.Style & WS_DISABLED);
        s.FontName = look.FontName;
        s.FontSize = look.FontSize;
        s.Dialog = look.Dialog;
    });
    Announce(Hwnd, Change::Created, "");
    // A WM_CREATE result of -1 refuses creation: the window is destroyed and CreateEx fails.
    if (SendMessage(WM_CREATE) == -1) {
        DestroyWindow();
        return false;
    }
    const Rect bounds = GetWindowRect(Hwnd);
    // Example: bounds of 400 by 300 send WM_SIZE with MakeLParam(400, 300).
    SendMessage(WM_SIZE, SIZE_RESTORED, MakeLParam(bounds.Width(), bounds.Height()));
    if (params.Style & WS_VISIBLE) {
        ShowWindow(Hwnd, (params.Style & WS_MAXIMIZE)   ? SW_SHOWMAXIMIZED
                         : (params.Style & WS_MINIMIZE) ? SW_SHOWMINIMIZED
                                                        : SW_SHOW);
    }
    // Hwnd is empty here if the window was destroyed while handling the messages above.
    return Hwnd.Value != 0;
}

bool Window::DestroyWindow() {
    return Hwnd && plat::DestroyWindow(Hwnd);
}

LRESULT Window::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return plat::SendMessage(Hwnd, message, wParam, lParam);
}

bool Window::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return plat::PostMessage(Hwnd, message, wParam, lParam);
}

LRESULT Window::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return Default(message, wParam, lParam);
}

LRESULT Window::Default(UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_CLOSE:
        DestroyWindow();
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits of wParam are masked off before the system command is matched.
        switch (wParam & 0xFFF0) {
        case SC_MINIMIZE:
            ShowWindow(Hwnd, SW_MINIMIZE);
            break;
        case SC_MAXIMIZE:
            ShowWindow(Hwnd, SW_SHOWMAXIMIZED);
            break;
        case SC_RESTORE:
            ShowWindow(Hwnd, SW_RESTORE);
            break;
        case SC_CLOSE:
            // SC_CLOSE goes through WM_CLOSE, so a derived WindowProc can refuse the close.
            SendMessage(WM_CLOSE);
            break;
        default:
            break;
        }
        return 0;
    default:
        return 0;
    }
}

HWND CreateControl(HWND parent, ControlKind kind, int id, std::string_view gbkText, const Rect& bounds,
                   std::uint32_t style) {
    // Controls are created only on the parent's owner thread; any other thread gets a null handle.
    if (OwnerOf(parent) != CurrentThreadId())
        return HWND{};
    HWND hwnd = NewRecord(parent, [&](WindowRecord& record) {
        WindowState& s = record.State;
        s.Kind = kind;
        s.Text = std::string(gbkText);
        // A control's visibility is kept in Shown rather than in Style and is not applied through
        // ShowWindow.
        s.Style = (style | WS_CHILD) & ~WS_VISIBLE;
        s.Bounds = bounds;
        s.Id = id;
        s.Enabled = !(style & WS_DISABLED);
        s.Shown = (style & WS_VISIBLE) != 0;
    });
    Announce(hwnd, Change::Created, "");
    return hwnd;
}

bool DestroyWindow(HWND hwnd) {
    // Only the owner thread destroys; others get false, which is why the Window destructor posts
    // the destroy instead.
    if (!hwnd || OwnerOf(hwnd) != CurrentThreadId())
        return false;
    // The window's tree, parents before children, as they get WM_DESTROY.
    std::vector<HWND> tree{hwnd};
    std::vector<Window*> objects;
    bool announce = false;
    std::string line;
    {
        Model& model = TheModel();
        std::lock_guard lock(model.Mutex);
        // `tree` grows while it is walked, so an index loop is used, giving breadth-first order.
        // Example: parent P with children A and B, and A's child C, gives P, A, B, C.
        for (std::size_t i = 0; i < tree.size(); ++i) {
            if (WindowRecord* r = Find(model, tree[i]))
                tree.insert(tree.end(), r->Children.begin(), r->Children.end());
        }
        WindowRecord* record = Find(model, hwnd);
        // Only ordinary, visible top-level windows get a "window closed" line.
        announce =
            record->Kind == Special::None && !(record->State.Style & WS_CHILD) && VisibleLocked(model, hwnd);
        if (announce)
            line = "window closed " + GbkToUtf8Lossy(record->State.ClassName) + " " +
                   QuoteText(record->State.Text);
    }
    // WM_DESTROY is sent without the model lock, so handlers may use the model.
    for (HWND w : tree)
        CallWindowProcedure(w, WM_DESTROY, 0, 0);
    auto queue = CurrentQueue();
    {
        Model& model = TheModel();
        std::lock_guard lock(model.Mutex);
        // Objects are collected after WM_DESTROY, so one whose Object was cleared in the meantime
        // is skipped.
        for (HWND w : tree) {
            if (WindowRecord* r = Find(model, w); r && r->Object)
                objects.push_back(r->Object);
        }
    }
    for (HWND w : tree)
        queue->KillTimers(w);
    RemoveRecords(hwnd);
    Announce(hwnd, Change::Destroyed, announce ? line : "");
    // Gone comes last because PostNcDestroy may delete the object; nothing after this touches it.
    for (Window* object : objects)
        WindowAccess::Gone(*object);
    return true;
}

} // namespace plat
