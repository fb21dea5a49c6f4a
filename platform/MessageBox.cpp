/*
 * Shows a modal message box. MessageBox records the box as a window, disables the owner's enabled
 * top-level window, hands the box to the backend, logs it, and runs a nested message loop until
 * the record is marked answered. Then it logs the answer, restores the owner, removes the record
 * and announces its destruction. ButtonsOf gives the buttons a type shows and its default.
 * ButtonName and ButtonFromName translate ids to and from the names the log and scripts use.
 */
#include "platform/MessageBox.h"

#include "platform/Backend.h"
#include "platform/EventLog.h"
#include "platform/ModalLoop.h"
#include "platform/WindowModel.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace plat {

using namespace detail;

// The low four bits choose the button set; MB_OK and any unlisted value give OK alone.
MessageBoxButtons ButtonsOf(UINT type) {
    MessageBoxButtons b;
    auto set = [&](std::initializer_list<int> ids) {
        for (int id : ids)
            b.Ids[b.Count++] = id;
    };
    switch (type & 0xF) {
    case MB_OKCANCEL:
        set({IDOK, IDCANCEL});
        break;
    case MB_ABORTRETRYIGNORE:
        set({IDABORT, IDRETRY, IDIGNORE});
        break;
    case MB_YESNOCANCEL:
        set({IDYES, IDNO, IDCANCEL});
        break;
    case MB_YESNO:
        set({IDYES, IDNO});
        break;
    case MB_RETRYCANCEL:
        set({IDRETRY, IDCANCEL});
        break;
    default:
        set({IDOK});
        break;
    }
    // MB_DEFBUTTON3 is tested first. An index past the last button falls back to the first, so
    // MB_YESNO | MB_DEFBUTTON3 gives index 2 with Count 2, and the default is IDYES.
    const int index = (type & MB_DEFBUTTON3) ? 2 : (type & MB_DEFBUTTON2) ? 1 : 0;
    b.Default = b.Ids[index < b.Count ? index : 0];
    return b;
}

const char* ButtonName(int id) {
    switch (id) {
    case IDOK:
        return "OK";
    case IDCANCEL:
        return "Cancel";
    case IDABORT:
        return "Abort";
    case IDRETRY:
        return "Retry";
    case IDIGNORE:
        return "Ignore";
    case IDYES:
        return "Yes";
    case IDNO:
        return "No";
    default:
        return "?";
    }
}

int ButtonFromName(std::string_view name) {
    // Tries every id from IDOK through IDNO against its name. It compares only when the lengths
    // match, since std::equal reads just as many characters of name as known has.
    for (int id = IDOK; id <= IDNO; ++id) {
        const std::string_view known = ButtonName(id);
        if (known.size() == name.size() &&
            std::equal(known.begin(), known.end(), name.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) ==
                       std::tolower(static_cast<unsigned char>(b));
            }))
            return id;
    }
    return 0;
}

int MessageBox(HWND owner, std::string_view gbkText, std::string_view gbkCaption, UINT type) {
    const MessageBoxButtons buttons = ButtonsOf(type);
    const HWND box = NewRecord(owner, [&](WindowRecord& r) {
        r.Kind = Special::MessageBox;
        r.BoxType = type;
        r.State.ClassName = "MessageBox";
        r.State.Text = std::string(gbkCaption);
        r.State.Style = WS_POPUP;
        r.State.Shown = true;
    });
    std::string names;
    for (int i = 0; i < buttons.Count; ++i)
        names += std::string(i ? "," : "") + ButtonName(buttons.Ids[i]);
    const std::string caption = QuoteText(gbkCaption);

    const HWND ownerTop = GetTopLevel(owner);
    // Only an owner that was enabled is disabled, so the re-enable below restores the state it
    // found.
    const bool disableOwner = ownerTop && IsWindowEnabled(ownerTop);
    if (disableOwner)
        EnableWindow(ownerTop, false);
    // The backend has the box before anyone reads of it, so an answer given on seeing the line finds it.
    GetBackend().ShowMessageBox(
        MessageBoxRequest{box, owner, std::string(gbkText), std::string(gbkCaption), type});
    LogEvent("messagebox shown " + caption + " " + QuoteText(gbkText) + " " + names);

    // A record that has gone counts as answered, so the loop cannot outlive the box.
    auto answered = [box] {
        return Read(box, [](const WindowRecord& r) { return r.Answered; }).value_or(true);
    };
    RunModalLoop(answered);
    int answer = Read(box, [](const WindowRecord& r) { return r.ModalAnswer; }).value_or(0);
    if (answer == 0) // ended by a quit: Cancel when there is one, else the default
        answer = std::find(buttons.Ids, buttons.Ids + buttons.Count, IDCANCEL) != buttons.Ids + buttons.Count
                     ? IDCANCEL
                     : buttons.Default;
    LogEvent("messagebox answered " + caption + " " + ButtonName(answer));

    if (disableOwner)
        EnableWindow(ownerTop, true);
    RemoveRecords(box);
    Announce(box, Change::Destroyed, "");
    return answer;
}

} // namespace plat
