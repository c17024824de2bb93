// SPDX-License-Identifier: MIT
// emfhost_norender.cpp: render in a build without the renderer (ZORA_RENDER
// off: cairo, Pango, libpng or libjpeg were not there).
#include <cstdio>

#include "emfhost.h"

namespace emfhost {
namespace {

const CommandLine kNoRenderLine{
    "render", "[OPTIONS] FILE -o OUT | --outdir DIR FILE...",
    "This emfhost was built without rendering (ZORA_RENDER off): rebuild with\n"
    "cairo, Pango, libpng and libjpeg installed.",
    {{Opt::Help}}, 0, SIZE_MAX};

}  // namespace

std::string RenderHelp(const std::string&) { return HelpOf(kNoRenderLine); }

const CommandLine& PluginLine() { return kNoRenderLine; }

int RunRender(const Invocation& call) {
    Options o;
    // Whatever the options, the answer is the same; only --help differs.
    ParseCommand(kNoRenderLine, call.argc, call.argv, &o);
    if (o.Flag(Opt::Help)) {
        std::fputs(HelpOf(kNoRenderLine).c_str(), stdout);
        return FlushStdout() ? kOk : kWriteError;
    }
    return Report(kFailed, "this emfhost was built without rendering: rebuild with cairo, Pango, "
                         "libpng and libjpeg installed (ZORA_RENDER=ON)");
}

bool RendererAvailable(const std::string&, std::string* why) {
    *why = "this emfhost was built without rendering (ZORA_RENDER off)";
    return false;
}

bool RendererPng(const uint8_t*, size_t, uint32_t, std::vector<uint8_t>*, std::string* why) {
    return RendererAvailable("", why);
}

}  // namespace emfhost
