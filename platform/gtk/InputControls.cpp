// The controls a person types into or presses: edits, push buttons, check boxes and radio buttons.
// What the person does is reported at once and shown at once; the model's echo is not applied over
// it until the program has handled the action (Widget::Pending).
#include "platform/Input.h"
#include "platform/gtk/Desktop.h"
#include "platform/gtk/ImageStore.h"
#include "platform/gtk/Texts.h"
#include "platform/gtk/Widget.h"

#include <gtk/gtk.h>

namespace plat::gtk {
namespace {

// Marks the widget that takes the focus with its window, for the focus reports of TopWindow.
void Tag(GtkWidget* widget, HWND hwnd) {
    g_object_set_data(G_OBJECT(widget), "quillon-hwnd", GUINT_TO_POINTER(hwnd.Value));
}

class EditControl final : public Widget {
public:
    EditControl(Desktop& desktop, const WindowState& state) : Widget(desktop, state) {
        GtkWidget* entry = gtk_entry_new();
        SetRoot(entry);
        Tag(entry, state.Hwnd);
        gtk_entry_set_width_chars(GTK_ENTRY(entry), 1); // the template gives the width
        if (state.Kind == ControlKind::Password) {
            gtk_entry_set_visibility(GTK_ENTRY(entry), FALSE);
            gtk_entry_set_input_purpose(GTK_ENTRY(entry), GTK_INPUT_PURPOSE_PASSWORD);
        }
        g_signal_connect(entry, "changed", G_CALLBACK(&EditControl::OnChanged), this);
    }
    ~EditControl() override { g_signal_handlers_disconnect_by_data(Root(), this); }

    GtkWidget* Focusable() const override { return Root(); }

protected:
    void Apply(const WindowState& now, const WindowState*) override {
        const std::string text = Shown(now.Text);
        if (Pending == 0 && text != gtk_entry_get_text(GTK_ENTRY(Root())))
            SetText(text);
    }

private:
    void SetText(const std::string& utf8) {
        Updating = true;
        gtk_entry_set_text(GTK_ENTRY(Root()), utf8.c_str());
        gtk_editable_set_position(GTK_EDITABLE(Root()), -1);
        Updating = false;
        Accepted = utf8;
    }

    static void OnChanged(GtkEditable* editable, void* self) {
        auto* edit = static_cast<EditControl*>(self);
        if (edit->Updating)
            return;
        const std::string typed = gtk_entry_get_text(GTK_ENTRY(editable));
        auto gbk = Typed(typed);
        if (!gbk) {
            // A character the program's code page does not have: refused, not mangled.
            gtk_widget_error_bell(GTK_WIDGET(editable));
            const int position = gtk_editable_get_position(editable);
            edit->SetText(edit->Accepted);
            gtk_editable_set_position(
                editable, std::min(position, static_cast<int>(g_utf8_strlen(edit->Accepted.c_str(), -1))));
            return;
        }
        edit->Accepted = typed;
        edit->Acted(static_cast<bool>(input::Type(edit->Hwnd(), *gbk)));
    }

    bool Updating = false;
    std::string Accepted; // the last text that converted (UTF-8)
};

class ButtonControl final : public Widget {
public:
    ButtonControl(Desktop& desktop, const WindowState& state) : Widget(desktop, state) {
        switch (state.Kind) {
        case ControlKind::CheckBox:
            SetRoot(gtk_check_button_new_with_mnemonic(""));
            break;
        case ControlKind::Radio:
            // A radio button paired with a hidden one, so that it can also be shown unchecked; the
            // model keeps the group (platform/Controls.h).
            SetRoot(gtk_radio_button_new_with_mnemonic(nullptr, ""));
            Unchecked = gtk_radio_button_new_from_widget(GTK_RADIO_BUTTON(Root()));
            g_object_ref_sink(Unchecked);
            gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(Unchecked), TRUE);
            break;
        default:
            SetRoot(gtk_button_new_with_mnemonic(""));
            break;
        }
        Tag(Root(), state.Hwnd);
        g_signal_connect(Root(), state.Kind == ControlKind::Button ? "clicked" : "toggled",
                         G_CALLBACK(&ButtonControl::OnPressed), this);
    }
    ~ButtonControl() override {
        g_signal_handlers_disconnect_by_data(Root(), this);
        if (Unchecked) {
            gtk_widget_destroy(Unchecked);
            g_object_unref(Unchecked);
        }
    }

    GtkWidget* Focusable() const override { return Root(); }

protected:
    void Apply(const WindowState& now, const WindowState* before) override {
        if (!before || before->Text != now.Text || before->PictureFile != now.PictureFile ||
            before->PictureSize != now.PictureSize || before->Bounds != now.Bounds)
            ApplyFace(now);
        if (now.DefaultButton && (!before || !before->DefaultButton || before->Shown != now.Shown)) {
            gtk_widget_set_can_default(Root(), TRUE);
            if (gtk_widget_get_toplevel(Root()) != Root())
                gtk_widget_grab_default(Root());
        }
        if (now.Kind != ControlKind::Button && Pending == 0) {
            const bool checked = now.Check != 0;
            if (checked != static_cast<bool>(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(Root())))) {
                Updating = true;
                gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(checked || !Unchecked ? Root() : Unchecked),
                                             checked ? TRUE : FALSE);
                Updating = false;
            }
        }
    }

private:
    // The text and, for a push button, the picture file: an image-only button shows no label.
    void ApplyFace(const WindowState& now) {
        GtkButton* button = GTK_BUTTON(Root());
        GdkPixbuf* picture =
            now.Kind == ControlKind::Button
                ? ImageStore::LoadControlPicture(now, now.Bounds.Width() - 2, now.Bounds.Height() - 2)
                : nullptr;
        gtk_button_set_image(button, picture ? gtk_image_new_from_pixbuf(picture) : nullptr);
        gtk_button_set_always_show_image(button, picture != nullptr);
        if (picture)
            g_object_unref(picture);
        const std::string label = Mnemonic(Shown(now.Text));
        gtk_button_set_label(button, label.empty() && picture ? nullptr : label.c_str());
    }

    static void OnPressed(GtkWidget* button, void* self) {
        auto* control = static_cast<ButtonControl*>(self);
        if (control->Updating)
            return;
        const HWND hwnd = control->Hwnd();
        switch (control->State().Kind) {
        case ControlKind::CheckBox:
            control->Acted(static_cast<bool>(
                input::Check(hwnd, gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(button)) != 0)));
            break;
        case ControlKind::Radio:
            if (gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(button)))
                control->Acted(static_cast<bool>(input::Click(hwnd)));
            break;
        default:
            (void)input::Click(hwnd);
            break;
        }
    }

    GtkWidget* Unchecked = nullptr; // a radio button's hidden partner
    bool Updating = false;
};

} // namespace

std::unique_ptr<Widget> MakeEdit(Desktop& desktop, const WindowState& state) {
    return std::make_unique<EditControl>(desktop, state);
}

std::unique_ptr<Widget> MakeButton(Desktop& desktop, const WindowState& state) {
    return std::make_unique<ButtonControl>(desktop, state);
}

} // namespace plat::gtk
