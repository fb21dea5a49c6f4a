#pragma once
// The report list with virtual rows: the program sets the row count and supplies each cell's text
// when asked (on the list's thread); the list keeps what it was given for the backend to show.
// A column may be editable in place; when a person ends an edit, the parent gets WM_NOTIFY with a
// ListEditNotify. With no rows the list shows its empty text.
#include "platform/Message.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

struct ListColumn {
    std::string Title; // GBK
    int Width = 100;   // pixels; 0 hides the column
    bool Editable = false;
};

// Supplies the text (GBK) of a cell; called on the list's thread.
using ListCellSource = std::function<std::string(int row, int column)>;

// On the list's thread.
bool ListViewSetColumns(HWND list, std::vector<ListColumn> columns);
bool ListViewSetSource(HWND list, ListCellSource source);
// Sets the number of rows and asks the source again for every cell.
bool ListViewSetItemCount(HWND list, int rows);
// Asks the source again for the cells of rows first..last.
bool ListViewRedrawItems(HWND list, int first, int last);
bool ListViewSetEmptyText(HWND list, std::string_view gbkText);

// Any thread.
int ListViewGetItemCount(HWND list);
int ListViewGetFocusedRow(HWND list); // -1: no row has the focus
bool ListViewSetFocusedRow(HWND list, int row);
std::string ListViewGetCellText(HWND list, int row, int column); // as last supplied

inline constexpr UINT LVN_ENDEDIT = 0xFF00; // NotifyHeader::Code of ListEditNotify

struct ListEditNotify {
    NotifyHeader Header;
    int Row = 0;
    int Column = 0;
    std::string Text; // GBK
};

} // namespace plat
