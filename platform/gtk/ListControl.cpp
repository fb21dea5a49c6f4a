// The report list: columns with headers, the rows the program supplied, the focused row, the empty
// text, and in-place editing of editable columns (a double click on a cell starts it; Enter or a
// click elsewhere ends it, Escape drops it).
#include "platform/Input.h"
#include "platform/WindowModel.h"
#include "platform/gtk/Desktop.h"
#include "platform/gtk/Texts.h"
#include "platform/gtk/Widget.h"

#include <gtk/gtk.h>

namespace plat::gtk {
namespace {

constexpr const char* ColumnKey = "quillon-column";

class ListControl final : public Widget {
public:
    ListControl(Desktop& desktop, const WindowState& state);
    ~ListControl() override;

    GtkWidget* Focusable() const override { return Tree; }
    void Refresh(Change what) override;

protected:
    void Apply(const WindowState&, const WindowState* before) override {
        if (!before)
            Refresh(Change::ListRows);
    }

private:
    void BuildColumns(const std::vector<ListColumn>& columns);
    void FillRows(const std::vector<std::vector<std::string>>& rows);
    void ShowFocus(int row);

    static int OnPress(GtkWidget* tree, GdkEventButton* event, void* self);
    static int StartEdit(void* self);
    static void OnEdited(GtkCellRendererText* renderer, char* path, char* text, void* self);
    static void OnEditEnded(GtkCellRenderer* renderer, void* self);
    static void OnSelection(GtkTreeSelection* selection, void* self);

    GtkWidget* Tree;
    GtkWidget* Empty; // the empty text, over the rows
    GtkListStore* Store = nullptr;
    std::vector<ListColumn> Columns;
    std::vector<std::vector<std::string>> Rows;
    bool Updating = false;
    int EditRow = -1; // an edit about to start
    GtkTreeViewColumn* EditColumn = nullptr;
};

ListControl::ListControl(Desktop& desktop, const WindowState& state)
    : Widget(desktop, state), Tree(gtk_tree_view_new()), Empty(gtk_label_new(nullptr)) {
    GtkWidget* overlay = gtk_overlay_new();
    SetRoot(overlay);
    GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scrolled), GTK_SHADOW_IN);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
    gtk_container_add(GTK_CONTAINER(scrolled), Tree);
    gtk_container_add(GTK_CONTAINER(overlay), scrolled);
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), Empty);
    gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(overlay), Empty, TRUE);
    gtk_widget_set_halign(Empty, GTK_ALIGN_CENTER);
    gtk_widget_set_valign(Empty, GTK_ALIGN_START);
    gtk_widget_set_margin_top(Empty, 36); // below the header, as the system's lists show it
    gtk_widget_show(scrolled);
    gtk_widget_show(Tree);

    g_object_set_data(G_OBJECT(Tree), "quillon-hwnd", GUINT_TO_POINTER(state.Hwnd.Value));
    gtk_tree_view_set_grid_lines(GTK_TREE_VIEW(Tree), GTK_TREE_VIEW_GRID_LINES_BOTH);
    gtk_tree_view_set_enable_search(GTK_TREE_VIEW(Tree), FALSE);
    g_signal_connect(Tree, "button-press-event", G_CALLBACK(&ListControl::OnPress), this);
    g_signal_connect(gtk_tree_view_get_selection(GTK_TREE_VIEW(Tree)), "changed",
                     G_CALLBACK(&ListControl::OnSelection), this);
}

ListControl::~ListControl() {
    g_idle_remove_by_data(this);
    g_signal_handlers_disconnect_by_data(Tree, this);
    g_signal_handlers_disconnect_by_data(gtk_tree_view_get_selection(GTK_TREE_VIEW(Tree)), this);
    if (Store)
        g_object_unref(Store);
}

