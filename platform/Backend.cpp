#include "platform/Backend.h"

#include "platform/Input.h"
#include "platform/MessageBox.h"

#include <memory>
#include <mutex>

namespace plat {
namespace {

std::mutex BackendMutex; // guards Installed
std::shared_ptr<Backend> Installed;

} // namespace

void NoDisplayBackend::ModelChanged(HWND, Change) {}

void NoDisplayBackend::ShowMessageBox(const MessageBoxRequest& request) {
    // No one to ask: the default button, at once (the box's loop picks the answer up).
    (void)input::AnswerMessageBox(request.Box, ButtonsOf(request.Type).Default);
}

void NoDisplayBackend::ShowFileDialog(const FileDialogRequest& request) {
    (void)input::AnswerFileDialog(request.Dialog, std::nullopt);
}

void NoDisplayBackend::ShowPopupMenu(HWND, const Menu&, Point) {}

void NoDisplayBackend::BrowserNavigate(HWND browser, const std::string& gbkUrl) {
    // No page to load: the navigation is asked for and, when allowed, completes at once.
    (void)input::BrowserBeforeNavigate(browser, gbkUrl, true, [browser, gbkUrl](bool cancel) {
        if (cancel)
            return;
        (void)input::BrowserNavigateComplete(browser, gbkUrl);
        (void)input::BrowserDocumentComplete(browser, gbkUrl);
    });
}

Rect NoDisplayBackend::WorkArea() {
    return Rect{0, 0, 1280, 800};
}

Point NoDisplayBackend::CursorPos() {
    return Point{640, 400};
}

Point NoDisplayBackend::DialogBaseUnits(const std::string&, int pointSize) {
    // The metrics of a 9-point CJK dialog font at 96 dpi, scaled for other sizes.
    return Point{pointSize * 2 / 3, pointSize * 4 / 3};
}

void InstallBackend(std::shared_ptr<Backend> backend) {
    std::lock_guard lock(BackendMutex);
    Installed = std::move(backend);
}

Backend& GetBackend() {
    static NoDisplayBackend fallback;
    std::lock_guard lock(BackendMutex);
    return Installed ? *Installed : fallback;
}

} // namespace plat
