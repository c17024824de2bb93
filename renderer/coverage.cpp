// SPDX-License-Identifier: MIT
// coverage.cpp: polygon coverage by winding steps summed along sample rows (coverage.h).
#include "coverage.h"

#include <algorithm>
#include <cmath>

namespace zrender {
namespace {

// Rows accumulated at a time: the band's sums are (width + 2) x kBand x
// kSamples floats.
constexpr int kBand = 32;
// Sample rows to a pixel row, and sample cells to a pixel along a row.
constexpr int kSamples = 5;
constexpr int kSubX = 4;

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

// Each edge crosses each sample row (kSamples to a pixel row) at one x:
// there the row's winding steps by the edge's direction, the step split
// between the sample cell (kSubX to a pixel) it falls in and the next by
// where in the cell it falls.
// A running sum along the sample row is then its winding number, exact
// except in the cells where edges cross it.
void Coverage::Accumulate(const Edge& e, int top, int rows, std::vector<float>& acc) const {
    if (!(e.y1 > e.y0)) return;
    const int stride = width_ * kSubX + 2;
    const float dxdy = (e.x1 - e.x0) / (e.y1 - e.y0) * kSubX;
    const float y0 = (e.y0 - static_cast<float>(top)) * kSamples, y1 = (e.y1 - static_cast<float>(top)) * kSamples;
    // Sample rows k whose middles k + 0.5 lie in [y0, y1).
    const int first = std::max(0, static_cast<int>(std::ceil(y0 - 0.5f)));
    const int last = std::min(rows * kSamples, static_cast<int>(std::ceil(y1 - 0.5f)));
    const float xmax = static_cast<float>(width_ * kSubX);
    for (int k = first; k < last; ++k) {
        const float yc = (static_cast<float>(k) + 0.5f) / kSamples + static_cast<float>(top);
        const float x = std::clamp(e.x0 * kSubX + (yc - e.y0) * dxdy, 0.f, xmax);
        const float cell = std::floor(x), f = x - cell;
        float* line = acc.data() + static_cast<size_t>(k) * stride;
        const auto i = static_cast<size_t>(cell);
        line[i] += e.dir * (1 - f);
        line[i + 1] += e.dir * f;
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
    std::vector<float> acc, cover(static_cast<size_t>(width_));
    const size_t line = static_cast<size_t>(width_) * kSubX + 2;
    for (int band = 0; band < bands; ++band) {
        const int top = band * kBand, rows = std::min(kBand, height_ - top);
        acc.assign(static_cast<size_t>(rows) * kSamples * line, 0.f);
        for (uint32_t i : lists[static_cast<size_t>(band)]) Accumulate(edges_[i], top, rows, acc);
        for (int y = 0; y < rows; ++y) {
            std::fill(cover.begin(), cover.end(), 0.f);
            for (int k = 0; k < kSamples; ++k) {
                const float* a = acc.data() + static_cast<size_t>(y * kSamples + k) * line;
                float sum = 0;
                for (int x = 0; x < width_ * kSubX; ++x) {
                    sum += a[x];
                    float c = std::fabs(sum);
                    if (evenOdd) {
                        c = std::fmod(c, 2.f);
                        if (c > 1) c = 2 - c;
                    } else if (c > 1) {
                        c = 1;
                    }
                    cover[static_cast<size_t>(x / kSubX)] += c;
                }
            }
            uint8_t* o = out + static_cast<size_t>(top + y) * stride;
            for (int x = 0; x < width_; ++x)
                o[x] = static_cast<uint8_t>(std::min(1.f, cover[static_cast<size_t>(x)] / (kSamples * kSubX)) * 255 + 0.5f);
        }
        lists[static_cast<size_t>(band)].clear();
        lists[static_cast<size_t>(band)].shrink_to_fit();
    }
}

}  // namespace zrender
