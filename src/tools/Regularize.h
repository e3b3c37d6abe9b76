#pragma once
// Making the whole drawing exact in one command: Bézier outlines back in step with their points,
// ends that almost meet given one point, near-axis lines made exactly horizontal or vertical,
// ends beside such lines put on them and loose ends beside arcs moved onto the arcs. Only lint
// targets are edited, so nothing on a hidden layer moves.
#include <string>
#include <vector>

namespace skivora {

struct EditContext;

struct RegularizeResult {
  int edits = 0;      // shapes edited, summed over the passes
  int iterations = 0; // passes run, the last (quiet) one included
  bool converged = true;
  std::string message; // for the status line
};

// One undo step when anything changed.
RegularizeResult RegularizeDrawing(const EditContext& ctx);

// Rebuilds every BEZIER whose outline no longer starts or ends at its points; returns how many.
int ResyncBezierPaths(const EditContext& ctx);

// The common value of a cluster of coordinates: the mean of the longest run of values each at
// most 0.02 above the one before (equally long runs pooled); 0 for none.
float ClusterCommonValue(std::vector<float> values);

} // namespace skivora
