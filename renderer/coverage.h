/* SPDX-License-Identifier: MIT */
// coverage.h: the antialiased coverage of a polygon by accumulated signed
// areas, in time linear in its edges' length in pixels.
//
// cairo fills a polygon by sorting its edges along each sample row; edges
// that cross each other reorder the rows' lists, so that a figure of many
// crossing edges in a small area (a POLYPOLYGON of thousands of overlapping
// triangles, a polygon zigzagging over the page) costs the square of its
// edges. Here each edge steps the winding number where it crosses each of
// a few sample rows to the pixel, and a running sum along each sample row
// gives the winding: no edge is compared with another. The fill rule is
// applied to each sample's sum (its magnitude clamped for non-zero, folded
// for even-odd) and the samples averaged; it is exact away from the edges,
// an approximation only in the pixels where several edges cross one
// sample row.
// The cairo painter draws figures of many edges through it (cairo_dense.cpp).
#ifndef ZORA_RENDERER_COVERAGE_H
#define ZORA_RENDERER_COVERAGE_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zrender {

class Coverage {
public:
    // A grid of width x height pixels; points are in its pixels.
    Coverage(int width, int height);
    void Line(double x0, double y0, double x1, double y1);
    // The coverage as 8-bit alpha rows `stride` bytes apart (an A8 image).
    void Render(bool evenOdd, uint8_t* out, int stride) const;
    size_t Edges() const { return edges_.size(); }

private:
    struct Edge {
        float x0, y0, x1, y1;  // y0 < y1
        float dir;             // +1 down, -1 up
    };
    // Adds an edge's steps to the sample rows of a band of `rows` pixel
    // rows starting at row `top`.
    void Accumulate(const Edge& e, int top, int rows, std::vector<float>& acc) const;

    int width_, height_;
    std::vector<Edge> edges_;
};

}  // namespace zrender

#endif  // ZORA_RENDERER_COVERAGE_H
