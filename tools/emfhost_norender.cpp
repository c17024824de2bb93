// emfhost_norender.cpp: render in a build without the renderer (ZORA_RENDER
// off: cairo, Pango, libpng or libjpeg were not there).
#include <cstdio>
#include <cstring>

#include "emfhost.h"

namespace emfhost {

int RunRender(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::puts("usage: emfhost render FILE -o OUT\n\n"
                      "This emfhost was built without rendering (ZORA_RENDER off).");
            return kOk;
        }
    return Report(kFailed, "this emfhost was built without rendering: rebuild with cairo, Pango, "
                         "libpng and libjpeg installed (ZORA_RENDER=ON)");
}

}  // namespace emfhost
