/*
 * Builds a polyline from path points and finds the position and direction at a distance along it.
 * flattenPath walks the points with a current position and a list of waiting ones, and its lines
 * and arcs all end in addVertex, which keeps the vertex arrays and the running length in step.
 * pointAt then searches those distances and interpolates within one segment.
 */
#include "text_path.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pdflib {

namespace {

// A jump stores a vertex without adding length, so the two sides of a gap share one distance in
// at.
void addVertex(PathGeometry& g, double x, double y, bool jump)
{
    if (!g.xs.empty() && !jump) {
        double d = std::hypot(x - g.xs.back(), y - g.ys.back());
        if (d < 1e-12) return;
        g.length += d;
    }
    g.xs.push_back(x);
    g.ys.push_back(y);
    g.at.push_back(g.length);
}

// Arc from (x0,y0) through (x1,y1) to (x2,y2), as short straight pieces.
void addArc(PathGeometry& g, double x0, double y0, double x1, double y1, double x2, double y2)
{
    // Four times the signed area of the triangle, and the divisor for the centre below. It grows
    // with the square of the coordinates, hence the squared scale in the test.
    const double d = 2 * (x0 * (y1 - y2) + x1 * (y2 - y0) + x2 * (y0 - y1));
    const double scale = std::max({std::fabs(x0), std::fabs(x1), std::fabs(x2), std::fabs(y0), std::fabs(y1),
                                   std::fabs(y2), 1.0});
    if (std::fabs(d) < 1e-9 * scale * scale) {  // collinear
        addVertex(g, x1, y1, false);
        addVertex(g, x2, y2, false);
        return;
    }
    const double s0 = x0 * x0 + y0 * y0, s1 = x1 * x1 + y1 * y1, s2 = x2 * x2 + y2 * y2;
    const double cx = (s0 * (y1 - y2) + s1 * (y2 - y0) + s2 * (y0 - y1)) / d;
    const double cy = (s0 * (x2 - x1) + s1 * (x0 - x2) + s2 * (x1 - x0)) / d;
    const double r = std::hypot(x0 - cx, y0 - cy);
    double a0 = std::atan2(y0 - cy, x0 - cx);
    double a2 = std::atan2(y2 - cy, x2 - cx);
    // Counter-clockwise when the turn 0 -> 1 -> 2 is to the left.
    const bool ccw = (x1 - x0) * (y2 - y1) - (y1 - y0) * (x2 - x1) > 0;
    auto norm = [](double a) {
        while (a < 0) a += 2 * std::numbers::pi;
        while (a >= 2 * std::numbers::pi) a -= 2 * std::numbers::pi;
        return a;
    };
    // Normalizing makes the sweep pass through the middle point: counter-clockwise from 170 to
    // -170 degrees gives -340, which becomes 20.
    double sweep = ccw ? norm(a2 - a0) : -norm(a0 - a2);
    // Pieces of about two degrees, but at least eight, so small arcs stay round.
    const int steps = std::max(8, static_cast<int>(std::fabs(sweep) / (std::numbers::pi / 90)));
    for (int i = 1; i <= steps; ++i) {
        double a = a0 + sweep * i / steps;
        addVertex(g, cx + r * std::cos(a), cy + r * std::sin(a), false);
    }
}

}  // namespace

PathGeometry flattenPath(const std::vector<PathPoint>& points)
{
    PathGeometry g;
    std::vector<std::pair<double, double>> pending;  // control points since the last on-curve point
    double cx = 0, cy = 0;
    bool have = false;
    auto flushLines = [&] {
        for (auto& [x, y] : pending) addVertex(g, x, y, false);
        if (!pending.empty()) {
            cx = pending.back().first;
            cy = pending.back().second;
        }
        pending.clear();
    };
    for (const PathPoint& p : points) {
        // The first point starts a piece whatever its type, because there is no current point to
        // draw from.
        if (p.type == PathPoint::Move || !have) {
            flushLines();
            addVertex(g, p.x, p.y, true);
            cx = p.x;
            cy = p.y;
            have = true;
            continue;
        }
        pending.emplace_back(p.x, p.y);
        if (p.type == PathPoint::Circular) {
            // Each pair continues from the last end: five waiting points give two arcs and a line
            // to the fifth.
            size_t i = 0;
            for (; i + 1 < pending.size(); i += 2) {
                addArc(g, cx, cy, pending[i].first, pending[i].second, pending[i + 1].first, pending[i + 1].second);
                cx = pending[i + 1].first;
                cy = pending[i + 1].second;
            }
            if (i < pending.size()) {
                addVertex(g, pending[i].first, pending[i].second, false);
                cx = pending[i].first;
                cy = pending[i].second;
            }
            pending.clear();
        }
    }
    flushLines();
    return g;
}

PathPoint2 pointAt(const PathGeometry& g, double s)
{
    PathPoint2 out;
    if (g.xs.empty()) return out;
    // A single vertex has no direction, so the path runs level from it.
    if (g.xs.size() == 1) {
        out.x = g.xs[0] + s;
        out.y = g.ys[0];
        return out;
    }
    size_t i = 1;
    while (i + 1 < g.xs.size() && (g.at[i] < s || g.at[i] == g.at[i - 1])) ++i;
    // segment i-1 -> i (skip zero-length jumps backwards)
    size_t a = i - 1;
    while (a > 0 && g.at[i] - g.at[a] < 1e-12) --a;
    double len = g.at[i] - g.at[a];
    double dx = g.xs[i] - g.xs[a], dy = g.ys[i] - g.ys[a];
    double seg = std::hypot(dx, dy);
    if (seg < 1e-12 || len < 1e-12) {
        out.x = g.xs[i];
        out.y = g.ys[i];
        return out;
    }
    // Not clamped: on one segment of length 10, s = 12 gives t = 1.2.
    double t = (s - g.at[a]) / len;
    out.x = g.xs[a] + dx * t;
    out.y = g.ys[a] + dy * t;
    out.angle = std::atan2(dy, dx);
    return out;
}

}  // namespace pdflib
