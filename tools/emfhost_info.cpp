// SPDX-License-Identifier: MIT
// emfhost_info.cpp: metafiles described from their bytes alone, without the
// module: what the EMR_HEADER record says, and how many records of each type
// follow. The header is read and checked first; the records are walked by
// their headers in reads of a few bytes, never the whole file at once. The
// walk trusts nothing: it stops at a record size below 8, at a record that
// runs past the end of the file, or at EMR_EOF, and says which.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "emfhost.h"
#include "emfhost_wire.h"

namespace emfhost {
namespace {

// The first bytes of the file (the header record, and its description when it
// lies close behind), read once; fields past them read as missing.
struct Bytes {
    std::vector<uint8_t> v;
    uint64_t fileSize = 0;
    std::optional<uint32_t> U32(uint64_t at) const {
        if (at + 4 > v.size()) return std::nullopt;
        uint32_t x;
        std::memcpy(&x, v.data() + at, 4);
        return x;
    }
    std::optional<uint16_t> U16(uint64_t at) const {
        if (at + 2 > v.size()) return std::nullopt;
        return static_cast<uint16_t>(v[at] | (v[at + 1] << 8));
    }
};

std::string I(const Bytes& b, uint64_t at) {
    auto x = b.U32(at);
    return x ? std::to_string(static_cast<int32_t>(*x)) : "?";
}

std::string U(const Bytes& b, uint64_t at) {
    auto x = b.U32(at);
    return x ? std::to_string(*x) : "?";
}

std::string Rect(const Bytes& b, uint64_t at) {
    return "(" + I(b, at) + "," + I(b, at + 4) + ")-(" + I(b, at + 8) + "," + I(b, at + 12) + ")";
}

// Pixels per inch from a device size in pixels and in millimetres, as the
// module derives them; "unknown" when a size is zero or missing.
std::string Resolution(const Bytes& b) {
    auto px = b.U32(72), py = b.U32(76), mx = b.U32(80), my = b.U32(84);
    if (!px || !py || !mx || !my || !*px || !*py || !*mx || !*my) return "unknown";
    auto dpi = [](uint32_t p, uint32_t m) {
        const int64_t q = (static_cast<int64_t>(static_cast<int32_t>(p)) * 254 + 5) /
                          (static_cast<int64_t>(static_cast<int32_t>(m)) * 10);
        return std::to_string(q);
    };
    return dpi(*px, *mx) + " x " + dpi(*py, *my) + " dpi";
}

// The description: UTF-16 units shown as ASCII where they are, '?' elsewhere.
std::string Description(const Bytes& b) {
    auto n = b.U32(60), off = b.U32(64);
    if (!n || !off || *n == 0) return "";
    std::string s;
    for (uint64_t i = 0; i < *n && i < 256; ++i) {
        auto u = b.U16(*off + 2 * i);
        if (!u) break;
        s += *u == 0 ? '|' : (*u >= 0x20 && *u < 0x7F) ? static_cast<char>(*u) : '?';
    }
    return s;
}

void PrintHeader(const Bytes& b) {
    std::printf("header:\n");
    std::printf("  record size     %s\n", U(b, 4).c_str());
    std::printf("  bounds          %s device units\n", Rect(b, 8).c_str());
    std::printf("  frame           %s in 0.01 mm\n", Rect(b, 24).c_str());
    char version[16] = "?";
    if (auto v = b.U32(44)) std::snprintf(version, sizeof version, "0x%08x", *v);
    std::printf("  version         %s\n", version);
    std::printf("  nBytes          %s (the file has %llu)\n", U(b, 48).c_str(),
                static_cast<unsigned long long>(b.fileSize));
    std::printf("  nRecords        %s\n", U(b, 52).c_str());
    auto handles = b.U16(56);
    std::printf("  nHandles        %s\n", handles ? std::to_string(*handles).c_str() : "?");
    std::printf("  nPalEntries     %s\n", U(b, 68).c_str());
    std::printf("  device          %s x %s px\n", I(b, 72).c_str(), I(b, 76).c_str());
    std::printf("  millimetres     %s x %s mm\n", I(b, 80).c_str(), I(b, 84).c_str());
    std::printf("  resolution      %s\n", Resolution(b).c_str());
    const std::string d = Description(b);
    if (!d.empty()) std::printf("  description     \"%s\"\n", d.c_str());
}

}  // namespace

// Walks the record headers through bounded reads of the input, counting
// records by type and EMR_COMMENT records that carry EMF+ ("EMF+" after the
// data size).
RecordWalk WalkRecords(const Input& in) {
    RecordWalk w;
    uint64_t at = 0;
    const uint64_t size = in.size;
    for (;;) {
        if (at == size) {
            w.end = "the file ends without EMR_EOF";
            break;
        }
        uint8_t h[16] = {};
        if (at + 8 > size || !in.ReadAt(at, h, 8)) {
            w.end = "stopped at offset " + std::to_string(at) + ": " + std::to_string(size - at) +
                    " bytes left, too few for a record header";
            break;
        }
        uint32_t type, rsize;
        std::memcpy(&type, h, 4);
        std::memcpy(&rsize, h + 4, 4);
        if (rsize < 8) {
            w.end = "stopped at offset " + std::to_string(at) + ": record size " + std::to_string(rsize) +
                    " is below 8";
            break;
        }
        if (at + rsize > size) {
            w.end = "stopped at offset " + std::to_string(at) + ": a record of " + std::to_string(rsize) +
                    " bytes runs past the end of the file";
            break;
        }
        if (type == wire::EMR_GDICOMMENT && rsize >= 16 && in.ReadAt(at + 8, h + 8, 8)) {
            uint32_t tag;
            std::memcpy(&tag, h + 12, 4);
            if (tag == wire::kEmfPlusTag) ++w.emfPlus;
            // The first record after EMR_HEADER: the EmfPlusHeader, when it
            // is one (type 0x4001, its flags' low bit saying dual).
            uint8_t first[4];
            if (tag == wire::kEmfPlusTag && w.records == 1 && rsize >= 20 && in.ReadAt(at + 16, first, 4) &&
                first[0] == 0x01 && first[1] == 0x40) {
                w.emfPlusHeader = true;
                w.emfPlusDual = (first[2] & 1) != 0;
            }
        }
        ++w.counts[type];
        ++w.records;
        at += rsize;
        if (type == wire::EMR_EOF) {
            w.end = "EMR_EOF ends at offset " + std::to_string(at);
            if (at < size) w.end += "; " + std::to_string(size - at) + " bytes follow it";
            break;
        }
    }
    return w;
}

std::string EmfPlusNote(uint64_t comments) {
    return std::to_string(comments) + " comment records carry EMF+ drawing, which the module does not "
           "describe: what only EMF+ draws stays blank";
}

namespace {

void PrintWalk(const RecordWalk& w) {
    std::printf("records: %llu\n", static_cast<unsigned long long>(w.records));
    for (const auto& [type, n] : w.counts) {
        const char* name = RecordName(type);
        const std::string label = name ? name : "type " + std::to_string(type);
        std::printf("  %3u %-28s %6llu\n", type, label.c_str(), static_cast<unsigned long long>(n));
    }
    std::printf("%s\n", w.end.c_str());
    // Which records render and text draw: a file whose EMF+ begins with its
    // header draws from EMF+ (its GDI fallback, in a dual file, only after
    // EmfPlusGetDC); --emfplus=off, or EMF+ without a header, from GDI.
    if (w.emfPlus != 0 && w.emfPlusHeader)
        std::printf("EMF+: %llu comment records carry EMF+ drawing, an EMF+ %s file: render and text draw "
                    "its EMF+ records%s (--emfplus=off: its GDI records)\n",
                    static_cast<unsigned long long>(w.emfPlus), w.emfPlusDual ? "dual" : "only",
                    w.emfPlusDual ? ", its GDI records only after EmfPlusGetDC" : "");
    else if (w.emfPlus != 0)
        std::printf("EMF+: %s\n", EmfPlusNote(w.emfPlus).c_str());
}

int InfoOne(const std::string& name, bool strict) {
    Input in;
    std::string why;
    if (!PrepareInput(name, &in, &why)) return Report(kCannotOpen, why);
    Bytes b;
    b.fileSize = in.size;
    // The header first: at most its first 108 bytes decide whether the rest
    // is read at all.
    b.v.resize(static_cast<size_t>(in.size < 108 ? in.size : 108));
    if (!in.ReadAt(0, b.v.data(), b.v.size()))
        return Report(kCannotOpen, "cannot read " + in.Shown());
    if (b.U32(0) != wire::EMR_HEADER || b.U32(40) != wire::kEmfSignature)
        return Report(kNotEmf, in.Shown() + " is not an Enhanced Metafile");
    // The description, when the header points into the first 64 KiB.
    const uint64_t descEnd = uint64_t{b.U32(64).value_or(0)} + 2ull * b.U32(60).value_or(0);
    if (descEnd > b.v.size() && descEnd <= 65536 && descEnd <= in.size) {
        b.v.resize(static_cast<size_t>(descEnd));
        if (!in.ReadAt(0, b.v.data(), b.v.size())) b.v.resize(108);
    }
    std::printf("file: %s (%llu bytes)\n", Printable(in.Shown()).c_str(), static_cast<unsigned long long>(in.size));
    PrintHeader(b);
    const RecordWalk w = WalkRecords(in);
    PrintWalk(w);
    // Without the module, --strict takes a walk that stops before EMR_EOF
    // for a damaged file.
    return strict && w.end.rfind("EMR_EOF", 0) != 0 ? Report(kDamaged, DamagedMessage(in)) : kOk;
}

}  // namespace

const CommandLine kInfoLine{
    "info", "[OPTIONS] FILE...",
    "Describes each FILE from its bytes alone, without the module: what the header\n"
    "says, the records by type, where the walk ended, and whether EMF+ is inside.\n"
    "- reads standard input. The exit code is the first failure's.",
    {{Opt::Help}, {Opt::Recursive}, {Opt::Strict, "a walk that stops before EMR_EOF fails the command (exit 9)"},
     {Opt::Quiet}},
    1, SIZE_MAX};

// Without the module: nothing to load, and no document.
int RunInfo(const Invocation& call) {
    const Options& o = call.options;
    int code = kOk;
    for (size_t i = 0; i < o.inputs.size(); ++i) {
        if (i != 0) std::printf("\n");
        const int r = InfoOne(o.inputs[i], o.Flag(Opt::Strict));
        if (code == kOk) code = r;
    }
    if (!FlushStdout()) return kWriteError;
    return code;
}

}  // namespace emfhost
