/* SPDX-License-Identifier: MIT */
// lines_fixture.h: playing point-list and shape records, for lines_test.cpp
// and shapes_test.cpp.
#ifndef ZORA_TESTS_UNIT_LINES_FIXTURE_H
#define ZORA_TESTS_UNIT_LINES_FIXTURE_H

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "emf_writer.h"
#include "frame/state.h"
#include "harness.h"
#include "zorez_ora/host_kit.h"

namespace zt_lines {

using zt::Draw;
using namespace zora;
using Lines = std::vector<std::string>;
using emfw::Payload;
using emfw::Writer;

inline std::vector<ZoraPoint> Points(int n) {
    std::vector<ZoraPoint> p;
    for (int i = 0; i < n; ++i) p.push_back({i, -i});
    return p;
}

struct Played {
    explicit Played(const Writer& w) : d(w.Bytes()) {
        d.Start();
        liveAfterStart = zora_host_live_handles();
        d.ReadAll();
    }
    Lines Draws() const { return d.LinesOf("SoDraw"); }
    const EmfState& State() const { return static_cast<ProcBlock*>(d.block)->state; }
    zt::Doc d;
    uint32_t liveAfterStart = 0;  // the host handles of the opened document
};

inline Writer Doc() {
    Writer w;
    w.Header();
    return w;
}

// Only the sizes of the commands: "775 8", "787 1024", ...
inline Lines Shape(const Lines& draws) {
    Lines out;
    for (const auto& l : draws) {
        const auto a = l.find(' '), b = l.find(' ', a + 1), c = l.find(' ', b + 1);
        out.push_back(l.substr(a + 1, c - a - 1));
    }
    return out;
}

}  // namespace zt_lines

#endif  // ZORA_TESTS_UNIT_LINES_FIXTURE_H
