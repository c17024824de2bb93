// SPDX-License-Identifier: MIT
// lines.cpp: the reading order.
#include "lines.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace ztext {
namespace {

constexpr double kPi = 3.14159265358979323846;

struct Placed {
    size_t index;
    double along, across;  // the start on the line's axis and across it (down)
};

bool Blank(const std::string& s) { return s.find_first_not_of(" \t") == std::string::npos; }

// Angles within half a degree share a direction; -180 and 180 are one.
long Direction(double angle) {
    long d = std::lround(angle * 2);
    d %= 720;
    if (d < 0) d += 720;
    return d;
}

}  // namespace

std::vector<Line> ArrangeLines(const std::vector<Run>& runs) {
    // The horizontal direction first, then the others counterclockwise.
    std::map<long, std::vector<Placed>> byDirection;
    for (size_t i = 0; i < runs.size(); ++i) {
        const Run& r = runs[i];
        if (Blank(r.text)) continue;
        const double a = r.angle * kPi / 180;
        // Along: (cos a, -sin a) on the y-down picture; down: (sin a, cos a).
        const double along = r.origin.x * std::cos(a) - r.origin.y * std::sin(a);
        const double across = r.origin.x * std::sin(a) + r.origin.y * std::cos(a);
        byDirection[Direction(r.angle)].push_back({i, along, across});
    }
    std::vector<Line> lines;
    for (auto& [direction, placed] : byDirection) {
        std::stable_sort(placed.begin(), placed.end(),
                         [](const Placed& a, const Placed& b) { return a.across < b.across; });
        // Baselines closer than the tolerance share a line.
        std::vector<std::vector<Placed>> groups;
        double baseline = 0, height = 0;
        for (const Placed& p : placed) {
            const double h = runs[p.index].height;
            if (groups.empty() || std::fabs(p.across - baseline) > 0.45 * std::max(h, height)) {
                groups.push_back({});
                baseline = p.across;
                height = h;
            }
            groups.back().push_back(p);
            height = std::max(height, h);
        }
        for (auto& g : groups) {
            std::stable_sort(g.begin(), g.end(), [](const Placed& a, const Placed& b) { return a.along < b.along; });
            Line line;
            const Run& first = runs[g.front().index];
            line.origin = first.origin;
            line.angle = first.angle;
            double end = g.front().along;
            for (size_t k = 0; k < g.size(); ++k) {
                const Run& r = runs[g[k].index];
                line.height = std::max(line.height, r.height);
                if (k > 0) {
                    const Run& prev = runs[g[k - 1].index];
                    // The same text drawn again at the same place (a shadow,
                    // an outline) is read once.
                    if (r.text == prev.text && std::fabs(g[k].along - g[k - 1].along) < 0.25 * r.height) continue;
                    const double gap = g[k].along - end;
                    const double h = std::max(r.height, prev.height);
                    if (gap > h / 3 && !line.text.empty() && line.text.back() != ' ' && r.text[0] != ' ')
                        line.text += ' ';
                }
                line.text += r.text;
                line.runs.push_back(g[k].index);
                end = std::max(end, g[k].along + r.width);
            }
            // Spaces at either end carry no text.
            const size_t b = line.text.find_first_not_of(' '), e = line.text.find_last_not_of(' ');
            line.text = line.text.substr(b, e - b + 1);
            line.width = end - g.front().along;
            lines.push_back(std::move(line));
        }
    }
    return lines;
}

}  // namespace ztext
