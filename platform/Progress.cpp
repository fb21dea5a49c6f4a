/*
 * Each setter passes its change to ChangeBar, which applies it inside Mutate to a progress bar's
 * record, clamps the position and logs it only when it moved.
 */
#include "platform/Progress.h"

#include "platform/WindowModel.h"

#include <algorithm>

namespace plat {

using namespace detail;

namespace {

// Changes a progress bar; logs its position when that changed.
bool ChangeBar(HWND bar, const std::function<void(ProgressData&)>& change) {
    bool ok = false;
    Mutate(
        bar, Change::Progress,
        [&](WindowRecord& r) {
            ok = r.State.Kind == ControlKind::Progress;
            if (!ok)
                return false;
            const int before = r.Progress.Pos;
            change(r.Progress);
            // The upper bound is at least Low so std::clamp gets an ordered range; with Low 10 and
            // High 5 every position becomes 10.
            r.Progress.Pos =
                std::clamp(r.Progress.Pos, r.Progress.Low, std::max(r.Progress.Low, r.Progress.High));
            return r.Progress.Pos != before;
        },
        [&](Model& model, const WindowRecord& r) {
            return "progress " + NameLocked(model, bar) + " " + std::to_string(r.Progress.Pos);
        });
    // True for any progress bar, even when nothing changed.
    return ok;
}

} // namespace

bool ProgressSetRange(HWND bar, int low, int high) {
    return ChangeBar(bar, [&](ProgressData& p) {
        p.Low = low;
        p.High = high;
    });
}

bool ProgressSetStep(HWND bar, int step) {
    return ChangeBar(bar, [&](ProgressData& p) { p.Step = step; });
}

bool ProgressSetPos(HWND bar, int pos) {
    return ChangeBar(bar, [&](ProgressData& p) { p.Pos = pos; });
}

bool ProgressStepIt(HWND bar) {
    return ChangeBar(bar, [](ProgressData& p) {
        p.Pos += p.Step;
        // Wraps by the overshoot less one: Low 0, High 100, Step 10 and Pos 95 give 105, then 4.
        if (p.Pos > p.High)
            p.Pos = p.Low + (p.Pos - p.High - 1); // the bar wraps round past its end
    });
}

int ProgressGetPos(HWND bar) {
    return Read(bar, [](const WindowRecord& r) { return r.Progress.Pos; }).value_or(0);
}

} // namespace plat
