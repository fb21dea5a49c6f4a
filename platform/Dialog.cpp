/*
 * Builds a dialog from its template. Build creates the window hidden, adds each template control
 * as a record in the model, sends WM_INITDIALOG and then shows it. DoModal adds a disabled owner
 * and a nested loop that runs until EndDialog sets Ended or the window is gone, then destroys the
 * window. The Modal, Ended and Result fields carry the state between EndDialog and that loop.
 * WindowProc turns WM_CLOSE and the IDOK and IDCANCEL clicks into OnOK and OnCancel.
 */
#include "platform/Dialog.h"

#include "platform/Backend.h"
#include "platform/MessageLoop.h"
#include "platform/ModalLoop.h"
#include "platform/WindowModel.h"

namespace plat {

using namespace detail;

namespace {

Rect PlaceDialog(const DialogTemplate& t) {
    const Rect size = DialogUnitsToPixels(t, Rect{0, 0, t.Width, t.Height});
    // Without DS_CENTER the dialog sits at 0,0. Example of centring: a work area from 0,0 to
    // 1920,1040 and a 400 by 300 dialog give left 760, top 370.
    if (!(t.Style & DS_CENTER))
        return size;
    const Rect work = GetBackend().WorkArea();
    const int left = work.Left + (work.Width() - size.Width()) / 2;
    const int top = work.Top + (work.Height() - size.Height()) / 2;
    return Rect{left, top, left + size.Width(), top + size.Height()};
}

void CreateTemplateControl(HWND dialog, const DialogTemplate& t, const ControlTemplate& c) {
    // Measured before the record is made: the backend may read the model meanwhile.
    const Rect bounds = DialogUnitsToPixels(t, c.Bounds);
    const HWND control = NewRecord(dialog, [&](WindowRecord& r) {
        WindowState& s = r.State;
        s.Kind = c.Kind;
        s.Text = c.Text;
        // Visibility is kept in Shown and taken out of the style bits.
        s.Style = (c.Style | WS_CHILD) & ~WS_VISIBLE;
        s.Shown = (c.Style & WS_VISIBLE) != 0;
        s.Enabled = !(c.Style & WS_DISABLED);
        s.Bounds = bounds;
        s.Id = c.Id;
        s.Notify = c.Notify;
        s.DefaultButton = c.DefaultButton;
        s.Picture = c.Picture;
        s.TextColour = c.TextColour;
    });
    Announce(control, Change::Created, "");
}

} // namespace

Dialog::Dialog(int templateId, std::string className) : Window(std::move(className)), Template(templateId) {}

bool Dialog::Build(HWND parent, LPARAM initParam, bool modal) {
    auto t = FindDialogTemplate(Template);
    if (!t)
        return false;
    Modal = modal;
    Ended = false;
    // Created without WS_VISIBLE so nothing appears before WM_INITDIALOG has run.
    CreateParams params{t->Caption, t->Style & ~WS_VISIBLE, PlaceDialog(*t), parent, 0};
    if (!CreateEx(params, TemplateParams{t->FontName, t->FontSize, true}))
        return false;
    const HWND hwnd = GetSafeHwnd();
    if (t->Icon)
        SetWindowIcon(hwnd, t->Icon);
    for (const ControlTemplate& control : t->Controls)
        CreateTemplateControl(hwnd, *t, control);
    SendMessage(WM_INITDIALOG, 0, initParam);
    if (!IsWindow(hwnd))
        return false; // the dialog ended itself while starting
    // A modal dialog is always shown; a modeless one only when its template asks.
    if (modal || (t->Style & WS_VISIBLE))
        ShowWindow(hwnd, SW_SHOW);
    return true;
}

bool Dialog::Create(HWND parent, LPARAM initParam) {
    return Build(parent, initParam, false);
}

int Dialog::DoModal(HWND parent, LPARAM initParam) {
    Result = IDCANCEL; // what a quit or an outside destruction leaves
    if (!Build(parent, initParam, true))
        return -1;
    const HWND hwnd = GetSafeHwnd();
    const HWND owner = GetTopLevel(parent);
    // Only an owner that was enabled is disabled here, so one that was already disabled stays
    // disabled afterwards.
    const bool disableOwner = owner && IsWindowEnabled(owner);
    if (disableOwner)
        EnableWindow(owner, false);
    RunModalLoop([&] { return Ended || !IsWindow(hwnd); });
    if (disableOwner)
        EnableWindow(owner, true);
    // Reached whether the loop ended by EndDialog or by an outside destruction; in the latter case
    // Result still holds IDCANCEL.
    plat::DestroyWindow(hwnd);
    Modal = false;
    return Result;
}

void Dialog::EndDialog(int result) {
    if (!Modal) {
        DestroyWindow();
        return;
    }
    Result = result;
    Ended = true;
    PostMessage(WM_NULL); // wakes the modal loop when this was called from outside it
}

LRESULT Dialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        return OnInitDialog() ? 1 : 0;
    case WM_COMMAND:
        if (HiWord(wParam) == BN_CLICKED && LoWord(wParam) == IDOK) {
            OnOK();
            return 0;
        }
        if (HiWord(wParam) == BN_CLICKED && LoWord(wParam) == IDCANCEL) {
            OnCancel();
            return 0;
        }
        break;
    case WM_CLOSE:
        SendMessage(WM_COMMAND, MakeWParam(IDCANCEL, BN_CLICKED), 0);
        return 0;
    default:
        break;
    }
    return Window::WindowProc(message, wParam, lParam);
}

} // namespace plat
