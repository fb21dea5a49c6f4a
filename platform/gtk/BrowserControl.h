#pragma once
// The browser control: a web view from the seam (BrowserView.h) whose events become platform input,
// and whose navigations the program may cancel. Decisions arrive on the program's thread and are
// carried back to the GTK thread, which never waits for them.
#include "platform/gtk/BrowserView.h"
#include "platform/gtk/Widget.h"

namespace plat::gtk {

class BrowserControl final : public Widget {
public:
    BrowserControl(Desktop& desktop, const WindowState& state, const BrowserViewFactory& factory);
    ~BrowserControl() override;

    // The program navigates: asked first like a person's click, loaded unless cancelled.
    void Navigate(const std::string& gbkUrl);

protected:
    void Apply(const WindowState&, const WindowState*) override {}

private:
    Decide Later(Decide then);
    BrowserViewEvents Events();

    std::shared_ptr<bool> Alive; // GTK thread only: decisions for a destroyed control are dropped
    std::unique_ptr<BrowserView> View;
};

} // namespace plat::gtk
