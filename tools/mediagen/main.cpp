// Writes every media file of the game into the folder given on the command line.
#include "generators.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::printf("Usage: mediagen <output folder>\n");
        return 2;
    }
    std::string dir = argv[1];
    // An existing folder (EEXIST) is accepted, so a rerun overwrites the files in place. mkdir
    // creates only the last folder of the path, so a path whose parent is missing fails here.
    if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) {
        std::printf("Error: cannot create %s\n", dir.c_str());
        return 1;
    }
    struct Part {
        const char* name;
        bool (*write)(const std::string&);
    };
    const Part parts[] = {{"platforms", writePlatforms}, {"carrot", writeCarrot}, {"rabbits", writeRabbits},
                          {"sprites", writeSprites},     {"fonts", writeFonts},   {"sounds", writeSounds},
                          {"music", writeMusic}};
    using clock = std::chrono::steady_clock;
    auto start = clock::now();
    std::string times;
    // Parts run in the listed order and the first failure ends the program, so no later part is
    // written.
    for (const Part& p : parts) {
        auto t0 = clock::now();
        if (!p.write(dir)) {
            std::printf("Error: the %s could not be written to %s\n", p.name, dir.c_str());
            return 1;
        }
        char buf[64];
        std::snprintf(buf, sizeof buf, " %s %.2f", p.name, std::chrono::duration<double>(clock::now() - t0).count());
        times += buf;
    }
    double seconds = std::chrono::duration<double>(clock::now() - start).count();
    // Each entry in times starts with a space, and the +1 skips the first one: " platforms 0.12
    // carrot 0.03" prints as "(platforms 0.12 carrot 0.03 )".
    std::printf("mediagen: wrote %s in %.2f s (%s )\n", dir.c_str(), seconds, times.c_str() + 1);
    return 0;
}
