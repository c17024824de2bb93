// SPDX-License-Identifier: MIT
// emfhost images --outdir DIR FILE... writes every image the documents place
// as a .bmp file that image tools open (or PNG with --png).
//
// The host side of the image protocol, end to end: the module defines an
// image object (SoObjectBegin with the image kind), announces where its data
// lies (SoSpecialRef with a base and a locator) and places it
// (SoPlaceObject). At each placement this host opens the announced data with
// the kit (VwDoSpecial), reads the packed bitmap (info block, then bits)
// through the returned object's entries, and writes it behind a 14-byte
// BITMAPFILEHEADER as DIR/ID.bmp, ID being the image id of the placement.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "emfhost.h"
#include "emfhost_wire.h"
#include "output.h"

namespace emfhost {
namespace {

uint32_t Get32(const std::vector<uint8_t>& b, uint64_t at) {
    if (at + 4 > b.size()) return 0;
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// The length of the info block at the front of the packed bitmap, by the
// module's rule: the header and the colour table its fields imply, no more
// than the record's cbBmiSrc; the header alone from 16 bits per pixel on.
uint32_t InfoLength(const std::vector<uint8_t>& dib, uint32_t cbBmi) {
    if (dib.size() < 40) return static_cast<uint32_t>(dib.size());
    const uint32_t biSize = Get32(dib, 0);
    const uint32_t bitCount = Get32(dib, 12) >> 16;
    const uint32_t clrUsed = Get32(dib, 32);
    uint32_t info = biSize;
    if (clrUsed != 0 || bitCount < 16) {
        const uint32_t implied = biSize + (clrUsed != 0 ? 4u * clrUsed : 4u << bitCount);
        info = cbBmi > implied ? implied : cbBmi;
    }
    return info < dib.size() ? info : static_cast<uint32_t>(dib.size());
}

// The file to write for a packed bitmap whose info block is `info` bytes
// long, and its name's extension appended to *path. Normally the bitmap
// behind a BITMAPFILEHEADER. Two repairs keep the file readable by image
// tools: a colour table shorter than biClrUsed 0 implies (writers store only
// the colours they use) gets biClrUsed set to the colours present, and a
// BI_JPEG or BI_PNG bitmap, which few BMP readers take, is written as the
// JPEG or PNG file it carries.
std::vector<uint8_t> Packaged(const std::vector<uint8_t>& dib, uint32_t info, std::string* path) {
    const uint32_t compression = Get32(dib, 16);
    if (dib.size() >= 40 && (compression == wire::kBiJpeg || compression == wire::kBiPng)) {
        *path += compression == wire::kBiPng ? ".png" : ".jpg";
        return std::vector<uint8_t>(dib.begin() + info, dib.end());
    }
    *path += ".bmp";
    std::vector<uint8_t> bmp = {'B', 'M'};
    Put32(bmp, static_cast<uint32_t>(14 + dib.size()));
    Put32(bmp, 0);  // two reserved u16
    Put32(bmp, 14 + info);
    bmp.insert(bmp.end(), dib.begin(), dib.end());
    const uint32_t biSize = Get32(dib, 0), bitCount = Get32(dib, 12) >> 16;
    const uint32_t present = info > biSize ? (info - biSize) / 4 : 0;
    if (dib.size() >= 40 && Get32(dib, 32) == 0 && bitCount <= 8 && present != 0 &&
        present < (1u << bitCount))
        std::memcpy(bmp.data() + 14 + 32, &present, 4);
    return bmp;
}

// Reads the whole sub-stream of an announced image; nullopt when VwDoSpecial
// declines. Both segments lie in the file, so more than twice its size can
// only be the 0xFF filler of a damaged record: reading stops there.
std::optional<std::vector<uint8_t>> ReadImage(zora_doc* doc, uint32_t base, uint32_t locator,
                                              uint64_t limit) {
    zora_image* img = nullptr;
    if (zora_image_open(doc, base, locator, &img) != ZORA_KIT_OK) return std::nullopt;
    std::vector<uint8_t> data, chunk(4096);
    for (;;) {
        uint32_t got = 0;
        if (zora_image_read(img, chunk.data(), static_cast<uint32_t>(chunk.size()), &got) != 0 || got == 0)
            break;
        data.insert(data.end(), chunk.begin(), chunk.begin() + got);
        if (data.size() > limit) break;
    }
    zora_image_close(img);
    return data;
}

// The packed bitmap decoded and encoded as a PNG file, by the renderer's
// plugin; false with the reason.
bool AsPng(const std::vector<uint8_t>& dib, uint32_t info, std::vector<uint8_t>* png, std::string* why) {
    return RendererPng(dib.data(), dib.size(), info, png, why);
}

// Writes the whole file or nothing (output.h), making DIR first.
bool WriteFile(const std::string& dir, const std::string& path, const std::vector<uint8_t>& bytes, std::string* why) {
    zcommon::Output out(path, dir);
    if (out.Write(bytes.data(), bytes.size()) && out.Commit()) return true;
    *why = out.Error();
    return false;
}

struct ImageWriter {
    zora_doc* doc = nullptr;
    const Input* in = nullptr;
    std::string dir, prefix;  // files are DIR/PREFIX + ID + extension
    bool png = false;
    uint32_t current = 0;                                    // image being defined
    std::map<uint32_t, std::pair<uint32_t, uint32_t>> refs;  // id -> base, locator
    int written = 0;
    bool failed = false, writeFailed = false;
    // The last bitmap made into a PNG, by its bytes: metafiles place one
    // bitmap many times, and a PNG of 64 megapixels takes seconds to make.
    struct LastPng {
        size_t size = 0;
        uint32_t info = 0;
        size_t hash = 0;
        std::vector<uint8_t> png;
    } last;
    static constexpr size_t kLastPngBudget = size_t{64} << 20;
    static size_t DibHash(const std::vector<uint8_t>& dib) {
        return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(dib.data()), dib.size()));
    }

