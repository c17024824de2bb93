// SPDX-License-Identifier: MIT
// mkseeds_emfplus: seeds of fuzz_emfplus, EMF+ records as comments carry
// them behind the target's one control byte: the writer's records of each
// family, and the EMF+ records of each metafile named (its comments'
// records one after another, cut to the fuzzer's 128 KB).
//
// Usage: mkseeds_emfplus DIR [METAFILE...]
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "emfplus_writer.h"

namespace {

using emfw::Plus;

bool Write(const std::string& path, uint8_t control, const std::vector<uint8_t>& records) {
    std::vector<uint8_t> bytes{control};
    bytes.insert(bytes.end(), records.begin(), records.end());
    return emfw::WriteFile(path, bytes);
}

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    uint32_t v = 0;
    if (at + 4 <= b.size()) std::memcpy(&v, b.data() + at, 4);
    return v;
}

// The records of a metafile's EMF+ comments, in file order.
std::vector<uint8_t> RecordsOf(const std::vector<uint8_t>& emf) {
    std::vector<uint8_t> out;
    for (size_t at = 0; at + 8 <= emf.size() && out.size() < (size_t{128} << 10);) {
        const uint32_t type = Le32(emf, at), size = Le32(emf, at + 4);
        if (size < 8 || size > emf.size() - at) break;
        if (type == 70 && size >= 16 && Le32(emf, at + 12) == 0x2B464D45) {
            const size_t data = std::min<size_t>(Le32(emf, at + 8), size - 12);
            if (data >= 4) out.insert(out.end(), emf.begin() + at + 16, emf.begin() + at + 12 + data);
        }
        at += size;
    }
    if (out.size() > (size_t{128} << 10) - 1) out.resize((size_t{128} << 10) - 1);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: mkseeds_emfplus DIR [METAFILE...]\n");
        return 2;
    }
    const std::string dir = argv[1];
    std::vector<Plus> families(4);
    families[0].Header(true).SolidBrush(1, 0x80FF0000).FillRects(1, false, {{1, 2, 3, 4}}).FillEllipse(0xFF00FF00, true, {0, 0, 9, 9});
    families[1].Header(false).Pen(2, 3, 0xFF0000FF, 2, 1).DrawLines(2, {{0, 0}, {5, 5}, {9, 0}}, true).DrawRects(2, {{1, 1, 5, 5}});
    families[2].Header(true).Path(3, {{0, 0}, {9, 0}, {9, 9}, {5, 5}}, {0, 1, 3, 0x83}).FillPath(3, 0xFF123456, true);
    families[2].SetWorldTransform(1, 0.5f, 0, 1, 3, 4).SetClipRect({0, 0, 5, 5}, 1).ResetClip().GetDC();
    families[3].Header(true).Font(4, 12, 3, u"Arial", 3).DrawString(4, 0xFF000000, u"seed text", {0, 0, 50, 20});
    for (size_t i = 0; i < families.size(); ++i)
        if (!Write(dir + "/family-" + std::to_string(i) + ".bin", static_cast<uint8_t>(i), families[i].Bytes())) return 1;
    for (int i = 2; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        const std::vector<uint8_t> emf{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const std::vector<uint8_t> records = RecordsOf(emf);
        if (!records.empty() && !Write(dir + "/file-" + std::to_string(i) + ".bin", 0, records)) return 1;
    }
    return 0;
}
