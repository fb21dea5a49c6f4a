#pragma once
// A top-level window: a GtkWindow with an optional menu bar over its client area. Its title, icon,
// position, size, show state and enabled state follow the model; the close box, minimising,
// maximising, moving and resizing by a person are reported. A borderless window is dragged by its
// body; a dialog takes Enter (its default button, else IDOK) and Escape (IDCANCEL). A disabled window
// takes no input.
#include "platform/gtk/ClientArea.h"
#include "platform/gtk/Widget.h"

#include <optional>

typedef struct _GdkEventButton GdkEventButton;
typedef struct _GdkEventKey GdkEventKey;
typedef struct _GdkEventWindowState GdkEventWindowState;

namespace plat::gtk {

class TopWindow final : public Widget {
public:
    TopWindow(Desktop& desktop, const WindowState& state);
    ~TopWindow() override;

    GtkWidget* Area() const override { return Client.Layout(); }
    void Refresh(Change what) override;
    // Brings the window forward with the keyboard focus, when it is shown.
    void Present();

protected:
    void Apply(const WindowState& now, const WindowState* before) override;

private:
    static int OnDelete(GtkWidget*, void*, void* self);
    static int OnKey(GtkWidget*, GdkEventKey* event, void* self);
    static int OnBodyPress(GtkWidget*, GdkEventButton* event, void* self);
    static int OnWindowState(GtkWidget*, GdkEventWindowState* event, void* self);
    static int OnConfigure(GtkWidget*, void*, void* self);
    static void OnAllocate(GtkWidget*, void*, void* self);
    static void OnSetFocus(GtkWidget*, GtkWidget* focus, void* self);
    static void OnActive(GtkWidget*, void*, void* self);

    bool Decorated() const;
    bool Resizable() const;
    bool IsDialog() const;
    void ApplyGeometry(const WindowState& now);
    void ApplyShow(const WindowState& now);
    bool WindowManagerMaximizes() const;
    void ReportGeometry();
    void LoadMenuBar();
    void PressDefault();

    ClientArea Client;
    GtkWidget* Window;
    GtkWidget* Box;
    GtkWidget* Body;
    GtkWidget* Bar = nullptr;
    bool AwaitingConfigure = false; // our own move or resize has not been confirmed yet
    std::optional<Rect> Reported;   // the last geometry reported to the program
};

} // namespace plat::gtk
