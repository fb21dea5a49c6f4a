#pragma once
// Operations on the simple controls: check boxes, radio buttons, pictures, colours.
// Like the window operations, callable from any thread; false when the control does not exist or is
// not of a kind the operation applies to.
#include "platform/Geometry.h"
#include "platform/Window.h"

#include <filesystem>
#include <string_view>

namespace plat {

inline constexpr int BST_UNCHECKED = 0;
inline constexpr int BST_CHECKED = 1;

ControlKind GetControlKind(HWND hwnd);

// Check boxes and radio buttons. Setting a radio button checked clears the others of its group
// (the controls from the previous WS_GROUP control up to the next one).
bool SetCheck(HWND control, int state);
int GetCheck(HWND control);
inline bool CheckDlgButton(HWND parent, int id, int state) {
    return SetCheck(GetDlgItem(parent, id), state);
}
inline int IsDlgButtonChecked(HWND parent, int id) {
    return GetCheck(GetDlgItem(parent, id));
}

// The bitmap resource a picture control shows (0: none).
bool SetPicture(HWND control, int bitmapId);
int GetPicture(HWND control);

// The image file a push button or picture control shows instead of its text or bitmap: an icon,
// bitmap or PNG file (.ico, .bmp, .png); an empty path removes it. `size`: the picture's width and
// height in pixels (an icon from its entry nearest to it), never more than the control holds; 0: as
// large as fits. False (and no change) when the control is of another kind or the file cannot be read.
bool SetPictureFile(HWND control, const std::filesystem::path& file, int size = 0);

// The tip shown while the pointer rests on a control (GBK; empty: none).
bool SetToolTip(HWND control, std::string_view gbkText);

// Text colour of a static or link control.
bool SetTextColour(HWND control, Colour colour);

// A window's background picture: a bitmap file, tiled from the top-left corner, or else a bitmap
// resource. The file must be a readable BMP; false (and the resource) otherwise.
bool SetBackgroundPicture(HWND window, const std::filesystem::path& file, int fallbackBitmapId);

} // namespace plat
