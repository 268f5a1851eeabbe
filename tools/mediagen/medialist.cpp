// Prints every file mediagen writes but the application icons, one a line, without the media
// folder: the build lists its outputs and the install its files from this.
#include <cstdio>

#include "medianames.h"

int main()
{
    for (const std::string& file : generatedMediaFiles())
        std::printf("%s\n", mediaFileName(file).c_str());
    return 0;
}
