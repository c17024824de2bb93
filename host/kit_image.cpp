// SPDX-License-Identifier: MIT
// kit_image.cpp: the images a document announces (host_kit.h): opened by
// the numbers of SoSpecialRef(256, base, locator), read as the module's
// sub-stream over the document's input, and closed by the caller or, at the
// latest, with their document: the sub-stream lives in the document's
// stream, so an image handle kept past its document's close names nothing.
#include <memory>
#include <string>

#include "kit_doc.h"
#include "kit_io.h"
#include "kit_result.h"

void DestroyImage(Image* image) {
    {
        host::ContextScope scope(image->doc->ctx);
        image->io->close(image->io);
    }
    auto& images = image->doc->images;
    for (size_t i = 0; i < images.size(); ++i)
        if (images[i] == image->handle) {
            images.erase(images.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    ForgetImage(image);
    delete image;
}

extern "C" {

int zora_image_open(zora_doc* doc, uint32_t base, uint32_t locator, zora_image** out) {
    return Guarded([&]() -> int {
        if (out == nullptr) return KitFail(ZORA_KIT_E_ARGUMENT, "no place for the image");
        *out = nullptr;
        Doc* d = nullptr;
        if (int r = DocOf(doc, &d)) return r;
        if (d->engine == nullptr || !d->engine->begun() || d->engine->closed())
            return KitFail(ZORA_KIT_E_ORDER, "the document is not open");
        // Made first: once the module has opened the image, nothing fails.
        auto image = std::make_unique<Image>();
        image->doc = d;
        d->images.reserve(d->images.size() + 1);
        RegisterImage(image.get());
        HostIo* io = nullptr;
        const int32_t r = d->engine->OpenImage(base, locator, &io);
        d->moduleResult = r;
        if (r != 0 || io == nullptr) {
            ForgetImage(image.get());
            return KitFail(ZORA_KIT_E_IMAGE, "VwDoSpecial answered " + std::to_string(r) + " for base " +
                                              std::to_string(base) + " locator " + std::to_string(locator));
        }
        image->io = io;
        d->images.push_back(image->handle);
        *out = image.release()->handle;
        return ZORA_KIT_OK;
    });
}

int zora_image_read(zora_image* image, void* buf, uint32_t size, uint32_t* count) {
    return Guarded([&]() -> int {
        if (count == nullptr || (buf == nullptr && size != 0))
            return KitFail(ZORA_KIT_E_ARGUMENT, "no buffer or count");
        *count = 0;
        Image* im = nullptr;
        if (int r = ImageOf(image, &im)) return r;
        // The sub-stream reads the document's input: through the caller's
        // functions for a document opened with _io.
        IoWatch watch(&im->doc->caller);
        uint32_t got = 0;
        host::ContextScope scope(im->doc->ctx);
        const int32_t r = im->io->read(im->io, buf, size, &got);
        if (watch.failed()) return watch.Fail("while the image was read");
        if (r != 0) return KitFail(ZORA_KIT_E_IMAGE, "the image read failed");
        *count = got > size ? size : got;
        return ZORA_KIT_OK;
    });
}

void zora_image_close(zora_image* image) {
    Guarded([&] {
        Image* im = nullptr;
        if (image != nullptr && ImageOf(image, &im) == 0) DestroyImage(im);
    });
}

}  // extern "C"
