#pragma once
// A person's actions, as a backend reports them. Each is checked against the model (the window
// exists, is shown and enabled, is of the right kind) and then posted to the window's thread, where it
// changes the model and notifies the program as the real control would; the caller never waits for the
// program. Errors say why an action cannot be done (for the script's messages).
#include "platform/Expected.h"
#include "platform/Geometry.h"
#include "platform/Message.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace plat::input {

// Focuses an edit and replaces its text (EN_SETFOCUS, then EN_CHANGE to the parent).
Status Type(HWND edit, std::string_view gbkText);
// Clicks a button, check box, radio button, or a static/picture/link that notifies clicks
// (a check box toggles, a radio button checks itself; then BN_CLICKED / STN_CLICKED to the parent).
Status Click(HWND control);
// Sets a check box to a state; a change is a click.
Status Check(HWND checkBox, bool on);
// A menu command chosen in a window (WM_COMMAND with the command id).
Status MenuCommand(HWND window, UINT command);
// A mouse message on a tray icon: the icon's callback message to its window. `iconId` 0: the first icon.
Status TrayMouse(UINT mouseMessage, UINT iconId = 0);
// The close box (WM_CLOSE) and the minimise box (WM_SYSCOMMAND SC_MINIMIZE).
Status Close(HWND window);
Status Minimize(HWND window);
// A person moved or resized a shown top-level window (`bounds`: its client area on the screen); the
// owner moves the model there and hears WM_SIZE when the size changed.
Status Move(HWND window, const Rect& bounds);
// Answers an open message box with a button id, or an open file dialog.
Status AnswerMessageBox(HWND box, int buttonId);
Status AnswerFileDialog(HWND dialog, std::optional<std::filesystem::path> chosen);
// Ends an in-place edit of a list cell (the parent gets a ListEditNotify).
Status EndListEdit(HWND list, int row, int column, std::string_view gbkText);
Status FocusListRow(HWND list, int row);

// Browser events, from the backend's browser. `decide` is called (on the browser's own thread,
// the backend's concern) with the program's decision: true to cancel.
Status BrowserBeforeNavigate(HWND browser, std::string_view gbkUrl, bool topLevel,
                             std::function<void(bool cancel)> decide);
Status BrowserNewWindow(HWND browser, std::string_view gbkUrl, std::function<void(bool cancel)> decide);
Status BrowserNavigateComplete(HWND browser, std::string_view gbkUrl);
Status BrowserDocumentComplete(HWND browser, std::string_view gbkUrl);
Status BrowserTitleChange(HWND browser, std::string_view gbkTitle);
Status BrowserWindowClosing(HWND browser);

} // namespace plat::input
