// SPDX-License-Identifier: MIT
// emfhost_renderer.cpp: finding and loading the renderer's plugin,
// emfhost_render.so, for render and images --png. The other commands never
// load it, and so never load cairo, Pango, fontconfig and the rest.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "emfhost.h"
#include "emfhost_plugin.h"
#include "search_path.h"

namespace emfhost {
namespace {

struct Plugin {
    decltype(&emfhost_render_main) main = nullptr;
    decltype(&emfhost_render_help) help = nullptr;
    decltype(&emfhost_dib_to_png) dibToPng = nullptr;
};

// The plugin lies beside emfhost in the build tree, beside the module once
// installed (LIBDIR/zorez_ora/), and so also beside a module named by --module
// or ZOREZ_ORA_MODULE. It is loaded once and never unloaded: the font
// libraries keep process-wide caches made from its code.
const Plugin* Load(const std::string& module, std::string* why) {
    static Plugin plugin;
    static bool loaded = false;
    if (loaded) return &plugin;
    const std::string dir = zpath::ExecutableFolder();
    std::vector<std::string> places = {dir + "/" EMFHOST_RENDER_PLUGIN,
                                       dir + "/" ZORA_BIN_TO_PLUGINDIR "/" EMFHOST_RENDER_PLUGIN};
    if (!module.empty()) places.push_back(zpath::FolderOf(module) + "/" EMFHOST_RENDER_PLUGIN);
    if (const char* env = std::getenv("ZOREZ_ORA_MODULE"); env != nullptr && *env != '\0')
        places.push_back(zpath::FolderOf(env) + "/" EMFHOST_RENDER_PLUGIN);
    std::string tried;
    if (const std::string p = zpath::FirstPresent(places, F_OK, &tried); !p.empty()) {
        void* h = dlopen(p.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (h == nullptr) {
            const char* e = dlerror();
            *why = "cannot load the renderer " + p + ": " + (e != nullptr ? e : "unknown error");
            return nullptr;
        }
        auto version = reinterpret_cast<decltype(&emfhost_render_interface)>(dlsym(h, "emfhost_render_interface"));
        plugin.main = reinterpret_cast<decltype(plugin.main)>(dlsym(h, "emfhost_render_main"));
        plugin.help = reinterpret_cast<decltype(plugin.help)>(dlsym(h, "emfhost_render_help"));
        plugin.dibToPng = reinterpret_cast<decltype(plugin.dibToPng)>(dlsym(h, "emfhost_dib_to_png"));
        if (version == nullptr || version() != EMFHOST_RENDER_INTERFACE || plugin.main == nullptr ||
            plugin.help == nullptr || plugin.dibToPng == nullptr) {
            *why = "the renderer " + p + " is not one this emfhost can use (another version?)";
            return nullptr;
        }
        loaded = true;
        return &plugin;
    }
    *why = "cannot find the renderer " EMFHOST_RENDER_PLUGIN "; looked in:\n" + tried +
           "install it beside the module, or name the module with --module PATH or ZOREZ_ORA_MODULE";
    return nullptr;
}

int AppendTo(void* user, const unsigned char* data, size_t size) {
    auto* out = static_cast<std::vector<uint8_t>*>(user);
    out->insert(out->end(), data, data + size);
    return 1;
}

}  // namespace

bool RendererAvailable(const std::string& module, std::string* why) { return Load(module, why) != nullptr; }

bool RendererPng(const uint8_t* dib, size_t size, uint32_t info, std::vector<uint8_t>* png, std::string* why) {
    const Plugin* p = Load("", why);
    if (p == nullptr) return false;
    char reason[256] = "";
    if (p->dibToPng(dib, size, info, &AppendTo, png, reason, sizeof reason) == 0) return true;
    *why = reason;
    return false;
}

std::string RenderHelp(const std::string& module) {
    std::string why;
    const Plugin* p = Load(module, &why);
    return p != nullptr ? std::string(p->help()) : "emfhost render: " + why + "\n";
}

// render's line is linked into emfhost too (emfhost_render_line.cpp), for
// the manual and the completion, which must not need the plugin.
const CommandLine& PluginLine() { return kRenderLine; }

int RunRender(const Invocation& call) {
    std::string why;
    const Plugin* p = Load(call.module, &why);
    if (p == nullptr) return Report(kNoModule, why);
    return p->main(call.argc, call.argv, call.module.c_str());
}

}  // namespace emfhost
