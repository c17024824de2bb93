// emfhost_images.cpp: emfhost images FILE DIR writes every image the
// document places as a .bmp file that image tools open.
//
// The host side of the image protocol, end to end: the module defines an
// image object (SoObjectBegin with the image kind), announces where its data
// lies (SoSpecialRef with a base and a locator) and places it
// (SoPlaceObject). At each placement this host opens the announced data with
// VwDoSpecial, reads the packed bitmap (info block, then bits) through the
// returned object's entries, and writes it behind a 14-byte
// BITMAPFILEHEADER as DIR/ID.bmp, ID being the image id of the placement.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "emfhost.h"
#include "host.h"

namespace emfhost {
namespace {

constexpr uint32_t kImageKind = 0xA0090000;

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
    enum : uint32_t { kJpeg = 4, kPng = 5 };
    const uint32_t compression = Get32(dib, 16);
    if (dib.size() >= 40 && (compression == kJpeg || compression == kPng)) {
        *path += compression == kPng ? ".png" : ".jpg";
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
std::optional<std::vector<uint8_t>> ReadImage(const host::Module& m, void* stream, void* block,
                                              uint32_t base, uint32_t locator, size_t limit) {
    void* obj = nullptr;
    if (m.VwDoSpecial(stream, base, &obj, locator, 0, 0, block) != 0 || obj == nullptr)
        return std::nullopt;
    auto* io = static_cast<HostIo*>(obj);
    std::vector<uint8_t> data, chunk(4096);
    for (;;) {
        uint32_t got = 0;
        if (io->read(io, chunk.data(), static_cast<uint32_t>(chunk.size()), &got) != 0 || got == 0)
            break;
        if (got > chunk.size()) got = static_cast<uint32_t>(chunk.size());
        data.insert(data.end(), chunk.begin(), chunk.begin() + got);
        if (data.size() > limit) break;
    }
    io->close(io);
    return data;
}

struct ImageWriter {
    const host::Module& m;
    void* stream;
    void* block;
    std::vector<uint8_t> file;  // the metafile, for each record's cbBmiSrc
    std::string dir;
    uint32_t current = 0;                                    // image being defined
    std::map<uint32_t, std::pair<uint32_t, uint32_t>> refs;  // id -> base, locator
    int written = 0;
    bool failed = false;

    void OnCall(const host::Call& c) {
        if (c.routine == ZORA_ID_SoObjectBegin && c.ints.size() >= 2 &&
            static_cast<uint32_t>(c.ints[0]) == kImageKind) {
            current = static_cast<uint32_t>(c.ints[1]);
        } else if (c.routine == ZORA_ID_SoSpecialRef && c.ints.size() == 3) {
            refs[current] = {static_cast<uint32_t>(c.ints[1]), static_cast<uint32_t>(c.ints[2])};
        } else if (c.routine == ZORA_ID_SoPlaceObject && c.ints.size() >= 2) {
            Place(static_cast<uint32_t>(c.ints[1]));
        }
    }

    void Place(uint32_t id) {
        const auto ref = refs.find(id);
        if (ref == refs.end()) return;
        const auto [base, locator] = ref->second;
        const auto dib = ReadImage(m, stream, block, base, locator, 2 * file.size());
        std::string path = dir + "/" + std::to_string(id);
        if (!dib) {
            std::fprintf(stderr, "emfhost: image %u: VwDoSpecial declined\n", id);
            failed = true;
            return;
        }
        const uint32_t info = InfoLength(*dib, Get32(file, uint64_t{locator} + 4));
        const std::vector<uint8_t> out = Packaged(*dib, info, &path);
        std::ofstream f(path, std::ios::binary);
        f.write(reinterpret_cast<const char*>(out.data()),
                static_cast<std::streamsize>(out.size()));
        if (!f) {
            std::fprintf(stderr, "emfhost: cannot write %s\n", path.c_str());
            failed = true;
            return;
        }
        std::printf("%s %zu\n", path.c_str(), out.size());
        ++written;
    }
};

uint32_t ResumeOffset(const host::Module& m, void* block) {
    uint8_t state[ZORA_RESUME_STATE_SIZE] = {};
    m.VwGetData(state, block);
    uint32_t v;
    std::memcpy(&v, state, 4);
    return v;
}

// Open, section, reads until the document ends or stops moving, close.
// Returns the exit code for what the module answered.
int Drive(const host::Module& m, void* stream, void* block, host::Recorder& rec,
          const host::DriveOptions& opt) {
    uint8_t fileInfo[256] = {};
    const int32_t open = m.VwStreamOpen(stream, 0, 0, fileInfo, block);
    int code = open == 0                ? kOk
               : open == ZORA_NOT_EMF   ? kNotEmf
               : open == ZORA_NO_MEMORY ? kNoMemory
                                        : kFailed;
    if (open == 0 && m.VwStreamSection(stream, block) == 0) {
        std::optional<uint32_t> previous;
        for (uint32_t i = 0; i < opt.maxReads; ++i) {
            const int32_t r = m.VwStreamRead(stream, block);
            if (r != 0) {
                code = r == ZORA_NO_MEMORY ? kNoMemory : kFailed;
                break;
            }
            const uint32_t resume = ResumeOffset(m, block);
            if (rec.ended || (previous && *previous == resume)) break;
            previous = resume;
        }
    }
    m.VwStreamClose(stream, 0, block);
    return code;
}

}  // namespace

int RunImages(const std::string& modulePath, const std::string& file, const std::string& dir,
              const host::DriveOptions& opt) {
    std::string why;
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    host::IoObject* io = host::IoFromFile(file, opt.offer64, &why);
    if (io == nullptr) {
        std::fprintf(stderr, "emfhost: cannot open %s: %s\n", file.c_str(), why.c_str());
        return kCannotOpen;
    }
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (!std::filesystem::is_directory(dir, ec)) {
        host::IoDestroy(io);
        std::fprintf(stderr, "emfhost: cannot make the folder %s\n", dir.c_str());
        return kCannotOpen;
    }
    host::Module m;
    if (!host::ModuleLoad(modulePath, &m, &why)) {
        host::IoDestroy(io);
        std::fprintf(stderr, "emfhost: cannot load the module: %s\n", why.c_str());
        return kNoModule;
    }
    host::OptSetBufferKb(opt.bufferKb);
    void* table[ZORA_RTN_TABLE_SLOTS] = {};
    m.VwGetRtns(table, ZORA_RTN_TABLE_SLOTS);
    void* block = m.VwAllocProc();
    void* stream = nullptr;
    if (block != nullptr) m.VwLocalUp(&io->io, &stream, block);
    int code = kNoMemory;
    if (stream != nullptr) {
        host::Recorder rec;
        rec.keepCalls = false;
        rec.breakAnswer = opt.breakAnswer;
        rec.eofAnswer = opt.eofAnswer;
        ImageWriter writer{m, stream, block, std::move(bytes), dir, 0, {}, 0, false};
        rec.onCall = [&writer](const host::Call& c) { writer.OnCall(c); };
        rec.Install(m, block);
        code = Drive(m, stream, block, rec, opt);
        if (code == kOk && writer.failed) code = kFailed;
        HostIo* back = nullptr;
        m.VwLocalDown(stream, &back);
    }
    if (block != nullptr) m.VwFreeProc(block);
    host::IoDestroy(io);
    host::ModuleUnload(&m);
    if (code == kNotEmf)
        std::fprintf(stderr, "emfhost: %s is not an Enhanced Metafile\n", file.c_str());
    if (code == kNoMemory) std::fprintf(stderr, "emfhost: host memory exhausted\n");
    return code;
}

}  // namespace emfhost
