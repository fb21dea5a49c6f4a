#pragma once
// The GTK side of one window or control (GTK thread only). A widget mirrors its window's state in
// the model; what a person does to it is reported to the platform as input (platform/Input.h).
#include "platform/Backend.h"

#include <memory>
#include <vector>

typedef struct _GtkWidget GtkWidget;

namespace plat::gtk {

class Desktop;

class Widget {
public:
    Widget(Desktop& desktop, const WindowState& state);
    virtual ~Widget();
    Widget(const Widget&) = delete;
    Widget& operator=(const Widget&) = delete;

    HWND Hwnd() const { return Mirrored.Hwnd; }
    const WindowState& State() const { return Mirrored; }
    bool IsTop() const;
    // What the parent holds: the GtkWindow of a top-level window.
    GtkWidget* Root() const { return RootWidget; }
    // Where child windows are placed (a GtkLayout), or nullptr.
    virtual GtkWidget* Area() const { return nullptr; }
    // The widget that takes the keyboard focus, or nullptr.
    virtual GtkWidget* Focusable() const { return nullptr; }

    // Makes the widget agree with the model's state of its window.
    void Sync(const WindowState& now);
    // Another part of the window's model changed (rows, panes, progress, background, menu bar...).
    virtual void Refresh(Change what) { (void)what; }

    std::vector<HWND> Children; // child windows, in creation order
    // The person's actions on this widget that its window's thread has not handled yet. While there
    // are any, the widget keeps what the person did rather than show older model values.
    int Pending = 0;

protected:
    // Takes ownership of the widget's root (a reference of our own until destruction).
    void SetRoot(GtkWidget* root);
    // The kind's own part of Sync; `before` is the state mirrored last, nullptr the first time.
    virtual void Apply(const WindowState& now, const WindowState* before) = 0;
    // Reports a person's action (the result of a platform/Input.h call) and keeps the widget as the
    // person left it until the program has handled it.
    void Acted(bool reported);

    Desktop& Desk;

private:
    void Place(const WindowState& now, const WindowState* before);

    GtkWidget* RootWidget = nullptr;
    WindowState Mirrored;
    bool Synced = false;
};

// The widgets for each kind of window (Kind and whether it is a top-level window decide).
std::unique_ptr<Widget> MakeWidget(Desktop& desktop, const WindowState& state);

std::unique_ptr<Widget> MakeTopWindow(Desktop& desktop, const WindowState& state);
std::unique_ptr<Widget> MakeChildWindow(Desktop& desktop, const WindowState& state);
std::unique_ptr<Widget> MakeStatic(Desktop& desktop,
                                   const WindowState& state); // labels, links, pictures, frames
std::unique_ptr<Widget> MakeProgress(Desktop& desktop, const WindowState& state);
std::unique_ptr<Widget> MakeEdit(Desktop& desktop, const WindowState& state);   // edits, password edits
std::unique_ptr<Widget> MakeButton(Desktop& desktop, const WindowState& state); // push, check, radio
std::unique_ptr<Widget> MakeListControl(Desktop& desktop, const WindowState& state);
std::unique_ptr<Widget> MakeStatusBar(Desktop& desktop, const WindowState& state);
std::unique_ptr<Widget> MakeBrowser(Desktop& desktop, const WindowState& state);

} // namespace plat::gtk
