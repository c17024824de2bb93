/* SPDX-License-Identifier: MIT */
// lines.h: runs joined into lines in reading order.
//
// Runs whose baselines have the same direction and lie within a tolerance
// from the font's height of each other form a line, joined along the
// baseline with a space where the gap between two runs is wider than a
// third of the font's height. Lines of horizontal runs come first, top to
// bottom in the picture (after the mapping and world transforms, so a
// flipped y axis still reads top-down), then those of turned runs, by
// angle, each direction's lines in the order of its own "down".
#ifndef ZORA_TEXT_LINES_H
#define ZORA_TEXT_LINES_H

#include <string>
#include <vector>

#include "runs.h"

namespace ztext {

struct Line {
    std::string text;
    zcommon::Pt origin;  // where the first run's baseline starts
    double angle = 0;    // degrees counterclockwise
    double width = 0;    // from the first run's start to the last one's end
    double height = 0;   // the largest font height
    std::vector<size_t> runs;  // indices into the runs, left to right
};

// runs' indices are kept; runs with no text but spaces join no line.
std::vector<Line> ArrangeLines(const std::vector<Run>& runs);

}  // namespace ztext

#endif  // ZORA_TEXT_LINES_H
