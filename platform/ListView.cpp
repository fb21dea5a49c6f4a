/*
 * Keeps a virtual report list's rows in the window model. Setters must run on the list's own
 * thread; elsewhere they return false. Setting the count or redrawing calls Fetch, which copies
 * the cell source out under the model lock and calls it with no lock held. Fetch then stores the
 * cells, logs the rows when the list is visible and announces the change. Getters run on any
 * thread and read the stored copy; focus and empty text go through Mutate.
 */
#include "platform/ListView.h"

#include "platform/EventLog.h"
#include "platform/MessageLoop.h"
#include "platform/WindowModel.h"

namespace plat {

using namespace detail;

namespace {

bool IsList(const WindowRecord& r) {
    return r.State.Kind == ControlKind::ListView;
}

bool OnListThread(HWND list) {
    // False for a window that is gone, is not a list, or belongs to another thread; the setters
    // below dereference Find's result on the strength of this check.
    return OwnerOf(list) == CurrentThreadId() &&
           Read(list, [](const WindowRecord& r) { return IsList(r); }).value_or(false);
}

// Asks the source for rows first..last (on the list's thread, without the model lock), stores them,
// and logs them when the list can be seen.
void Fetch(HWND list, int first, int last) {
    ListCellSource source;
    std::size_t columns = 0;
    {
        Model& model = TheModel();
        std::lock_guard lock(model.Mutex);
        WindowRecord* r = Find(model, list);
        // The source is copied so that it can run without the lock, and may itself call getters
        // such as ListViewGetCellText, which take the lock.
        source = r->List.Source;
        columns = r->List.Columns.size();
    }
    std::vector<std::vector<std::string>> rows;
    for (int row = first; row <= last; ++row) {
        std::vector<std::string> cells;
        for (std::size_t column = 0; column < columns; ++column)
            cells.push_back(source ? source(row, static_cast<int>(column)) : std::string());
        rows.push_back(std::move(cells));
    }
    bool visible = false;
    {
        Model& model = TheModel();
        std::lock_guard lock(model.Mutex);
        WindowRecord* r = Find(model, list);
        if (!r)
            return;
        // The count may have changed while the source ran, so rows beyond the current size are
        // dropped.
        for (int row = first; row <= last && static_cast<std::size_t>(row) < r->List.Rows.size(); ++row)
            r->List.Rows[static_cast<std::size_t>(row)] =
                std::move(rows[static_cast<std::size_t>(row - first)]);
        // Visibility is taken under the lock, and the logging is done after the lock is released.
        visible = VisibleLocked(model, list);
    }
    if (visible) {
        for (const auto& line : ListLines(list, first, last))
            LogEvent(line);
    }
    Announce(list, Change::ListRows, "");
}

} // namespace

bool ListViewSetColumns(HWND list, std::vector<ListColumn> columns) {
    if (!OnListThread(list))
        return false;
    Model& model = TheModel();
    std::lock_guard lock(model.Mutex);
    WindowRecord* r = Find(model, list);
    r->List.Columns = std::move(columns);
    // Every row is resized to the column count so cells stay aligned: extra cells are dropped and
    // new ones are empty.
    for (auto& row : r->List.Rows)
        row.resize(r->List.Columns.size());
    return true;
}

bool ListViewSetSource(HWND list, ListCellSource source) {
    if (!OnListThread(list))
        return false;
    Model& model = TheModel();
    std::lock_guard lock(model.Mutex);
    Find(model, list)->List.Source = std::move(source);
    return true;
}

bool ListViewSetItemCount(HWND list, int rows) {
    if (!OnListThread(list) || rows < 0)
        return false;
    bool visible = false;
    {
        Model& model = TheModel();
        std::lock_guard lock(model.Mutex);
        WindowRecord* r = Find(model, list);
        // assign discards all earlier texts. A focused row beyond the new count is cleared, e.g.
        // focus 5 with 3 rows becomes -1.
        r->List.Rows.assign(static_cast<std::size_t>(rows), std::vector<std::string>(r->List.Columns.size()));
        if (r->List.Focused >= rows)
            r->List.Focused = -1;
        visible = VisibleLocked(model, list);
    }
    // With rows, Fetch logs and announces; with none, this function does both itself.
    if (rows > 0) {
        Fetch(list, 0, rows - 1);
        return true;
    }
    if (visible) {
        for (const auto& line : ListLines(list))
            LogEvent(line);
    }
    Announce(list, Change::ListRows, "");
    return true;
}

bool ListViewRedrawItems(HWND list, int first, int last) {
    if (!OnListThread(list))
        return false;
    const int count = ListViewGetItemCount(list);
    first = std::max(first, 0);
    // The range is clamped to the rows: with 10 rows, -2..20 becomes 0..9. With no rows last is
    // -1, nothing is fetched, and the call still returns true.
    last = std::min(last, count - 1);
    if (first <= last)
        Fetch(list, first, last);
    return true;
}

bool ListViewSetEmptyText(HWND list, std::string_view gbkText) {
    return Mutate(
        list, Change::ListRows,
        [&](WindowRecord& r) {
            if (!IsList(r) || r.List.EmptyText == gbkText)
                return false;
            r.List.EmptyText = std::string(gbkText);
            // True only when the list has no rows, the one case in which the new text is what
            // shows.
            return r.List.Rows.empty();
        },
        [&](Model& model, const WindowRecord& r) {
            return "list empty " + NameLocked(model, list) + " " + QuoteText(r.List.EmptyText);
        });
}

int ListViewGetItemCount(HWND list) {
    return Read(list, [](const WindowRecord& r) { return static_cast<int>(r.List.Rows.size()); }).value_or(0);
}

int ListViewGetFocusedRow(HWND list) {
    return Read(list, [](const WindowRecord& r) { return r.List.Focused; }).value_or(-1);
}

bool ListViewSetFocusedRow(HWND list, int row) {
    bool ok = false;
    Mutate(
        list, Change::ListRows,
        [&](WindowRecord& r) {
            // -1 is accepted and clears the focus; ok is true for a valid row even when it is
            // focused already.
            ok = IsList(r) && row >= -1 && row < static_cast<int>(r.List.Rows.size());
            if (!ok || r.List.Focused == row)
                return false;
            r.List.Focused = row;
            return true;
        },
        [&](Model& model, const WindowRecord&) {
            return "list focus " + NameLocked(model, list) + " " + std::to_string(row);
        });
    return ok;
}

std::string ListViewGetCellText(HWND list, int row, int column) {
    return Read(list,
                [&](const WindowRecord& r) -> std::string {
                    // A missing list, row or column gives an empty string.
                    if (row < 0 || column < 0 || static_cast<std::size_t>(row) >= r.List.Rows.size())
                        return {};
                    const auto& cells = r.List.Rows[static_cast<std::size_t>(row)];
                    return static_cast<std::size_t>(column) < cells.size()
                               ? cells[static_cast<std::size_t>(column)]
                               : std::string();
                })
        .value_or("");
}

} // namespace plat
