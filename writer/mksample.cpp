// mksample: writes the metafile bundled with the build (bin/sample.emf), a
// short document that takes the record loop through attribute, object,
// drawing and text records.
//
// Usage: mksample OUTPUT.emf
#include <cstdio>

#include "emf_writer.h"

namespace {

std::vector<uint8_t> Sample() {
    constexpr uint32_t kMmAnisotropic = 8;
    constexpr uint32_t kPsSolid = 0, kBsSolid = 0;
    emfw::Writer w;
    w.Header();
    w.SetBkColor(0x00FFFFFF).SetTextColor(0x00000080);
    w.GdiComment(24, 'z');
    w.SetMapMode(kMmAnisotropic).SetWindowExt(100, 100).SetViewportExt(100, 100);
    w.CreatePen(1, kPsSolid, 2, 0x000000FF).SelectObject(1);
    w.CreateBrush(2, kBsSolid, 0x0000FF00).SelectObject(2);
    w.Polyline16({{10, 10}, {90, 10}, {90, 40}, {10, 40}});
    // A saved state around an origin shift and a world transform, restored
    // before the rectangle.
    w.SaveDc().SetWindowOrg(-10, -10);
    w.Record(emfw::EMR_SETWORLDTRANSFORM, emfw::Payload().F32(1).F32(0).F32(0).F32(1).F32(5).F32(5));
    w.Polyline16({{0, 0}, {20, 20}});
    w.RestoreDc(-1);
    w.Rectangle({20, 50, 80, 90});
    emfw::TextOut hi;
    hi.reference = {30, 60};
    hi.text = u"Hi";
    hi.bounds = {30, 60, 50, 75};
    w.ExtTextOutW(hi);
    w.Eof();
    return w.Bytes();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mksample OUTPUT.emf\n");
        return 2;
    }
    if (!emfw::WriteFile(argv[1], Sample())) {
        std::fprintf(stderr, "mksample: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
