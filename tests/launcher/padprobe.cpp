// The launcher with pads a test can hold: SDL's virtual controllers exist only inside the process
// that attaches them, so this is the launcher's whole run (the same code as the program, but for
// its three-line main) with a command line on standard input that plugs, presses and pulls out
// virtual pads. Each command is answered with one line on standard output, "probe: " and the
// answer, once the dialog has read the pads (the launcher's own lines may come between).
//
//   plug             -> "pad N"        a new controller, numbered from 0
//   unplug N         -> "ok"
//   press N BUTTON   -> "ok"           down, read, up, read; BUTTON is a b back start up down left right
//   hold N BUTTON    -> "ok"           down, read
//   release N BUTTON -> "ok"
//   axis N leftx|lefty VALUE -> "ok"   the left stick, -32768 to 32767
//   focus            -> "focus NAME visible=0|1 popup=0|1 active=0|1": the control with the
//                       focus, the focus ring, an open pop-up and whether the dialog is active
//
// With --pad-at-start one controller (pad 0) is plugged in before the dialog opens. A command
// that opens a message box is answered once the box has closed, after the commands that close it.
#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "launcherrun.h"
#include "paddialog.h"
#include "virtualcontroller.h"

namespace {

// by the probe's number; pulled out ones stay, doing nothing
std::vector<std::unique_ptr<VirtualController>> pads;
std::string pending;

int plug()
{
    pads.push_back(std::make_unique<VirtualController>("probe controller"));
    return pads.back()->ok() ? int(pads.size()) - 1 : -1;
}

int buttonNumber(const std::string& name)
{
    // a virtual controller's button n is SDL_GameControllerButton n
    static const std::map<std::string, int> buttons = {
        {"a", SDL_CONTROLLER_BUTTON_A},       {"b", SDL_CONTROLLER_BUTTON_B},
        {"back", SDL_CONTROLLER_BUTTON_BACK}, {"start", SDL_CONTROLLER_BUTTON_START},
        {"up", SDL_CONTROLLER_BUTTON_DPAD_UP}, {"down", SDL_CONTROLLER_BUTTON_DPAD_DOWN},
        {"left", SDL_CONTROLLER_BUTTON_DPAD_LEFT}, {"right", SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
    };
    auto found = buttons.find(name);
    return found == buttons.end() ? -1 : found->second;
}

std::string focusReport()
{
    GtkWindow* window = nullptr;
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* l = toplevels; l; l = l->next)
        if (gtk_widget_get_visible(GTK_WIDGET(l->data)) &&
            g_strcmp0(gtk_window_get_title(GTK_WINDOW(l->data)), "Zarvik Launcher") == 0)
            window = GTK_WINDOW(l->data);
    g_list_free(toplevels);
    if (!window)
        return "focus none visible=0 popup=0 active=0";
    // a list's focus lies on a button inside it
    GtkWidget* focus = gtk_window_get_focus(window);
    if (GtkWidget* list = focus ? gtk_widget_get_ancestor(focus, GTK_TYPE_COMBO_BOX) : nullptr)
        focus = list;
    const char* name = focus ? atk_object_get_name(gtk_widget_get_accessible(focus)) : "none";
    bool popup = false;
    if (focus && GTK_IS_COMBO_BOX(focus)) {
        gboolean shown = FALSE;
        g_object_get(focus, "popup-shown", &shown, nullptr);
        popup = shown;
    }
    std::string report = std::string("focus ") + (name ? name : "?") +
                         " visible=" + (gtk_window_get_focus_visible(window) ? "1" : "0") +
                         " popup=" + (popup ? "1" : "0") +
                         " active=" + (gtk_window_is_active(window) ? "1" : "0");
    return report;
}

std::string command(const std::string& line)
{
    std::istringstream words(line);
    std::string verb, button;
    size_t number = 0;
    words >> verb;
    if (verb == "plug") {
        const int made = plug();
        readDialogPads();
        return made < 0 ? std::string("error ") + SDL_GetError() : "pad " + std::to_string(made);
    }
    if (verb == "focus")
        return focusReport();
    if (!(words >> number) || number >= pads.size() || !pads[number]->ok())
        return "error no such pad";
    VirtualController& pad = *pads[number];
    if (verb == "unplug") {
        pad.unplug();
        readDialogPads();
        return "ok";
    }
    if (verb == "axis") {
        std::string axis;
        int value = 0;
        words >> axis >> value;
        pad.axis(axis == "leftx" ? SDL_CONTROLLER_AXIS_LEFTX : SDL_CONTROLLER_AXIS_LEFTY,
                 Sint16(value));
        readDialogPads();
        return "ok";
    }
    words >> button;
    const int which = buttonNumber(button);
    if (which < 0)
        return "error no such button";
    if (verb == "press" || verb == "hold") {
        pad.button(which, true);
        readDialogPads();  // the press must be seen before the release
    }
    if (verb == "press" || verb == "release") {
        pad.button(which, false);
        readDialogPads();
    }
    return "ok";
}

gboolean onInput(gint fd, GIOCondition, gpointer)
{
    char buffer[512];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0)
        return G_SOURCE_REMOVE;  // the test has gone; the dialog stays until it is ended
    pending.append(buffer, size_t(got));
    size_t end;
    while ((end = pending.find('\n')) != std::string::npos) {
        const std::string line = pending.substr(0, end);
        pending.erase(0, end + 1);
        std::printf("probe: %s\n", command(line).c_str());
        std::fflush(stdout);
    }
    return G_SOURCE_CONTINUE;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--pad-at-start") == 0 && plug() != 0) {
        std::printf("probe: error %s\n", SDL_GetError());
        return 1;
    }
    // Commands are taken inside a command too: a press that ends in a message box waits in the
    // box's own loop, and only further commands can close it. Their answers come first.
    const guint input = g_unix_fd_add(0, G_IO_IN, onInput, nullptr);
    g_source_set_can_recurse(g_main_context_find_source_by_id(nullptr, input), TRUE);
    runLauncher();
    std::printf("probe: ended\n");
    return 0;
}
