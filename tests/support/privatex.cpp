/*
 * Starts Xvfb as a child with -displayfd 3, reads the display number it writes through a pipe, and
 * points DISPLAY at it. The destructor stops the server and restores the earlier DISPLAY.
 * keepGlDriverLoaded pins each loaded DRI driver so it is not unmapped with the last GL context.
 */
#include "privatex.h"

#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

PrivateX::PrivateX()
{
    // An unset DISPLAY is kept as empty, so the destructor unsets it again.
    if (const char* display = std::getenv("DISPLAY"))
        previousDisplay = display;
    int fds[2];
    // Close-on-exec keeps both pipe ends out of the server except the copy placed on descriptor 3.
    if (pipe2(fds, O_CLOEXEC) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);  // dup2 clears close-on-exec
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const char* argv[] = {"Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-noreset",
                          "-screen", "0", "800x600x24", nullptr};
    int spawned = posix_spawnp(&pid, "Xvfb", &actions, nullptr, const_cast<char**>(argv),
                               environ);
    posix_spawn_file_actions_destroy(&actions);
    // Closing the parent's write end lets read see end of file if the server exits without
    // writing.
    close(fds[1]);
    if (spawned != 0) {
        pid = -1;
        close(fds[0]);
        return;
    }
    // the server writes its display number once it takes connections; a busy machine is slow
    std::string number;
    pollfd reading{fds[0], POLLIN, 0};
    char c;
    // Reads one byte at a time until a newline, end of file, an error or 60 s of silence; e.g.
    // "12\n" gives ":12".
    while (poll(&reading, 1, 60000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    // The pid is still kept here, so the destructor stops a server that never reported a number;
    // DISPLAY is left unchanged.
    if (number.empty())
        return;
    name = ":" + number;
    setenv("DISPLAY", name.c_str(), 1);
}

PrivateX::~PrivateX()
{
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    if (previousDisplay.empty())
        unsetenv("DISPLAY");
    else
        setenv("DISPLAY", previousDisplay.c_str(), 1);
}

void keepGlDriverLoaded()
{
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            std::string name = info->dlpi_name ? info->dlpi_name : "";
            if (name.find("_dri.so") != std::string::npos)
                dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}
