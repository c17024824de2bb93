// emfhost_norender.cpp: render in a build without the renderer (ZORA_RENDER
// off: cairo, Pango, libpng or libjpeg were not there).
#include <cstdio>

#include "emfhost.h"

namespace emfhost {

const CommandInfo& RenderCommand() {
    static const CommandInfo cmd{
        "render", "[OPTIONS] FILE -o OUT | --outdir DIR FILE...",
        "This emfhost was built without rendering (ZORA_RENDER off): rebuild with\n"
        "cairo, Pango, libpng and libjpeg installed.",
        {{"help", 'h', OptionInfo::kFlag, "show this help"}}, 0, SIZE_MAX};
    return cmd;
}

std::string RenderHelp(const std::string&) { return HelpOf(RenderCommand()); }

int RunRender(int argc, char** argv, const std::string&) {
    Parsed p;
    // Whatever the options, the answer is the same; only --help differs.
    ParseCommand(RenderCommand(), argc, argv, &p);
    if (p.help) {
        std::fputs(HelpOf(RenderCommand()).c_str(), stdout);
        return FlushStdout() ? kOk : kWriteError;
    }
    return Report(kFailed, "this emfhost was built without rendering: rebuild with cairo, Pango, "
                         "libpng and libjpeg installed (ZORA_RENDER=ON)");
}

}  // namespace emfhost

namespace emfhost {

bool RendererAvailable(const std::string&, std::string* why) {
    *why = "this emfhost was built without rendering (ZORA_RENDER off)";
    return false;
}

bool RendererPng(const uint8_t*, size_t, uint32_t, std::vector<uint8_t>*, std::string* why) {
    return RendererAvailable("", why);
}

}  // namespace emfhost
