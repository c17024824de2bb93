/* SPDX-License-Identifier: MIT */
// text_pen.h: where text runs drawn with TA_UPDATECP begin.
//
// With TA_UPDATECP a device draws a run at the current position and moves
// the current position to the run's end, so that consecutive runs follow
// each other. The module cannot measure text: it sends each such run at the
// current position it keeps, which text never moves, and after the run
// echoes that same point with GA_CURRENT_POSITION. The interpreter measures
// the runs, so it keeps their advance itself, by these rules:
//   - an update-CP run at point P starts at P plus the advance anchored at
//     P (none when the anchor is elsewhere); drawing it adds the run's
//     width for left alignment, takes it away for right alignment and
//     leaves the advance for centred text, and anchors it at P;
//   - GA_CURRENT_POSITION with the anchor point is the module's echo of a
//     run and keeps the advance; with any other point it is a real move
//     and drops it;
//   - GC_MOVE_TO, GC_LINE_TO and figures drawn from the current position
//     move it for real and drop the advance, even when they end at the
//     anchor point;
//   - runs without the flag neither use nor change the advance, as they
//     leave the current position where it is.
#ifndef ZORA_INTERP_TEXT_PEN_H
#define ZORA_INTERP_TEXT_PEN_H

#include "events.h"

namespace zinterp {

class TextPen {
public:
    // The offset in picture pixels of an update-CP run at logical point p.
    Pt Offset(Pt p) const { return At(p) ? advance_ : Pt{}; }

    // An update-CP run at logical point p moved the pen by `by` picture pixels.
    void Drawn(Pt p, Pt by) {
        if (!At(p)) advance_ = {};
        anchored_ = true;
        anchor_ = p;
        advance_ = {advance_.x + by.x, advance_.y + by.y};
    }

    // GA_CURRENT_POSITION: the echo of the last run, or a real move.
    void Position(Pt p) {
        if (!At(p)) Reset();
    }

    // A real move of the current position.
    void Reset() {
        anchored_ = false;
        advance_ = {};
    }

private:
    bool At(Pt p) const { return anchored_ && p.x == anchor_.x && p.y == anchor_.y; }

    bool anchored_ = false;
    Pt anchor_, advance_;
};

}  // namespace zinterp

#endif  // ZORA_INTERP_TEXT_PEN_H
