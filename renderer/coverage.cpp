// SPDX-License-Identifier: MIT
// coverage.cpp: polygon coverage by accumulated signed areas (coverage.h).
#include "coverage.h"

#include <algorithm>
#include <cmath>

namespace zrender {
namespace {

// Rows accumulated at a time: the band's sums are (width + 2) x kBand floats.
constexpr int kBand = 64;

}  // namespace

Coverage::Coverage(int width, int height) : width_(std::max(width, 0)), height_(std::max(height, 0)) {}

// An edge left of the grid still winds the whole row, one right of it none
// of it: the edge is cut at the grid's sides and its outer parts laid on
// them (x clamped), which keeps every pixel's winding.
void Coverage::Line(double x0, double y0, double x1, double y1) {
    if (!(std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1))) return;
    if (y0 == y1 || std::max(y0, y1) <= 0 || std::min(y0, y1) >= height_) return;
    const double w = width_;
    double cuts[2];
    int n = 0;
    for (double side : {0.0, w})
        if ((x0 - side) * (x1 - side) < 0) cuts[n++] = (side - x0) / (x1 - x0);
    if (n == 2 && cuts[0] > cuts[1]) std::swap(cuts[0], cuts[1]);
    double px = x0, py = y0;
    for (int i = 0; i <= n; ++i) {
        const double qx = i < n ? x0 + (x1 - x0) * cuts[i] : x1, qy = i < n ? y0 + (y1 - y0) * cuts[i] : y1;
        if (py != qy) {
            const bool down = py < qy;
            Edge e;
            e.dir = down ? 1.f : -1.f;
            e.x0 = static_cast<float>(std::clamp(down ? px : qx, 0.0, w));
            e.y0 = static_cast<float>(down ? py : qy);
            e.x1 = static_cast<float>(std::clamp(down ? qx : px, 0.0, w));
            e.y1 = static_cast<float>(down ? qy : py);
            edges_.push_back(e);
        }
        px = qx, py = qy;
    }
}

// The edge's coverage row by row: within a row it runs from x to xnext; the
// cells it crosses get the part of the row's height `d` left of it, the
// cell after the last the rest, so that a running sum along the row is the
// winding coverage.
void Coverage::Accumulate(const Edge& e, int top, int rows, std::vector<float>& acc) const {
    if (!(e.y1 > e.y0)) return;
    const int stride = width_ + 2;
    const float dxdy = (e.x1 - e.x0) / (e.y1 - e.y0);
    const float y0 = e.y0 - static_cast<float>(top), y1 = e.y1 - static_cast<float>(top);
    const int first = std::max(0, static_cast<int>(std::floor(y0)));
    const int last = std::min(rows, static_cast<int>(std::ceil(y1)));
    float x = e.x0 + (static_cast<float>(first) - y0) * dxdy;
    if (static_cast<float>(first) < y0) x = e.x0;
    const float xmax = static_cast<float>(width_);
    for (int y = first; y < last; ++y) {
        float* line = acc.data() + static_cast<size_t>(y) * stride;
        const float dy = std::min(static_cast<float>(y + 1), y1) - std::max(static_cast<float>(y), y0);
        const float xnext = std::clamp(x + dxdy * dy, 0.f, xmax);
        const float d = dy * e.dir;
        const float a = std::min(x, xnext), b = std::max(x, xnext);
        const float af = std::floor(a);
        const int ai = static_cast<int>(af), bi = static_cast<int>(std::ceil(b));
        if (bi <= ai + 1) {
            const float xm = 0.5f * (x + xnext) - af;
            line[ai] += d - d * xm;
            line[ai + 1] += d * xm;
        } else {
            const float s = 1.f / (b - a);
            const float a0f = a - af;
            const float a0 = 0.5f * s * (1 - a0f) * (1 - a0f);
            const float b1f = b - std::ceil(b) + 1;
            const float am = 0.5f * s * b1f * b1f;
            line[ai] += d * a0;
            if (bi == ai + 2) {
                line[ai + 1] += d * (1 - a0 - am);
            } else {
                const float a1 = s * (1.5f - a0f);
                line[ai + 1] += d * (a1 - a0);
                for (int xi = ai + 2; xi < bi - 1; ++xi) line[xi] += d * s;
                const float a2 = a1 + static_cast<float>(bi - ai - 3) * s;
                line[bi - 1] += d * (1 - a2 - am);
            }
            line[bi] += d * am;
        }
        x = xnext;
    }
}

void Coverage::Render(bool evenOdd, uint8_t* out, int stride) const {
    if (width_ == 0 || height_ == 0) return;
    // Each band's edges, found once: an edge is listed in every band it
    // crosses.
    const int bands = (height_ + kBand - 1) / kBand;
    std::vector<std::vector<uint32_t>> lists(static_cast<size_t>(bands));
    for (size_t i = 0; i < edges_.size(); ++i) {
        const int b0 = std::clamp(static_cast<int>(std::floor(edges_[i].y0)) / kBand, 0, bands - 1);
        const int b1 = std::clamp(static_cast<int>(std::ceil(edges_[i].y1)) / kBand, 0, bands - 1);
        for (int b = b0; b <= b1; ++b) lists[static_cast<size_t>(b)].push_back(static_cast<uint32_t>(i));
    }
    std::vector<float> acc;
    for (int band = 0; band < bands; ++band) {
        const int top = band * kBand, rows = std::min(kBand, height_ - top);
        acc.assign(static_cast<size_t>(rows) * (width_ + 2), 0.f);
        for (uint32_t i : lists[static_cast<size_t>(band)]) Accumulate(edges_[i], top, rows, acc);
        for (int y = 0; y < rows; ++y) {
            const float* line = acc.data() + static_cast<size_t>(y) * (width_ + 2);
            uint8_t* o = out + static_cast<size_t>(top + y) * stride;
            float sum = 0;
            for (int x = 0; x < width_; ++x) {
                sum += line[x];
                float c = std::fabs(sum);
                if (evenOdd) {
                    c = std::fmod(c, 2.f);
                    if (c > 1) c = 2 - c;
                } else if (c > 1) {
                    c = 1;
                }
                o[x] = static_cast<uint8_t>(c * 255 + 0.5f);
            }
        }
        lists[static_cast<size_t>(band)].clear();
        lists[static_cast<size_t>(band)].shrink_to_fit();
    }
}

}  // namespace zrender
