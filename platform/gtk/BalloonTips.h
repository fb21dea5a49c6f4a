#pragma once
// Balloon tips: one per top-level window, a yellow balloon whose stem points at the left edge of its
// control, half-way down. It follows its window and is hidden while the window is (GTK thread only).
#include "platform/Balloon.h"
#include "platform/Message.h"

#include <string>

#include <map>

typedef struct _GtkWidget GtkWidget;

namespace plat::gtk {

class Desktop;

class BalloonTips {
public:
    explicit BalloonTips(Desktop& desktop) : Desk(desktop) {}
    ~BalloonTips();
    BalloonTips(const BalloonTips&) = delete;
    BalloonTips& operator=(const BalloonTips&) = delete;

    // The balloon of `top` changed in the model, or its window moved, was shown or hidden.
    void Update(HWND top);
    // The window is gone.
    void Forget(HWND top);

private:
    void Place(GtkWidget* balloon, HWND control);

    struct Tip {
        GtkWidget* Window;
        HWND Control;
        std::string Title; // GBK, as the model holds them
        std::string Text;
        BalloonIcon Icon;
    };

    Desktop& Desk;
    std::map<std::uint32_t, Tip> Shown; // by top-level window
};

} // namespace plat::gtk