void ListControl::Refresh(Change what) {
    if (what != Change::ListRows)
        return;
    const auto data = detail::Read(Hwnd(), [](const detail::WindowRecord& r) { return r.List; });
    if (!data)
        return;
    Updating = true;
    const bool columnsChanged =
        data->Columns.size() != Columns.size() ||
        !std::equal(Columns.begin(), Columns.end(), data->Columns.begin(), [](auto& a, auto& b) {
            return a.Title == b.Title && a.Width == b.Width && a.Editable == b.Editable;
        });
    if (columnsChanged)
        BuildColumns(data->Columns);
    if (columnsChanged || data->Rows != Rows)
        FillRows(data->Rows);
    if (Pending == 0)
        ShowFocus(data->Focused);
    gtk_label_set_text(GTK_LABEL(Empty), Shown(data->EmptyText).c_str());
    gtk_widget_set_visible(Empty, data->Rows.empty() && !data->EmptyText.empty());
    Updating = false;
}

void ListControl::BuildColumns(const std::vector<ListColumn>& columns) {
    GtkTreeView* tree = GTK_TREE_VIEW(Tree);
    while (GtkTreeViewColumn* old = gtk_tree_view_get_column(tree, 0))
        gtk_tree_view_remove_column(tree, old);
    std::vector<GType> types(std::max<std::size_t>(columns.size(), 1), G_TYPE_STRING);
    if (Store)
        g_object_unref(Store);
    Store = gtk_list_store_newv(static_cast<int>(types.size()), types.data());
    gtk_tree_view_set_model(tree, GTK_TREE_MODEL(Store));
    for (std::size_t i = 0; i < columns.size(); ++i) {
        GtkCellRenderer* renderer = gtk_cell_renderer_text_new();
        g_object_set_data(G_OBJECT(renderer), ColumnKey, GINT_TO_POINTER(static_cast<int>(i)));
        g_signal_connect(renderer, "edited", G_CALLBACK(&ListControl::OnEdited), this);
        g_signal_connect(renderer, "editing-canceled", G_CALLBACK(&ListControl::OnEditEnded), this);
        GtkTreeViewColumn* column = gtk_tree_view_column_new_with_attributes(
            Shown(columns[i].Title).c_str(), renderer, "text", static_cast<int>(i), nullptr);
        g_object_set_data(G_OBJECT(column), ColumnKey, GINT_TO_POINTER(static_cast<int>(i)));
        gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_FIXED);
        gtk_tree_view_column_set_fixed_width(column, std::max(columns[i].Width, 1));
        gtk_tree_view_column_set_resizable(column, TRUE);
        gtk_tree_view_column_set_visible(column, columns[i].Width > 0);
        gtk_tree_view_append_column(tree, column);
    }
    Columns = columns;
    Rows.clear();
}

void ListControl::FillRows(const std::vector<std::vector<std::string>>& rows) {
    gtk_list_store_clear(Store);
    for (const auto& cells : rows) {
        GtkTreeIter iter;
        gtk_list_store_append(Store, &iter);
        for (std::size_t column = 0; column < cells.size() && column < Columns.size(); ++column)
            gtk_list_store_set(Store, &iter, static_cast<int>(column), Shown(cells[column]).c_str(), -1);
    }
    Rows = rows;
}

void ListControl::ShowFocus(int row) {
    GtkTreeView* tree = GTK_TREE_VIEW(Tree);
    GtkTreeSelection* selection = gtk_tree_view_get_selection(tree);
    if (row < 0 || static_cast<std::size_t>(row) >= Rows.size()) {
        gtk_tree_selection_unselect_all(selection);
        return;
    }
    GtkTreePath* current = nullptr;
    gtk_tree_view_get_cursor(tree, &current, nullptr);
    const bool there = current && gtk_tree_path_get_indices(current)[0] == row;
    if (current)
        gtk_tree_path_free(current);
    if (there && gtk_tree_selection_count_selected_rows(selection) == 1)
        return; // moving the cursor again would end an edit in progress
    GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
    gtk_tree_view_set_cursor(tree, path, nullptr, FALSE);
    gtk_tree_path_free(path);
}

