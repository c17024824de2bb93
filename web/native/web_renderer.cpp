// SPDX-License-Identifier: MIT
// web_renderer.cpp: render and images --png in the WebAssembly core, where
// the renderer is linked in rather than loaded as emfhost's plugin: the
// entry points of emfhost_renderer.cpp, straight to the plugin's code.
#include <string>
#include <vector>

#include "dib.h"
#include "emfhost.h"
#include "png_encode.h"

namespace emfhost {

bool RendererAvailable(const std::string&, std::string*) { return true; }

bool RendererPng(const uint8_t* dib, size_t size, uint32_t info, std::vector<uint8_t>* png, std::string* why) {
    std::string note;
    zrender::Image image = zrender::DecodeDib(dib, size, info, why, &note);
    if (image.Empty()) return false;
    // zlib's default level, as the plugin writes these files of their own.
    return zrender::EncodePng(
        image, [png](const unsigned char* d, size_t n) { return png->insert(png->end(), d, d + n), true; }, 6, why);
}

std::string RenderHelp(const std::string&) { return HelpOf(kRenderLine); }

int RunRender(const Invocation& call) { return RenderMain(call.argc, call.argv, call.module); }

}  // namespace emfhost
