/* SPDX-License-Identifier: MIT */
// device.h: what consumes the interpreter's drawing events.
//
// One interpreter (interpreter.h) reads the module's output and keeps the
// whole device context; each consumer is a Device that receives what the
// context resolves to: the picture's size, figures with the state they are
// drawn with, clip changes, placed text runs and placed images. The
// renderer's canvas is one device (it paints), the text core another (it
// collects runs); every method does nothing unless a device wants it.
#ifndef ZORA_INTERP_DEVICE_H
#define ZORA_INTERP_DEVICE_H

#include <string>

#include "events.h"

namespace zinterp {

class Device {
public:
    virtual ~Device() = default;
    // Whether the device draws figures: a device that does not (the text
    // core) spares the interpreter collecting them.
    virtual bool Draws() const { return true; }
    // The graphics header sized the picture; false, with the reason, when
    // the device cannot make it (nothing is drawn then).
    virtual bool Begin(const Page& page, std::string* why) {
        (void)page, (void)why;
        return true;
    }
    // Fills and then strokes the figures, inside the clip.
    virtual void Figure(const Path& path, bool fill, bool stroke, const DrawState& state) {
        (void)path, (void)fill, (void)stroke, (void)state;
    }
    // One device pixel (unit x unit picture pixels) at the floor of `at`.
    virtual void Pixel(Pt at, double unit, uint32_t color) { (void)at, (void)unit, (void)color; }
    // Fills the area of the colour found at `at` with the brush's colour.
    virtual void FloodFill(Pt at, const DrawState& state) { (void)at, (void)state; }
    // Changes the clip: ZORA_CLIP_OFF, ZORA_CLIP_PATH (the clip becomes
    // `path`), ZORA_CLIP_AND, _OR, _XOR, _DIFF (combines it with `path`).
    virtual void Clip(uint32_t mode, const ClipPath& path) { (void)mode, (void)path; }
    virtual void Text(const PlacedRun& run) { (void)run; }
    virtual void Picture(const PictureRef& picture) { (void)picture; }
    virtual void Embedded(const EmbeddedPicture& picture) { (void)picture; }
    // Something the interpreter could not follow faithfully, by description.
    virtual void Note(const std::string& what) { (void)what; }
};

}  // namespace zinterp

#endif  // ZORA_INTERP_DEVICE_H
