/*
 * Simple-control operations that read and change the window model. Most go through Mutate with a
 * change lambda that returns false when the value is already set, plus a lambda that builds the
 * log line. SetCheck instead runs on the control's owning thread and changes a radio group by hand
 * under the model mutex. It then logs and announces each change after releasing the mutex.
 */
#include "platform/Controls.h"

#include "platform/EventLog.h"
#include "platform/MessageLoop.h"
#include "platform/Text.h"
#include "platform/WindowModel.h"

#include <fstream>

namespace plat {

using namespace detail;

namespace {

bool IsCheckable(ControlKind kind) {
    return kind == ControlKind::CheckBox || kind == ControlKind::Radio;
}

std::string CheckLine(Model& model, HWND hwnd, int state) {
    return "control check " + NameLocked(model, hwnd) + " " + std::to_string(state);
}

// The radio buttons of `radio`'s group: from the last sibling at or before it with WS_GROUP up to the
// next one. The caller holds the model mutex.
std::vector<HWND> GroupOf(Model& model, HWND radio) {
    // Assumes `radio` has a record; without a parent record the group is empty.
    WindowRecord* parent = Find(model, Find(model, radio)->State.Parent);
    std::vector<HWND> group;
    if (!parent)
        return group;
    bool inGroup = false;
    for (HWND sibling : parent->Children) {
        const WindowState& s = Find(model, sibling)->State;
        // Each WS_GROUP sibling starts a new group, and once the radio has been seen the next one
        // ends it. Example: siblings A(group) B C D(group) E; radio C gives A B C, and radio E
        // gives D E.
        if (s.Style & WS_GROUP) {
            if (inGroup)
                break;
            group.clear();
        }
        group.push_back(sibling);
        if (sibling == radio)
            inGroup = true;
    }
    return group;
}

} // namespace

ControlKind GetControlKind(HWND hwnd) {
    return Read(hwnd, [](const WindowRecord& r) { return r.State.Kind; }).value_or(ControlKind::Window);
}

bool SetCheck(HWND control, int state) {
    bool ok = false;
    // The whole change runs on the control's owning thread through OnOwner; ok stays false if it
    // does not run or the control is not checkable.
    OnOwner(control, [&] {
        std::vector<std::string> lines;
        std::vector<HWND> changed;
        {
            Model& model = TheModel();
            std::lock_guard lock(model.Mutex);
            WindowRecord* r = Find(model, control);
            if (!r || !IsCheckable(r->State.Kind))
                return;
            ok = true;
            std::vector<HWND> affected{control};
            // Only checking a radio touches its group; unchecking, or any check box, changes the
            // control alone.
            if (r->State.Kind == ControlKind::Radio && state == BST_CHECKED)
                affected = GroupOf(model, control);
            for (HWND h : affected) {
                WindowRecord* other = Find(model, h);
                // Group members of another kind, such as labels or check boxes, are left alone.
                if (!other || other->State.Kind != r->State.Kind)
                    continue;
                const int value = h == control ? state : BST_UNCHECKED;
                // Unchanged controls are neither logged nor announced.
                if (other->State.Check == value)
                    continue;
                other->State.Check = value;
                changed.push_back(h);
                if (VisibleLocked(model, h))
                    lines.push_back(CheckLine(model, h, value));
            }
        }
        // Logged and announced after the model mutex is released, in the order the controls
        // changed.
        for (const auto& line : lines)
            LogEvent(line);
        for (HWND h : changed)
            Announce(h, Change::Check, "");
    });
    return ok;
}

int GetCheck(HWND control) {
    return Read(control, [](const WindowRecord& r) { return r.State.Check; }).value_or(BST_UNCHECKED);
}

bool SetPicture(HWND control, int bitmapId) {
    bool ok = false;
    Mutate(
        control, Change::Picture,
        [&](WindowRecord& r) {
            // ok is true for any picture control, even when the bitmap is unchanged and the lambda
            // reports no change.
            ok = r.State.Kind == ControlKind::Picture;
            if (!ok || r.State.Picture == bitmapId)
                return false;
            r.State.Picture = bitmapId;
            return true;
        },
        [&](Model& model, const WindowRecord&) {
            return "control picture " + NameLocked(model, control) + " " + std::to_string(bitmapId);
        });
    return ok;
}

int GetPicture(HWND control) {
    return Read(control, [](const WindowRecord& r) { return r.State.Picture; }).value_or(0);
}

bool SetPictureFile(HWND control, const std::filesystem::path& file, int size) {
    if (size < 0)
        return false;
    // An empty path skips the read check and clears the picture; a nonempty one must open for
    // reading.
    if (!file.empty() && !std::ifstream(file, std::ios::binary))
        return false;
    bool ok = false;
    Mutate(
        control, Change::Picture,
        [&](WindowRecord& r) {
            ok = r.State.Kind == ControlKind::Button || r.State.Kind == ControlKind::Picture;
            // Same file and size: ok stays true but the lambda reports no change.
            if (!ok || (r.State.PictureFile == file && r.State.PictureSize == size))
                return false;
            r.State.PictureFile = file;
            r.State.PictureSize = size;
            return true;
        },
        [&](Model& model, const WindowRecord& r) {
            return PictureFileLine(NameLocked(model, control), r.State);
        });
    return ok;
}

bool SetToolTip(HWND control, std::string_view gbkText) {
    return Mutate(
        control, Change::ToolTip,
        [&](WindowRecord& r) {
            if (r.State.ToolTip == gbkText)
                return false;
            r.State.ToolTip = std::string(gbkText);
            return true;
        },
        [&](Model& model, const WindowRecord& r) {
            return ToolTipLine(NameLocked(model, control), r.State);
        });
}

bool SetTextColour(HWND control, Colour colour) {
    return Mutate(
        control, Change::Colour,
        [&](WindowRecord& r) {
            if (r.State.TextColour == colour)
                return false;
            r.State.TextColour = colour;
            return true;
        },
        [&](Model& model, const WindowRecord&) {
            return "control colour " + NameLocked(model, control) + " " + ColourText(colour);
        });
}

bool SetBackgroundPicture(HWND window, const std::filesystem::path& file, int fallbackBitmapId) {
    // A BMP file starts with "BM"; anything else (or nothing) falls back to the resource.
    char magic[2] = {};
    std::ifstream in(file, std::ios::binary);
    // False when the file cannot be opened or holds fewer than two bytes, as well as when those
    // bytes are not "BM".
    const bool usable = in.read(magic, 2) && magic[0] == 'B' && magic[1] == 'M';
    Mutate(
        window, Change::Background,
        [&](WindowRecord& r) {
            // Exactly one of file and resource is set, and the lambda always reports a change, so
            // a repeated call counts as one too.
            r.BackgroundFile = usable ? file : std::filesystem::path();
            r.BackgroundBitmap = usable ? 0 : fallbackBitmapId;
            return true;
        },
        [&](Model& model, const WindowRecord&) {
            return "window background " + NameLocked(model, window) + " " +
                   (usable ? QuoteUtf8(file.string()) : "bitmap " + std::to_string(fallbackBitmapId));
        });
    // Returns the file check alone, whether or not the window exists.
    return usable;
}

} // namespace plat