    static int32_t OnCall(void* user, uint32_t routine, const int32_t* ints, uint32_t nints,
                          const uint8_t*, uint32_t) {
        auto* w = static_cast<ImageWriter*>(user);
        auto u = [ints](uint32_t i) { return static_cast<uint32_t>(ints[i]); };
        if (routine == ZORA_ID_SoObjectBegin && nints >= 2 && u(0) == wire::kObjectImage)
            w->current = u(1);
        else if (routine == ZORA_ID_SoSpecialRef && nints == 3)
            w->refs[w->current] = {u(1), u(2)};
        else if (routine == ZORA_ID_SoPlaceObject && nints >= 2)
            w->Place(u(1));
        return 0;
    }

    void Place(uint32_t id) {
        const auto ref = refs.find(id);
        if (ref == refs.end()) return;
        const auto [base, locator] = ref->second;
        const auto dib = ReadImage(doc, base, locator, 2 * in->size);
        if (!dib) {
            std::fprintf(stderr, "emfhost: %s: image %u: VwDoSpecial declined\n", Printable(in->Shown()).c_str(), id);
            failed = true;
            return;
        }
        uint8_t cb[4] = {};
        in->ReadAt(uint64_t{locator} + 4, cb, 4);  // the record's cbBmiSrc
        uint32_t cbBmi;
        std::memcpy(&cbBmi, cb, 4);
        const uint32_t info = InfoLength(*dib, cbBmi);
        std::string path = dir + "/" + prefix + std::to_string(id);
        std::vector<uint8_t> out;
        std::string why;
        if (png && dib->size() == last.size && info == last.info && DibHash(*dib) == last.hash) {
            // The bitmap placed before, again: the same PNG.
            path += ".png";
            out = last.png;
        } else if (png) {
            path += ".png";
            if (!AsPng(*dib, info, &out, &why)) {
                std::fprintf(stderr, "emfhost: %s: image %u: %s\n", Printable(in->Shown()).c_str(), id,
                             Printable(why).c_str());
                failed = true;
                return;
            }
            if (out.size() <= kLastPngBudget) last = {dib->size(), info, DibHash(*dib), out};
        } else {
            out = Packaged(*dib, info, &path);
        }
        // DIR is made only now that there is something to write.
        if (!WriteFile(dir, path, out, &why)) {
            Report(kWriteError, why);
            failed = writeFailed = true;
            return;
        }
        std::printf("%s %zu\n", Printable(path).c_str(), out.size());
        ++written;
    }
};

// Each input's images under DIR (DIR/STEM-ID with several inputs).
class ImagesReader : public DocumentReader {
public:
    ImagesReader(std::string dir, bool png) : dir_(std::move(dir)), png_(png) {}

private:
    void Prepare(zora_doc* doc, const Input& in, bool several) override {
        writer_ = ImageWriter{};
        writer_.doc = doc;
        writer_.in = &in;
        writer_.dir = dir_;
        writer_.png = png_;
        if (several) {
            const std::string stem = InputStem(in.name);
            writer_.prefix = stem + "-";
        }
        zora_doc_on_all(doc, &ImageWriter::OnCall, &writer_);
    }
    int Finish(int result, const Input& in) override {
        if (result != ZORA_KIT_OK) return FailWith(result, in);
        if (writer_.writeFailed) return kWriteError;
        return writer_.failed ? kFailed : kOk;
    }

    std::string dir_;
    bool png_;
    ImageWriter writer_;
};

}  // namespace

const CommandLine kImagesLine = [] {
    CommandLine s{"images", "[OPTIONS] --outdir DIR FILE...",
                  "Writes every image each FILE places as DIR/ID.bmp (or .jpg/.png for bitmaps\n"
                  "that carry one; DIR/STEM-ID... with several inputs), and prints each file\n"
                  "written with its size. DIR is made when there is something to write.\n"
                  "- reads standard input.",
                  CommonOptions(), 1, SIZE_MAX};
    s.options.push_back({Opt::Outdir});
    s.options.push_back({Opt::Png});
    for (const OptionUse& o : AnswerOptions(false)) s.options.push_back(o);
    for (const OptionUse& o : InputOptions(true)) s.options.push_back(o);
    return s;
}();

int RunImages(const Invocation& call) {
    const Options& o = call.options;
    const std::string module = o.Text(Opt::Module, call.module);
    if (o.Text(Opt::Outdir).empty()) return UsageError(kImagesLine, "images needs --outdir DIR");
#if !defined(ZORA_HAVE_RENDER)
    if (o.Flag(Opt::Png)) return Report(kUsage, "--png: this emfhost was built without PNG support (ZORA_RENDER off)");
#else
    // PNG comes from the renderer's plugin: without it nothing could be written.
    if (std::string why; o.Flag(Opt::Png) && !RendererAvailable(module, &why)) return Report(kNoModule, why);
#endif
    // With several inputs the images are DIR/STEM-ID...: two inputs of one
    // stem would write over each other's.
    std::set<std::string> stems;
    for (const std::string& in : o.inputs) {
        const std::string stem = InputStem(in);
        if (o.inputs.size() > 1 && !stems.insert(stem).second)
            return UsageError(kImagesLine, "two inputs would both write their images as " + stem + "-ID");
    }
    ImagesReader reader(o.Text(Opt::Outdir), o.Flag(Opt::Png));
    return RunInputs(o, call.module, reader);
}

}  // namespace emfhost
