// SPDX-License-Identifier: MIT
// mkseeds: writes fuzz seeds, small metafiles of every record family, into
// two folders: one for fuzz_document (each file behind its control bytes)
// and one for fuzz_substream (base and locator of a bitmap record, a few
// operations, then the file); and, when a third is named, the same
// documents as plain metafiles for fuzz_render.
//
// Usage: mkseeds DOCUMENT_DIR SUBSTREAM_DIR [RENDER_DIR]
#include <cstdio>
#include <string>
#include <vector>

#include "emf_writer.h"

namespace {

using emfw::Payload;
using emfw::Writer;

std::vector<std::vector<uint8_t>> Documents() {
    std::vector<std::vector<uint8_t>> docs;
    const auto add = [&docs](Writer& w) { docs.push_back(w.Eof().Bytes()); };
    {
        Writer w;
        w.Header().SetMapMode(8).SetWindowExt(1000, -1000).SetViewportExt(100, 100).SetWindowOrg(5, 5);
        w.Record(emfw::EMR_SCALEWINDOWEXTEX, {1, 2, 3, 4}).SetViewportOrg(1, 1);
        w.Record(emfw::EMR_MODIFYWORLDTRANSFORM, Payload().F32(0.5f).F32(0.5f).F32(-0.5f).F32(0.5f).F32(3).F32(4).U32(2).Data());
        w.SaveDc().SaveDc().RestoreDc(-1).RestoreDc(1);
        add(w);
    }
    {
        Writer w;
        w.Header().CreatePen(1, 1, 3, 0xFF).CreateBrush(2, 2, 0xFF00, 3).SelectObject(1).SelectObject(2);
        w.SelectObject(0x80000004).Record(emfw::EMR_EXTCREATEPEN, {3, 0, 0, 0, 0, 0x10001, 4, 0, 0x123, 0, 0});
        w.SelectObject(3).SetTextColor(0x01000002).SetBkColor(0x02010203);
        add(w);
    }
    {
        Writer w;
        w.Header().Polyline({{1, 2}, {3, 4}, {5, 6}}).Polyline16({{1, 1}, {2, 2}});
        w.Poly(emfw::EMR_POLYBEZIERTO, {{1, 1}, {2, 2}, {3, 3}});
        w.Record(emfw::EMR_POLYPOLYGON16, Payload().Box({0, 0, 9, 9}).U32(2).U32(5).U32(2).U32(3)
                                              .Point16(1, 1).Point16(2, 2).Point16(3, 3).Point16(4, 4).Point16(5, 5).Data());
        w.Record(emfw::EMR_POLYDRAW, Payload().Box({0, 0, 9, 9}).U32(3).Point(1, 1).Point(2, 2).Point(3, 3)
                                         .U8(6).U8(2).U8(3).Data());
        w.MoveTo(1, 1).LineTo(2, 2).Record(emfw::EMR_SETPIXELV, {1, 1, 0xFF});
        add(w);
    }
    {
        Writer w;
        w.Header().Rectangle({1, 2, 3, 4}).Ellipse({0, 0, 9, 9}).Record(emfw::EMR_ROUNDRECT, {0, 0, 9, 9, 2, 2});
        w.Record(emfw::EMR_ARC, {0, 0, 9, 9, 9, 5, 0, 5}).Record(emfw::EMR_CHORD, {0, 0, 9, 9, 9, 5, 0, 5});
        w.Record(emfw::EMR_PIE, {0, 0, 9, 9, 9, 5, 0, 5}).Record(emfw::EMR_ARCTO, {0, 0, 9, 9, 9, 5, 0, 5});
        w.Record(emfw::EMR_ANGLEARC, Payload().I32(5).I32(5).U32(4).F32(10).F32(80).Data());
        add(w);
    }
    {
        Writer w;
        w.Header().Record(emfw::EMR_BEGINPATH, std::vector<uint8_t>{}).MoveTo(0, 0).LineTo(5, 5);
        w.Record(emfw::EMR_CLOSEFIGURE, std::vector<uint8_t>{}).Record(emfw::EMR_ENDPATH, std::vector<uint8_t>{});
        w.Record(emfw::EMR_STROKEANDFILLPATH, {0, 0, 5, 5}).Record(emfw::EMR_SELECTCLIPPATH, {5});
        w.Record(emfw::EMR_INTERSECTCLIPRECT, {0, 0, 10, 10});
        Payload rgn;
        rgn.Box({0, 0, 9, 9}).U32(64).U32(0x80000004).U32(32).U32(1).U32(2).U32(32).Box({0, 0, 9, 9});
        rgn.Box({0, 0, 4, 4}).Box({5, 5, 9, 9});
        w.Record(emfw::EMR_FILLRGN, rgn.Data());
        Payload grad;
        grad.Box({0, 0, 9, 9}).U32(2).U32(1).U32(0);
        grad.I32(0).I32(0).U16(0xFF00).U16(0).U16(0).U16(0).I32(9).I32(9).U16(0).U16(0xFF00).U16(0).U16(0);
        grad.U32(0).U32(1);
        w.Record(emfw::EMR_GRADIENTFILL, grad.Data());
        add(w);
    }
    {
        Writer w;
        w.Header();
        emfw::TextOut t;
        t.reference = {5, 5};
        t.text = u"A\tB\r\n";
        t.options = 6;
        t.clip = {0, 0, 50, 20};
        t.dx = {1, 2, 3, 4, 5};
        w.ExtTextOutW(t);
        add(w);
    }
    {
        Writer w;
        w.Header().CreatePalette(1, {0x0000FF, 0x00FF00, 0xFF0000}).SelectPalette(1).SetBkColor(0x01000001);
        w.StretchDiBits(0, 0, 4, 4, emfw::SolidDib(2, 2, 0x123456));
        add(w);
    }
    return docs;
}

bool Write(const std::string& path, const std::vector<uint8_t>& prefix, const std::vector<uint8_t>& file) {
    std::vector<uint8_t> all = prefix;
    all.insert(all.end(), file.begin(), file.end());
    return emfw::WriteFile(path, all);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: mkseeds DOCUMENT_DIR SUBSTREAM_DIR [RENDER_DIR]\n");
        return 2;
    }
    const auto docs = Documents();
    for (size_t i = 0; i < docs.size(); ++i) {
        if (!Write(std::string(argv[1]) + "/seed-" + std::to_string(i) + ".bin", std::vector<uint8_t>(8, 0), docs[i]))
            return 1;
        if (argc == 4 && !emfw::WriteFile(std::string(argv[3]) + "/seed-" + std::to_string(i) + ".emf", docs[i]))
            return 1;
    }
    // A bitmap record right after the 88-byte header: base 88 = 22 x 4, and
    // its offBmiSrc field 48 bytes in: 136 = 34 x 4.
    Writer w;
    w.Header().StretchDiBits(0, 0, 4, 4, emfw::SolidDib(3, 2, 0x654321)).Eof();
    std::vector<uint8_t> control(64, 0);
    control[0] = 22;
    control[1] = 34;
    const uint8_t ops[] = {0, 1, 4, 0, 0, 0, 0, 3, 0};  // read, seek 4, read
    for (size_t i = 0; i < sizeof ops; ++i) control[2 + i] = ops[i];
    return Write(std::string(argv[2]) + "/seed-0.bin", control, w.Bytes()) ? 0 : 1;
}
