#pragma once
// The texts of the status bar's index panes: the latest value, the change against the previous close,
// the change in percent and the turnover, and the colour of the change.
#include "platform/Geometry.h"

#include <string>
#include <string_view>

// Colours of an index pane by the sign of the change as shown, and of the hotline pane.
inline constexpr plat::Colour IndexUpColour = plat::Rgb(255, 0, 0);
inline constexpr plat::Colour IndexDownColour = plat::Rgb(48, 128, 20);
inline constexpr plat::Colour IndexFlatColour = plat::Rgb(0, 0, 0);
inline constexpr plat::Colour HotlineColour = plat::Rgb(5, 84, 144);

// Pane names (GBK), followed by the figures.
inline constexpr std::string_view ShanghaiPaneName = "上证: ";
inline constexpr std::string_view ShenzhenPaneName = "深证: ";

// v with two decimals, rounded half away from zero from its six-decimal form ("%f"); the integer part
// may grow by a digit (9.996 gives 10.00). A value that is not a finite number gives "--".
std::string FormatFixed2(double v);

// A turnover: in units of 100,000,000 with "亿" when at least one such unit, else in units of 10,000
// with "万" when at least one, else as it is; two decimals each. Computed in single precision, as the
// record holds it.
std::string FormatAmount(float v);

struct IndexPaneContent {
    std::string Text; // GBK
    plat::Colour Colour;
};

// The text of an index pane: name, latest value, change, change in percent and turnover, four spaces
// apart, coloured by the sign of the change as shown. A previous close of 0 (or any figure that makes
// the percentage not a finite number) shows "--" in place of the percentage.
IndexPaneContent FormatIndexPane(std::string_view name, float latest, float previousClose, float amount);
