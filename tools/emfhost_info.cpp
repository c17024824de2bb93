// emfhost_info.cpp: a metafile described from its bytes alone, without the
// module: what the EMR_HEADER record says, and how many records of each type
// follow. The walk trusts nothing: every field is read with a bounds check,
// and it stops at a record size below 8, at a record that runs past the end
// of the file, or at EMR_EOF, and says which.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "emfhost.h"

namespace emfhost {
namespace {

const char* RecordName(uint32_t type) {
    switch (type) {
#define ZORA_RECORD(t, name) \
    case t:                 \
        return #name;
#include "zorez_ora/records.def"
#undef ZORA_RECORD
        default:
            return nullptr;
    }
}

struct Bytes {
    std::vector<uint8_t> v;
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
    std::printf("  nBytes          %s (the file has %zu)\n", U(b, 48).c_str(), b.v.size());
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

void WalkRecords(const Bytes& b) {
    std::map<uint32_t, uint32_t> counts;
    uint64_t at = 0;
    uint64_t records = 0;
    std::string end;
    const uint64_t size = b.v.size();
    for (;;) {
        if (at == size) {
            end = "the file ends without EMR_EOF";
            break;
        }
        if (at + 8 > size) {
            end = "stopped at offset " + std::to_string(at) + ": " + std::to_string(size - at) +
                  " bytes left, too few for a record header";
            break;
        }
        const uint32_t type = *b.U32(at);
        const uint32_t rsize = *b.U32(at + 4);
        if (rsize < 8) {
            end = "stopped at offset " + std::to_string(at) + ": record size " +
                  std::to_string(rsize) + " is below 8";
            break;
        }
        if (at + rsize > size) {
            end = "stopped at offset " + std::to_string(at) + ": a record of " +
                  std::to_string(rsize) + " bytes runs past the end of the file";
            break;
        }
        ++counts[type];
        ++records;
        at += rsize;
        if (type == 14) {
            end = "EMR_EOF ends at offset " + std::to_string(at);
            if (at < size) end += "; " + std::to_string(size - at) + " bytes follow it";
            break;
        }
    }
    std::printf("records: %llu\n", static_cast<unsigned long long>(records));
    for (const auto& [type, n] : counts) {
        const char* name = RecordName(type);
        const std::string label = name ? name : "type " + std::to_string(type);
        std::printf("  %3u %-28s %6u\n", type, label.c_str(), n);
    }
    std::printf("%s\n", end.c_str());
}

}  // namespace

int RunInfo(const std::string& path) {
    std::string why;
    host::IoObject* io = host::IoFromFile(path, true, &why);  // for the same message as trace
    if (io == nullptr) {
        std::fprintf(stderr, "emfhost: cannot open %s: %s\n", path.c_str(), why.c_str());
        return kCannotOpen;
    }
    host::IoDestroy(io);
    std::ifstream in(path, std::ios::binary);
    Bytes b;
    b.v.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        std::fprintf(stderr, "emfhost: cannot open %s: read error\n", path.c_str());
        return kCannotOpen;
    }
    if (b.U32(0) != 1u || b.U32(40) != 0x464D4520u) {
        std::fprintf(stderr, "emfhost: %s is not an Enhanced Metafile\n", path.c_str());
        return kNotEmf;
    }
    std::printf("file: %s (%zu bytes)\n", path.c_str(), b.v.size());
    PrintHeader(b);
    WalkRecords(b);
    return kOk;
}

}  // namespace emfhost
