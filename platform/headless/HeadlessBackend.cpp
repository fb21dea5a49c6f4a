/*
 * Lets a script answer message boxes and file dialogs in either order. In scripted mode an answer
 * given before its box is queued with its script line, and a box opened before its answer waits in
 * a single slot; whichever comes second applies the pair through the platform's input calls.
 * Errors from queued answers have no caller to return to, so they go to the Report callback.
 * Without a script, boxes and dialogs take NoDisplayBackend's behaviour.
 */
#include "platform/Input.h"
#include "platform/MessageBox.h"
#include "platform/Text.h"
#include "platform/headless/Headless.h"

#include <deque>
#include <mutex>
#include <variant>

namespace plat::headless {
namespace {

// Button names a person may also give in the client's language.
int ButtonFromLabel(const std::string& gbk) {
    // Compared against GBK bytes; a text matching no label gives 0, which callers treat as not a
    // button.
    static const std::pair<const char*, int> labels[] = {
        {"确定", IDOK},    {"取消", IDCANCEL}, {"是", IDYES},      {"否", IDNO},
        {"中止", IDABORT}, {"重试", IDRETRY},  {"忽略", IDIGNORE},
    };
    for (const auto& [label, id] : labels) {
        if (gbk == label)
            return id;
    }
    return 0;
}

Status AnswerBox(const MessageBoxRequest& box, const std::string& utf8) {
    // An empty answer picks the box's default button; otherwise a button name is tried first, then
    // a label in the client's language.
    int id = ButtonsOf(box.Type).Default;
    if (!utf8.empty()) {
        id = ButtonFromName(utf8);
        if (!id) {
            // Text that cannot be converted to GBK gives 0, hence the error below.
            auto gbk = Utf8ToGbk(utf8);
            id = gbk ? ButtonFromLabel(*gbk) : 0;
        }
        if (!id)
            return Error{"\"" + utf8 + "\" is not a message box button"};
    }
    return input::AnswerMessageBox(box.Box, id);
}

Status AnswerDialog(const FileDialogRequest& dialog, const std::string& utf8) {
    // An empty answer gives the dialog no path.
    if (utf8.empty())
        return input::AnswerFileDialog(dialog.Dialog, std::nullopt);
    return input::AnswerFileDialog(dialog.Dialog, std::filesystem::path(utf8));
}

} // namespace

struct HeadlessBackend::State {
    using Open = std::variant<std::monostate, MessageBoxRequest, FileDialogRequest>;

    // OnAnswerError takes this too, so clearing Report waits for a report that is already running.
    std::mutex ReportMutex; // guards Report, and is held while it runs, so clearing it waits for it
    std::mutex Mutex;       // guards Answers and Waiting
    std::deque<std::pair<std::string, int>> Answers; // UTF-8 and script line, given before their box
    Open Waiting;                                    // a box that opened before its answer was given
    std::function<void(int, const std::string&)> Report;

    static Status Apply(const Open& open, const std::string& utf8) {
        if (auto* box = std::get_if<MessageBoxRequest>(&open))
            return AnswerBox(*box, utf8);
        // Callers pass only a box or a dialog, never the empty state.
        return AnswerDialog(std::get<FileDialogRequest>(open), utf8);
    }

    // A box opened: answer it with a kept answer, or let it wait for one.
    void Opened(Open open) {
        std::pair<std::string, int> answer;
        {
            std::lock_guard lock(Mutex);
            if (Answers.empty()) {
                Waiting = std::move(open);
                return;
            }
            answer = std::move(Answers.front());
            Answers.pop_front();
        }
        // Applied after Mutex is released; a failure is reported with the script line that gave
        // the answer.
        Status status = Apply(open, answer.first);
        std::lock_guard lock(ReportMutex);
        if (!status && Report)
            Report(answer.second, status.GetError().Message);
    }
};

// A null Shared marks the unscripted mode: every method below then falls back or does nothing.
HeadlessBackend::HeadlessBackend(bool scripted) : Shared(scripted ? std::make_shared<State>() : nullptr) {}

void HeadlessBackend::ShowMessageBox(const MessageBoxRequest& request) {
    if (!Shared)
        return NoDisplayBackend::ShowMessageBox(request);
    Shared->Opened(request);
}

void HeadlessBackend::ShowFileDialog(const FileDialogRequest& request) {
    if (!Shared)
        return NoDisplayBackend::ShowFileDialog(request);
    Shared->Opened(request);
}

Status HeadlessBackend::Answer(const std::string& utf8Text, int line) {
    if (!Shared)
        return Error{"no script gives answers"};
    State::Open open;
    {
        std::lock_guard lock(Shared->Mutex);
        // With no box waiting, the answer is kept and Ok returned even if it will not fit; that
        // error later arrives through Report.
        if (std::holds_alternative<std::monostate>(Shared->Waiting)) {
            Shared->Answers.emplace_back(utf8Text, line);
            return Ok{};
        }
        // Emptying Waiting means the next answer is queued rather than given to this box again.
        open = std::exchange(Shared->Waiting, State::Open{});
    }
    return State::Apply(open, utf8Text);
}

void HeadlessBackend::OnAnswerError(std::function<void(int line, const std::string& message)> report) {
    if (!Shared)
        return;
    std::lock_guard lock(Shared->ReportMutex);
    Shared->Report = std::move(report);
}

} // namespace plat::headless
