#pragma once
// Paths for text: points of PDF_add_path_point turned into a polyline with
// its length, and the point and direction at a distance along it.
#include <vector>

#include "text_state.h"

namespace pdflib {

struct PathGeometry {
    std::vector<double> xs, ys, at;  // polyline vertices and the distance of each from the start
    double length = 0;
};

struct PathPoint2 {
    double x = 0, y = 0;
    double angle = 0;  // direction of travel, radians
};

// "move" starts a piece; after an on-curve point the following points up to
// a "circular" are taken in threes (start, through, end) as circular arcs;
// a single point left over is joined by a straight line. A "control" run
// not closed by "circular" is joined by straight lines. Three points on one
// line give a straight line.
PathGeometry flattenPath(const std::vector<PathPoint>& points);
// Beyond the ends the path goes on straight along its first or last direction.
PathPoint2 pointAt(const PathGeometry& g, double s);

}  // namespace pdflib
