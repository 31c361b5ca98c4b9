// arrowgen DIR: writes the arrow buttons' nine bitmaps into DIR (resources/arrows/ in the
// source tree).
#include "arrowart.h"

#include <cstdio>
#include <exception>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: arrowgen OUTPUT-DIRECTORY\n");
        return 2;
    }
    try {
        const std::string dir = argv[1];
        for (const auto &art : arrowart::allArtwork())
            art.bitmap.SaveToFile(dir + "/" + art.fileName);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "arrowgen: %s\n", error.what());
        return 1;
    }
    return 0;
}
