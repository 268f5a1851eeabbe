#include "paddialog.h"

#include <vector>

#include "padwake.h"

namespace {

const char* const deviceFolder = "/dev/input";

PadDialogControls dialog;
bool running = false;

// The list whose pop-up is open, if any.
GtkComboBox* openList()
{
    for (GtkWidget* control : dialog.focusable) {
        if (!GTK_IS_COMBO_BOX(control))
            continue;
        gboolean shown = FALSE;
        g_object_get(control, "popup-shown", &shown, nullptr);
        if (shown)
            return GTK_COMBO_BOX(control);
    }
    return nullptr;
}

// The window that takes keys now: the open pop-up's while it holds them, else the dialog.
GtkWidget* keyWindow(GtkComboBox* list)
{
    AtkObject* accessible = list ? gtk_combo_box_get_popup_accessible(list) : nullptr;
    GtkWidget* popup = accessible ? gtk_accessible_get_widget(GTK_ACCESSIBLE(accessible)) : nullptr;
    return popup ? gtk_widget_get_toplevel(popup) : GTK_WIDGET(dialog.window);
}

// A key pressed and let go, as the keyboard would: a list's pop-up is the keyboard's own, with
// its moves and its grab, so the pad goes through the keys that work it.
void sendKey(GtkWidget* target, guint keyval, GdkModifierType state)
{
    GdkWindow* window = gtk_widget_get_window(target);
    GdkDisplay* display = gtk_widget_get_display(target);
    GdkSeat* seat = gdk_display_get_default_seat(display);
    GdkDevice* keyboard = seat ? gdk_seat_get_keyboard(seat) : nullptr;
    GdkKeymapKey* keys = nullptr;
    gint keyCount = 0;
    if (!window || !keyboard ||
        !gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &keys,
                                           &keyCount))
        return;
    for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
        GdkEvent* event = gdk_event_new(type);
        event->key.window = GDK_WINDOW(g_object_ref(window));
        event->key.send_event = TRUE;
        event->key.time = GDK_CURRENT_TIME;
        event->key.state = state;
        event->key.keyval = keyval;
        // key bindings look keys up by their hardware code
        event->key.hardware_keycode = guint16(keys[0].keycode);
        event->key.group = guint8(keys[0].group);
        gdk_event_set_device(event, keyboard);
        gtk_main_do_event(event);
        gdk_event_free(event);
    }
    g_free(keys);
}

// The control that has the focus, or holds it inside (a list's button).
GtkWidget* focusedControl()
{
    GtkWidget* focus = gtk_window_get_focus(dialog.window);
    for (GtkWidget* control : dialog.focusable)
        if (focus && (focus == control || gtk_widget_is_ancestor(focus, control)))
            return control;
    return nullptr;
}

FocusKind kindOf(GtkWidget* focus)
{
    if (!focus)
        return FocusKind::none;
    if (GTK_IS_COMBO_BOX(focus))
        return FocusKind::list;
    if (GTK_IS_CHECK_BUTTON(focus))
        return FocusKind::checkBox;
    if (GTK_IS_BUTTON(focus))
        return FocusKind::button;
    return FocusKind::none;
}

void moveFocus(GtkWidget* focus, int step)
{
    std::vector<ControlBox> boxes;
    int current = -1;
    for (GtkWidget* control : dialog.focusable) {
        int x = 0, y = 0;
        gtk_widget_translate_coordinates(control, GTK_WIDGET(dialog.window), 0, 0, &x, &y);
        if (control == focus)
            current = int(boxes.size());
        boxes.push_back({x, y, gtk_widget_get_allocated_width(control),
                         gtk_widget_get_allocated_height(control)});
    }
    const int next = focusNeighbour(boxes, current, step);
    if (next >= 0)
        gtk_widget_grab_focus(dialog.focusable[next]);
}

void stepEntry(GtkComboBox* list, int step)
{
    const int count = gtk_tree_model_iter_n_children(gtk_combo_box_get_model(list), nullptr);
    const int next = gtk_combo_box_get_active(list) + step;
    if (next >= 0 && next < count)  // at either end the choice stays
        gtk_combo_box_set_active(list, next);
}

// A message box of ours that has the focus, if any.
GtkDialog* activeMessageBox()
{
    GtkDialog* found = nullptr;
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* l = toplevels; l; l = l->next)
        if (GTK_IS_MESSAGE_DIALOG(l->data) && gtk_window_is_active(GTK_WINDOW(l->data)))
            found = GTK_DIALOG(l->data);
    g_list_free(toplevels);
    return found;
}

void readPads()
{
    std::vector<PadKey> keys;
    readPadKeys(keys);
    for (PadKey key : keys)
        padDialogKey(key);
    if (running) {
        const PadNodes nodes = padNodes();
        watchPadNodes(nodes.paths, nodes.unwatched);
    }
}

}  // namespace

void padDialogKey(PadKey key)
{
    if (!running)
        return;
    if (!gtk_widget_get_visible(GTK_WIDGET(dialog.window))) {
        GtkDialog* box = activeMessageBox();
        if (box && padClosesMessage(key))
            gtk_dialog_response(box, GTK_RESPONSE_OK);
        return;
    }
    GtkComboBox* list = openList();
    // a list's pop-up holds the keyboard, but the dialog keeps the focus
    if (!list && !gtk_window_is_active(dialog.window))
        return;
    GtkWidget* focus = focusedControl();
    // a pad finds its way by the focus ring, which GTK otherwise shows only after a key
    gtk_window_set_focus_visible(dialog.window, TRUE);
    switch (padAction(key, list != nullptr, kindOf(focus))) {
    case PadAction::none: break;
    case PadAction::focusUp: moveFocus(focus, -1); break;
    case PadAction::focusDown: moveFocus(focus, 1); break;
    case PadAction::previousEntry: stepEntry(GTK_COMBO_BOX(focus), -1); break;
    case PadAction::nextEntry: stepEntry(GTK_COMBO_BOX(focus), 1); break;
    case PadAction::click: gtk_button_clicked(GTK_BUTTON(focus)); break;
    case PadAction::openList: sendKey(keyWindow(nullptr), GDK_KEY_Down, GDK_MOD1_MASK); break;
    case PadAction::popupUp: sendKey(keyWindow(list), GDK_KEY_Up, GdkModifierType(0)); break;
    case PadAction::popupDown: sendKey(keyWindow(list), GDK_KEY_Down, GdkModifierType(0)); break;
    case PadAction::popupChoose: sendKey(keyWindow(list), GDK_KEY_Return, GdkModifierType(0)); break;
    case PadAction::popupClose: sendKey(keyWindow(list), GDK_KEY_Escape, GdkModifierType(0)); break;
    case PadAction::exitDialog: gtk_button_clicked(GTK_BUTTON(dialog.exitButton)); break;
    case PadAction::play: gtk_button_clicked(GTK_BUTTON(dialog.playButton)); break;
    }
}

void startDialogPads(const PadDialogControls& controls)
{
    dialog = controls;
    if (!openPadNav())
        return;
    running = true;
    startPadWake(readPads, deviceFolder);
}

void readDialogPads()
{
    if (running)
        readPads();
}

void stopDialogPads()
{
    if (!running)
        return;
    running = false;
    stopPadWake();
    closePadNav();
}