int ListControl::OnPress(GtkWidget* tree, GdkEventButton* event, void* self) {
    auto* list = static_cast<ListControl*>(self);
    if (event->type != GDK_2BUTTON_PRESS || event->button != GDK_BUTTON_PRIMARY)
        return FALSE;
    GtkTreePath* path = nullptr;
    GtkTreeViewColumn* column = nullptr;
    if (!gtk_tree_view_get_path_at_pos(GTK_TREE_VIEW(tree), static_cast<int>(event->x),
                                       static_cast<int>(event->y), &path, &column, nullptr, nullptr))
        return FALSE;
    const int row = gtk_tree_path_get_indices(path)[0];
    gtk_tree_path_free(path);
    const auto index =
        static_cast<std::size_t>(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(column), ColumnKey)));
    if (index >= list->Columns.size() || !list->Columns[index].Editable)
        return FALSE;
    // The edit starts once the double click is over (its release would end an edit begun now).
    list->EditRow = row;
    list->EditColumn = column;
    g_idle_add(&ListControl::StartEdit, self);
    return TRUE;
}

int ListControl::StartEdit(void* self) {
    auto* list = static_cast<ListControl*>(self);
    if (list->EditRow < 0 || static_cast<std::size_t>(list->EditRow) >= list->Rows.size())
        return G_SOURCE_REMOVE;
    // Editable only while this edit lasts: a single click selects, a double click edits.
    GList* renderers = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(list->EditColumn));
    if (renderers)
        g_object_set(renderers->data, "editable", TRUE, nullptr);
    g_list_free(renderers);
    GtkTreePath* path = gtk_tree_path_new_from_indices(list->EditRow, -1);
    gtk_tree_view_set_cursor(GTK_TREE_VIEW(list->Tree), path, list->EditColumn, TRUE);
    gtk_tree_path_free(path);
    list->EditRow = -1;
    return G_SOURCE_REMOVE;
}

void ListControl::OnEdited(GtkCellRendererText* renderer, char* path, char* text, void* self) {
    auto* list = static_cast<ListControl*>(self);
    OnEditEnded(GTK_CELL_RENDERER(renderer), self);
    const int column = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(renderer), ColumnKey));
    const int row = std::atoi(path);
    auto gbk = Typed(text);
    if (!gbk) {
        gtk_widget_error_bell(list->Tree);
        return;
    }
    GtkTreeIter iter;
    if (gtk_tree_model_get_iter_from_string(GTK_TREE_MODEL(list->Store), &iter, path))
        gtk_list_store_set(list->Store, &iter, column, text, -1); // shown until the program redraws the row
    list->Acted(static_cast<bool>(input::EndListEdit(list->Hwnd(), row, column, *gbk)));
}

void ListControl::OnEditEnded(GtkCellRenderer* renderer, void*) {
    g_object_set(renderer, "editable", FALSE, nullptr);
}

void ListControl::OnSelection(GtkTreeSelection* selection, void* self) {
    auto* list = static_cast<ListControl*>(self);
    if (list->Updating)
        return;
    // The selected row is the focused row of the program's single-selection lists.
    GtkTreeIter iter;
    GtkTreeModel* model = nullptr;
    int row = -1;
    if (gtk_tree_selection_get_selected(selection, &model, &iter)) {
        GtkTreePath* path = gtk_tree_model_get_path(model, &iter);
        row = gtk_tree_path_get_indices(path)[0];
        gtk_tree_path_free(path);
    }
    list->Acted(static_cast<bool>(input::FocusListRow(list->Hwnd(), row)));
}

} // namespace

std::unique_ptr<Widget> MakeListControl(Desktop& desktop, const WindowState& state) {
    return std::make_unique<ListControl>(desktop, state);
}

} // namespace plat::gtk
