/*
 * Shows message boxes and open-file dialogs as GTK dialogs, tags each one with its box handle
 * under BoxKey, and records it in Open together with its owner's top-level window. The response
 * handlers turn GTK's response into an answer, either a button id or an optional chosen path, and
 * hand it to the input layer. They then call Close, which removes the entry, disconnects this
 * object's handlers and destroys the dialog. Ended closes a box the program finished itself,
 * Present raises a box for a given top-level owner, and the destructor destroys any dialogs still
 * open.
 */
#include "platform/gtk/ModalBoxes.h"

#include "platform/Input.h"
#include "platform/MessageBox.h"
#include "platform/gtk/Desktop.h"
#include "platform/gtk/Texts.h"
#include "platform/gtk/Titles.h"

#include <gtk/gtk.h>
#include <string_view>
#include <vector>

namespace plat::gtk {
namespace {

// Key under which each dialog stores its box handle value; BoxOf reads it back in the response
// handlers.
constexpr const char* BoxKey = "quillon-box";

// UTF-8 whatever the execution character set.
const char* Utf8(const char8_t* text) {
    return reinterpret_cast<const char*>(text);
}

// The system's button texts, with their keyboard mnemonics.
const char* ButtonText(int id) {
    switch (id) {
    case IDOK:
        return Utf8(u8"确定");
    case IDCANCEL:
        return Utf8(u8"取消");
    case IDABORT:
        return Utf8(u8"中止(_A)");
    case IDRETRY:
        return Utf8(u8"重试(_R)");
    case IDIGNORE:
        return Utf8(u8"忽略(_I)");
    case IDYES:
        return Utf8(u8"是(_Y)");
    case IDNO:
        return Utf8(u8"否(_N)");
    default:
        return "?";
    }
}

// Only the icon bits under mask 0xF0 are looked at, so button bits in the same type value do not
// matter. For example, a type holding MB_ICONWARNING plus button bits maps to GTK_MESSAGE_WARNING.
// Any other icon value gives GTK_MESSAGE_OTHER.
GtkMessageType TypeOf(UINT type) {
    switch (type & 0xF0) {
    case MB_ICONERROR:
        return GTK_MESSAGE_ERROR;
    case MB_ICONQUESTION:
        return GTK_MESSAGE_QUESTION;
    case MB_ICONWARNING:
        return GTK_MESSAGE_WARNING;
    case MB_ICONINFORMATION:
        return GTK_MESSAGE_INFO;
    default:
        return GTK_MESSAGE_OTHER;
    }
}

// Inverse of the g_object_set_data under BoxKey in the Show functions; a dialog without the data
// yields a zero handle.
HWND BoxOf(GtkWidget* dialog) {
    return HWND{static_cast<std::uint32_t>(GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(dialog), BoxKey)))};
}

// "Programs|*.exe;*.lnk|All|*.*||" as GTK filters.
void AddFilters(GtkFileChooser* chooser, const std::string& utf8Filter) {
    // Every bar starts a new part. For the example, the parts are "Programs", "*.exe;*.lnk",
    // "All", "*.*", "" and "". The loop runs while start is at most the size, so the empty parts
    // after trailing bars are kept.
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= utf8Filter.size()) {
        const std::size_t bar = utf8Filter.find('|', start);
        parts.push_back(utf8Filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    // Parts are read as name and pattern pairs. The example gives two filters and stops at i = 4
    // on the empty name. An odd part left over at the end is ignored by the i + 1 test.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].empty())
            break; // the "||" that ends the list
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, parts[i].c_str());
        std::size_t from = 0;
        const std::string& patterns = parts[i + 1];
        while (from <= patterns.size()) {
            const std::size_t semicolon = patterns.find(';', from);
            const std::string pattern =
                patterns.substr(from, semicolon == std::string::npos ? std::string::npos : semicolon - from);
            // Empty patterns, such as those from ";;" or a trailing ";", are skipped. Each pattern
            // is added as written and again in ASCII upper case.
            if (!pattern.empty()) {
                gtk_file_filter_add_pattern(filter, pattern.c_str());
                // The system's file names ignore case: "*.exe" also shows "SETUP.EXE".
                std::string upper = pattern;
                for (char& c : upper)
                    c = static_cast<char>(g_ascii_toupper(c));
                gtk_file_filter_add_pattern(filter, upper.c_str());
            }
            if (semicolon == std::string::npos)
                break;
            from = semicolon + 1;
        }
        gtk_file_chooser_add_filter(chooser, filter);
    }
}

} // namespace

ModalBoxes::~ModalBoxes() {
    for (auto& [box, open] : Open)
        gtk_widget_destroy(open.Dialog);
}

