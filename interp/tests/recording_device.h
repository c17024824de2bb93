/* SPDX-License-Identifier: MIT */
// recording_device.h: a device that keeps what the interpreter hands it,
// and the calls that drive an interpreter, for the interpreter's tests.
#ifndef ZORA_INTERP_TESTS_RECORDING_DEVICE_H
#define ZORA_INTERP_TESTS_RECORDING_DEVICE_H

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "device.h"
#include "interpreter.h"

namespace zinterp {

class RecordingDevice : public Device {
public:
    explicit RecordingDevice(bool draws = true) : draws_(draws) {}
    bool Draws() const override { return draws_; }
    void Figure(const Path& path, bool, bool, const DrawState&) override { figures.push_back(path); }
    void Text(const PlacedRun& run) override { runs.push_back(run); }
    void Picture(const PictureRef& picture) override { pictures.push_back(picture); }
    void Note(const std::string& what) override { ++notes[what]; }

    std::vector<Path> figures;
    std::vector<PlacedRun> runs;
    std::vector<PictureRef> pictures;
    std::map<std::string, int> notes;

private:
    bool draws_;
};

// An interpreter with its device, and the calls of the module by payload.
struct Driven {
    explicit Driven(bool draws = true, PageSetup setup = {}) : device(draws), interp(setup, device) {}

    // A 100 x 100 frame at 96 dpi: one logical unit is one pixel.
    Driven& Header() {
        GraphicsHeader h{48, 0, 0, 100, 100, 96, 96, 1, 0xFFFFFF, {}};
        interp.GraphicsHeader(reinterpret_cast<const uint8_t*>(&h));
        return *this;
    }
    template <typename T>
    Driven& Draw(uint32_t code, const T& payload) {
        interp.Draw(code, sizeof payload, reinterpret_cast<const uint8_t*>(&payload));
        return *this;
    }
    Driven& Draw(uint32_t code) {
        interp.Draw(code, 0, nullptr);
        return *this;
    }
    template <typename T>
    Driven& Attr(uint32_t code, const T& payload) {
        interp.Attr(code, sizeof payload, reinterpret_cast<const uint8_t*>(&payload));
        return *this;
    }
    // A text record's run at (x, y) with the alignment, in UTF-16, each
    // character with its advance when `advances` is not empty.
    Driven& Run(int32_t x, int32_t y, uint32_t align, std::u16string_view text, std::vector<int32_t> advances = {}) {
        Draw(GC_TEXT_POSITION, TextPosition{{x, y}, align, static_cast<uint32_t>(text.size())});
        Draw(GC_TEXT_BEGIN);
        interp.CharSet(0x14B00000);
        for (size_t i = 0; i < text.size(); ++i) {
            interp.EmitChar(text[i]);
            if (i < advances.size()) interp.Property(62, 0, static_cast<uint32_t>(advances[i]), 0);
        }
        return Draw(GC_TEXT_END);
    }

    RecordingDevice device;
    Interpreter interp;
};

}  // namespace zinterp

#endif  // ZORA_INTERP_TESTS_RECORDING_DEVICE_H
