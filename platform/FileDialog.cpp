/*
 * Shows the open-file dialog as a modal record in the window model. It creates a shown record
 * under the owner, disables the owner's top-level window, hands the request to the backend and
 * logs it. It then runs a nested loop until AnswerFileDialog marks the record answered, reads and
 * logs the answer, and re-enables the owner. Finally it removes the record and announces that the
 * dialog is destroyed.
 */
#include "platform/FileDialog.h"

#include "platform/Backend.h"
#include "platform/EventLog.h"
#include "platform/ModalLoop.h"
#include "platform/WindowModel.h"

namespace plat {

using namespace detail;

std::optional<OpenFileResult> GetOpenFileName(HWND owner, const OpenFileRequest& request) {
    const HWND dialog = NewRecord(owner, [&](WindowRecord& r) {
        r.Kind = Special::FileDialog;
        r.State.ClassName = "FileDialog";
        r.State.Style = WS_POPUP;
        r.State.Shown = true;
    });
    const HWND ownerTop = GetTopLevel(owner);
    // Only an owner that is enabled now is disabled and later re-enabled, so an owner already
    // disabled by an outer modal stays disabled.
    const bool disableOwner = ownerTop && IsWindowEnabled(ownerTop);
    if (disableOwner)
        EnableWindow(ownerTop, false);
    GetBackend().ShowFileDialog(FileDialogRequest{dialog, owner, request});
    LogEvent("filedialog shown " + QuoteText(request.Filter));

    RunModalLoop(
        [dialog] { return Read(dialog, [](const WindowRecord& r) { return r.Answered; }).value_or(true); });
    std::optional<OpenFileResult> result =
        Read(dialog, [](const WindowRecord& r) { return r.FileAnswer; }).value_or(std::nullopt);
    LogEvent(result ? "filedialog answered " + QuoteUtf8(result->Path.string())
                    : std::string("filedialog cancelled"));

    if (disableOwner)
        EnableWindow(ownerTop, true);
    RemoveRecords(dialog);
    Announce(dialog, Change::Destroyed, "");
    return result;
}

} // namespace plat
