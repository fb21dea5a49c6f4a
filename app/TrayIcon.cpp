/*
 * Keeps one notification-area icon. Create records the window, the id IDR_TRAY and the callback
 * message. SetIcon adds, changes or deletes the shell icon according to IconHeld.
 * OnTrayNotification turns clicks on that id into the tray menu's first popup, either run directly
 * or shown. The destructor calls SetIcon(0), which removes an icon still shown.
 */
#include "app/TrayIcon.h"

#include "app/ShellIds.h"
#include "platform/Menu.h"
#include "platform/MessageLoop.h"
#include "platform/Resources.h"
#include "platform/Screen.h"
#include "platform/Window.h"

void CTrayIcon::Create(plat::HWND window, plat::UINT callbackMessage, std::string_view gbkTip) {
    Data.Window = window;
    Data.Id = static_cast<plat::UINT>(IDR_TRAY);
    Data.CallbackMessage = callbackMessage;
    SetTip(gbkTip);
}

CTrayIcon::~CTrayIcon() {
    SetIcon(0);
}

void CTrayIcon::SetTip(std::string_view gbkTip) {
    Data.Tip = std::string(gbkTip);
}

bool CTrayIcon::SetIcon(int iconId) {
    plat::NotifyIconOp op = plat::NotifyIconOp::Delete;
    plat::NotifyIconData record = Data;
    if (iconId != 0) {
        // The first non-zero icon is added; later ones modify the same icon.
        op = IconHeld ? plat::NotifyIconOp::Modify : plat::NotifyIconOp::Add;
        record.Icon = iconId;
        record.SetIcon = true;
    } else if (!IconHeld) {
        return true;
    }
    record.SetTip = !record.Tip.empty();
    record.SetMessage = record.Window && record.CallbackMessage != 0;
    const bool ok = plat::ShellNotifyIcon(op, record);
    if (ok)
        Data.Icon = record.Icon;
    // After a delete or any failure IconHeld is false, so the next non-zero icon is tried as an
    // add.
    IconHeld = ok && op != plat::NotifyIconOp::Delete;
    return ok;
}

bool CTrayIcon::OnTrayNotification(plat::UINT iconId, plat::UINT mouseMessage) {
    if (iconId != Data.Id)
        return false;
    const bool click = mouseMessage == plat::WM_LBUTTONDOWN || mouseMessage == plat::WM_LBUTTONDBLCLK;
    if (!click && mouseMessage != plat::WM_RBUTTONUP)
        return false;
    auto menu = plat::LoadMenu(IDR_TRAY);
    if (!menu || menu->Items.empty() || menu->Items.front().Popup.empty())
        return false;
    plat::Menu popup{IDR_TRAY, menu->Items.front().Popup};
    if (click) {
        // A left click or double click runs the popup's first item directly, as if chosen from the
        // menu.
        plat::SendMessage(Data.Window, plat::WM_COMMAND, plat::MakeWParam(popup.Items.front().Command, 0), 0);
        return true;
    }
    // A right-button release shows the popup at the cursor, with its first item marked as the
    // default.
    popup.Items.front().Default = true;
    const plat::Point at = plat::GetCursorPos();
    plat::SetForegroundWindow(Data.Window);
    plat::TrackPopupMenu(popup, Data.Window, at);
    return true;
}
