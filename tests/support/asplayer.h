#pragma once
// Runs a piece of a test as an ordinary user, so that file permissions apply as they do for a
// player (root passes every permission check). Without root it runs as the current user.
#include <cstdio>
#include <functional>
#include <grp.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

const uid_t playerId = 65534;  // nobody

// Gives path (not following a link) to the player; under root only.
inline void handToPlayer(const std::string& path)
{
    if (geteuid() == 0 && lchown(path.c_str(), playerId, playerId) != 0)
        perror(path.c_str());
}

struct PlayerRun {
    int result = -1;     // what body returned, or -1 when the child did not end normally
    std::string output;  // what it printed on standard output
};

// body runs in a child process as the player; its return value (0 to 255) comes back.
inline PlayerRun runAsPlayer(const std::function<int()>& body)
{
    PlayerRun run;
    int out[2];
    if (pipe(out) != 0)
        return run;
    fflush(stdout);
    pid_t child = fork();
    if (child == 0) {
        close(out[0]);
        dup2(out[1], STDOUT_FILENO);
        if (geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(playerId) != 0 || setuid(playerId) != 0))
            _exit(254);
        int result = body();
        fflush(stdout);
        _exit(result);
    }
    close(out[1]);
    char buffer[4096];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0)
        run.output.append(buffer, size_t(n));
    close(out[0]);
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status))
        run.result = WEXITSTATUS(status);
    return run;
}
