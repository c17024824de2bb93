// SPDX-License-Identifier: MIT
// render_check.cpp: the outputs of one metafile checked by libraries that
// know the formats: libpng decodes the PNG, libxml2 parses the SVG, GLib
// validates the text's UTF-8. The PDF is checked for its frame only
// (cairo writes it; a reader of it would be a far larger dependency than
// what it would add here).
#include "render_check.h"

#include <glib.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <png.h>

#include <cstring>
#include <string_view>
#include <vector>

#include "zorez_ora/render.h"

namespace zfuzz {
namespace {

int32_t Collect(void* user, const void* data, size_t n) {
    static_cast<std::string*>(user)->append(static_cast<const char*>(data), n);
    return 0;
}

// A document of the metafile, opened; nullptr when it is not one.
zora_doc* Open(zora_kit* kit, const uint8_t* data, size_t size) {
    zora_doc* doc = nullptr;
    if (zora_doc_new(kit, &doc) != ZORA_KIT_OK) return nullptr;
    if (zora_doc_open_memory(doc, data, size) != ZORA_KIT_OK) {
        zora_doc_free(doc);
        return nullptr;
    }
    return doc;
}

std::string CheckPng(const std::string& bytes, const zora_render_result& r) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return std::string("the PNG does not decode: ") + image.message;
    if (static_cast<int64_t>(image.width) != r.width || static_cast<int64_t>(image.height) != r.height) {
        png_image_free(&image);
        return "the PNG is " + std::to_string(image.width) + "x" + std::to_string(image.height) +
               ", the drawing announced " + std::to_string(r.width) + "x" + std::to_string(r.height);
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
        return std::string("the PNG's pixels do not decode: ") + image.message;
    return "";
}

std::string CheckSvg(const std::string& bytes) {
    // No network, no entities expanded, no messages on stderr: the answer
    // is whether it parses.
    xmlDocPtr doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), "picture.svg", nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (doc == nullptr) {
        const xmlError* e = xmlGetLastError();
        return "the SVG is not well-formed XML: " + std::string(e && e->message ? e->message : "(no message)");
    }
    const xmlNode* root = xmlDocGetRootElement(doc);
    const bool svg = root != nullptr && std::strcmp(reinterpret_cast<const char*>(root->name), "svg") == 0;
    xmlFreeDoc(doc);
    return svg ? "" : "the SVG's root element is not svg";
}

std::string CheckPdf(std::string_view bytes) {
    if (bytes.substr(0, 5) != "%PDF-") return "the PDF does not start with %PDF-";
    while (!bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r')) bytes.remove_suffix(1);
    if (bytes.size() < 5 || bytes.substr(bytes.size() - 5) != "%%EOF") return "the PDF does not end with %%EOF";
    if (bytes.find("startxref") == std::string_view::npos) return "the PDF has no startxref";
    if (bytes.find("trailer") == std::string_view::npos && bytes.find("/XRef") == std::string_view::npos)
        return "the PDF has neither a trailer nor a cross-reference stream";
    return "";
}

std::string CheckHandles(const char* after) {
    if (const uint32_t live = zora_host_live_handles())
        return std::to_string(live) + " host memory handles left after " + after;
    if (const uint32_t n = zora_host_misuse_count())
        return std::string("host memory misused during ") + after + ": " + zora_host_misuse(n - 1);
    return "";
}

std::string Draw(zora_kit* kit, const uint8_t* data, size_t size, int format, const char* name) {
    zora_doc* doc = Open(kit, data, size);
    if (doc == nullptr) return CheckHandles("a refused document");
    zora_render_options o;
    zora_render_options_init(&o);
    o.width = kRenderBox;
    o.height = kRenderBox;
    o.fit = 1;
    zora_render_result r;
    std::memset(&r, 0, sizeof r);
    r.size = sizeof r;
    std::string bytes;
    const int code = zora_render_write(doc, format, &o, Collect, &bytes, &r);
    zora_doc_free(doc);
    std::string why = CheckHandles(name);
    if (!why.empty()) return why;
    // A module that fails part way has had what it described drawn and
    // written whole; only a picture that could not be made leaves nothing.
    if (code != ZORA_KIT_OK && code != ZORA_KIT_E_MODULE_FAIL) {
        if (code == ZORA_KIT_E_NO_MEMORY) return "";
        return std::string(name) + " failed: " + zora_strerror(code) + ": " + zora_last_message();
    }
    if (r.width < 1 || r.height < 1 || r.width > kRenderBox || r.height > kRenderBox)
        return std::string(name) + " announced a picture of " + std::to_string(r.width) + "x" +
               std::to_string(r.height);
    switch (format) {
        case ZORA_FORMAT_PNG: why = CheckPng(bytes, r); break;
        case ZORA_FORMAT_SVG: why = CheckSvg(bytes); break;
        default: why = CheckPdf(bytes); break;
    }
    return why;
}

bool Utf8(const char* s) { return s != nullptr && g_utf8_validate(s, -1, nullptr); }

std::string ReadText(zora_kit* kit, const uint8_t* data, size_t size) {
    zora_doc* doc = Open(kit, data, size);
    if (doc == nullptr) return "";
    std::string why;
    auto check = [](void* user, const zora_text_item* item) -> int32_t {
        auto* w = static_cast<std::string*>(user);
        if (w->empty() && !Utf8(item->text)) *w = "a text item is not UTF-8";
        if (w->empty() && !Utf8(item->face)) *w = "a face name is not UTF-8";
        return 0;
    };
    const int code = zora_text(doc, 96, check, &why);
    zora_doc_free(doc);
    if (why.empty()) why = CheckHandles("reading the text");
    if (why.empty() && code != ZORA_KIT_OK && code != ZORA_KIT_E_MODULE_FAIL && code != ZORA_KIT_E_NO_MEMORY)
        why = std::string("the text failed: ") + zora_strerror(code) + ": " + zora_last_message();
    return why;
}

}  // namespace

std::string CheckRender(zora_kit* kit, const uint8_t* data, size_t size) {
    static const bool ready = [] {
        xmlInitParser();
        return true;
    }();
    (void)ready;
    const struct {
        int format;
        const char* name;
    } outputs[] = {{ZORA_FORMAT_SVG, "SVG"}, {ZORA_FORMAT_PNG, "PNG"}, {ZORA_FORMAT_PDF, "PDF"}};
    for (const auto& out : outputs) {
        std::string why = Draw(kit, data, size, out.format, out.name);
        if (!why.empty()) return why;
    }
    return ReadText(kit, data, size);
}

}  // namespace zfuzz
