#pragma once
// Message boxes and open-file dialogs: GTK dialogs over their owner window, answered by the person
// (GTK thread only). The program's thread waits for the answer in its own modal loop; the GTK thread
// only hands the answer over.
#include "platform/Backend.h"

#include <map>

typedef struct _GtkWidget GtkWidget;

namespace plat::gtk {

class Desktop;

class ModalBoxes {
public:
    explicit ModalBoxes(Desktop& desktop) : Desk(desktop) {}
    ~ModalBoxes();
    ModalBoxes(const ModalBoxes&) = delete;
    ModalBoxes& operator=(const ModalBoxes&) = delete;

    void ShowMessageBox(const MessageBoxRequest& request);
    void ShowFileDialog(const FileDialogRequest& request);
    // The program ended a box itself (its loop ended): the dialog goes.
    void Ended(HWND box);
    // Brings forward a box owned by the top-level window `owner`; false when there is none.
    bool Present(HWND owner);

private:
    static void OnMessageBoxResponse(GtkWidget* dialog, int response, void* self);
    static void OnFileDialogResponse(GtkWidget* dialog, int response, void* self);
    void Close(HWND box);
    void Opened(HWND box, HWND owner, GtkWidget* dialog);

    struct Box {
        GtkWidget* Dialog;
        HWND OwnerTop; // the top-level window the box disables
    };
    Desktop& Desk;
    std::map<std::uint32_t, Box> Open; // by the box's handle
};

} // namespace plat::gtk
