// SPDX-License-Identifier: MIT
// fuzz_emfplus: the EMF+ reader over hostile records. The input is EMF+
// records as a comment carries them; its first byte says into how many
// comments they are cut (objects continued across records then cross
// comments too), and each piece is played on a device that keeps nothing.
// Every record must be read within its bytes, in bounded memory and time.
#include <cstddef>
#include <cstdint>

#include "device.h"
#include "emfplus/player.h"

namespace {

// A device that draws: the player resolves every figure, clip, run and image.
class Sink : public zinterp::Device {
public:
    void Figure(const zinterp::Path& path, bool, bool, const zinterp::DrawState&) override { ops_ += path.ops.size(); }
    void Text(const zinterp::PlacedRun& run) override { ops_ += run.glyphs.size(); }
    void Embedded(const zinterp::EmbeddedPicture& p) override { ops_ += p.size; }
    size_t ops_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const size_t pieces = 1 + data[0] % 4;
    ++data, --size;
    zinterp::Page page;
    page.width = page.height = 200;
    page.device = zcommon::Affine{2, 0, 0, 2, 0, 0};
    Sink sink;
    zemfplus::Player player(sink, page);
    const size_t each = size / pieces + 1;
    for (size_t at = 0; at < size; at += each) {
        const size_t n = size - at < each ? size - at : each;
        if (!player.Play(data + at, n)) break;
    }
    return 0;
}
