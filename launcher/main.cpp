#include "launcherrun.h"

// The launcher takes no options and returns 0 whatever happened; it never waits for the game.
int main(int, char**)
{
    runLauncher();
    return 0;
}
