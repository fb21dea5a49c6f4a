// A plain child window (a child dialog such as a panel): a client area inside its parent's.
#include "platform/gtk/ClientArea.h"
#include "platform/gtk/Desktop.h"
#include "platform/gtk/Texts.h"
#include "platform/gtk/Widget.h"

namespace plat::gtk {
namespace {

class ChildWindow final : public Widget {
public:
    ChildWindow(Desktop& desktop, const WindowState& state) : Widget(desktop, state) {
        SetRoot(Client.Layout());
    }

    GtkWidget* Area() const override { return Client.Layout(); }
    void Refresh(Change what) override {
        if (what == Change::Background)
            Client.LoadBackground(Hwnd(), Desk.Images());
    }

protected:
    void Apply(const WindowState& now, const WindowState* before) override {
        if (!before && now.FontSize > 0)
            Desk.Sheet().UseFont(Client.Layout(), Shown(now.FontName), now.FontSize);
    }

private:
    ClientArea Client;
};

} // namespace

std::unique_ptr<Widget> MakeChildWindow(Desktop& desktop, const WindowState& state) {
    return std::make_unique<ChildWindow>(desktop, state);
}

} // namespace plat::gtk