// The owner window comes from the Desktop. Without one, the box is centred on the screen and kept
// above other windows so it is not lost behind them.
void ModalBoxes::ShowMessageBox(const MessageBoxRequest& request) {
    GtkWidget* owner = request.Owner ? Desk.WindowOf(request.Owner) : nullptr;
    GtkWidget* dialog =
        gtk_message_dialog_new(owner ? GTK_WINDOW(owner) : nullptr, GtkDialogFlags{}, TypeOf(request.Type),
                               GTK_BUTTONS_NONE, "%s", Shown(request.Text).c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), Shown(request.Caption).c_str());
    gtk_window_set_position(GTK_WINDOW(dialog), owner ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
    gtk_window_set_keep_above(GTK_WINDOW(dialog), owner == nullptr);
    const MessageBoxButtons buttons = ButtonsOf(request.Type);
    // Closable when there is a single button or any Cancel button. For example, OK alone,
    // OK/Cancel and Retry/Cancel keep the close box, while Yes/No loses it.
    bool cancellable = buttons.Count == 1;
    for (int i = 0; i < buttons.Count; ++i) {
        gtk_dialog_add_button(GTK_DIALOG(dialog), ButtonText(buttons.Ids[i]), buttons.Ids[i]);
        cancellable = cancellable || buttons.Ids[i] == IDCANCEL;
    }
    // Without a Cancel button (Yes/No, Abort/Retry/Ignore) the box must be answered with a button.
    gtk_window_set_deletable(GTK_WINDOW(dialog), cancellable);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), buttons.Default);
    g_object_set_data(G_OBJECT(dialog), BoxKey, GUINT_TO_POINTER(request.Box.Value));
    g_signal_connect(dialog, "response", G_CALLBACK(&ModalBoxes::OnMessageBoxResponse), this);
    Opened(request.Box, request.Owner, dialog);
}

// GTK reports Escape and the close box as negative responses; button ids are positive.
void ModalBoxes::OnMessageBoxResponse(GtkWidget* dialog, int response, void* self) {
    auto* boxes = static_cast<ModalBoxes*>(self);
    const HWND box = BoxOf(dialog);
    if (response < 0) {
        // Closed with Escape or the close box: the answer is Cancel, or OK for a box with only OK.
        GtkWidget* cancel = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), IDCANCEL);
        GtkWidget* ok = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), IDOK);
        // Cancel wins when present. OK is used only when there is no Yes button. Otherwise the
        // handler returns without answering, so the box stays open. For example, Escape on a
        // Yes/No box does nothing.
        if (cancel)
            response = IDCANCEL;
        else if (ok && !gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), IDYES))
            response = IDOK;
        else
            return;
    }
    (void)input::AnswerMessageBox(box, response);
    boxes->Close(box);
}

// Creates an open-file chooser; its filters come from the request's filter string after conversion
// by Shown.
void ModalBoxes::ShowFileDialog(const FileDialogRequest& request) {
    GtkWidget* owner = request.Owner ? Desk.WindowOf(request.Owner) : nullptr;
    GtkWidget* dialog = gtk_file_chooser_dialog_new(
        Utf8(u8"打开"), owner ? GTK_WINDOW(owner) : nullptr, GTK_FILE_CHOOSER_ACTION_OPEN, Utf8(u8"取消"),
        GTK_RESPONSE_CANCEL, Utf8(u8"打开(_O)"), GTK_RESPONSE_ACCEPT, nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    gtk_window_set_default_size(GTK_WINDOW(dialog), 720, 480);
    AddFilters(GTK_FILE_CHOOSER(dialog), Shown(request.Request.Filter));
    g_object_set_data(G_OBJECT(dialog), BoxKey, GUINT_TO_POINTER(request.Dialog.Value));
    g_signal_connect(dialog, "response", G_CALLBACK(&ModalBoxes::OnFileDialogResponse), this);
    Opened(request.Dialog, request.Owner, dialog);
}

// The answer is a path only when accepted with a file name. Cancel, closing the dialog, or
// accepting without a file all answer with an empty optional.
void ModalBoxes::OnFileDialogResponse(GtkWidget* dialog, int response, void* self) {
    auto* boxes = static_cast<ModalBoxes*>(self);
    const HWND box = BoxOf(dialog);
    std::optional<std::filesystem::path> chosen;
    if (response == GTK_RESPONSE_ACCEPT) {
        if (char* file = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
            chosen = std::filesystem::path(file);
            g_free(file);
        }
    }
    (void)input::AnswerFileDialog(box, chosen);
    boxes->Close(box);
}

// Assigning by handle replaces any earlier entry for the same handle. With no owner, OwnerTop is a
// default HWND.
void ModalBoxes::Opened(HWND box, HWND owner, GtkWidget* dialog) {
    Open[box.Value] = Box{dialog, owner ? GetTopLevel(owner) : HWND{}};
    ExportTitle(dialog);
    gtk_widget_show(dialog);
    gtk_window_present(GTK_WINDOW(dialog));
}

// Returns on the first box whose OwnerTop matches, in order of box handle.
bool ModalBoxes::Present(HWND owner) {
    for (auto& [box, open] : Open) {
        if (open.OwnerTop == owner) {
            gtk_window_present(GTK_WINDOW(open.Dialog));
            return true;
        }
    }
    return false;
}

void ModalBoxes::Ended(HWND box) {
    Close(box);
}

// An unknown handle is ignored, so a box already closed by its response and then ended by the
// program is closed only once. The entry is erased and the handlers disconnected before the dialog
// is destroyed.
void ModalBoxes::Close(HWND box) {
    auto found = Open.find(box.Value);
    if (found == Open.end())
        return;
    GtkWidget* dialog = found->second.Dialog;
    Open.erase(found);
    g_signal_handlers_disconnect_by_data(dialog, this);
    gtk_widget_destroy(dialog);
}

} // namespace plat::gtk
