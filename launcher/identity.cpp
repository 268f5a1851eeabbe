#include "identity.h"

#include <climits>
#include <cstdio>
#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif
#include <string>
#include <unistd.h>

#include "logline.h"
#include "zarvikidentity.h"

void nameLauncherWindows()
{
    // GTK takes the window class from these when a window is realised; on Wayland the
    // application id, which must be the desktop file's for the desktop to find name and icon
    g_set_prgname(windowInstanceName);
#ifdef GDK_WINDOWING_WAYLAND
    if (GDK_IS_WAYLAND_DISPLAY(gdk_display_get_default()))
        g_set_prgname(appId);
#endif
    gdk_set_program_class(windowClassName);
    g_set_application_name(displayName);

    // A Windows program carries its icon inside; ours lies in the media folder beside the
    // executable.
    char exe[PATH_MAX + 1] = {0};
    const ssize_t length = readlink("/proc/self/exe", exe, PATH_MAX);
    if (length <= 0)
        return;
    std::string folder(exe, size_t(length));
    folder = folder.substr(0, folder.rfind('/') + 1) + "media/";
    GList* icons = nullptr;
    // the 48-pixel one is the launcher's own; the others let a dock or task switcher pick
    for (int size : windowIconSizes) {
        const std::string path = folder + iconFileName(size);
        GError* error = nullptr;
        GdkPixbuf* icon = gdk_pixbuf_new_from_file(path.c_str(), &error);
        if (!icon) {
            logLine("Warning: launcher icon %s could not be loaded.\n", path.c_str());
            g_clear_error(&error);
            continue;
        }
        icons = g_list_append(icons, icon);
    }
    gtk_window_set_default_icon_list(icons);  // keeps its own references
    g_list_free_full(icons, g_object_unref);
}
