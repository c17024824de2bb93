/* SPDX-License-Identifier: MIT */
// face_metrics.h: what a picture written without fonts knows of the faces
// a viewer will draw its text with: the metric-compatible faces that stand
// in for the common Windows ones (Liberation Sans for Arial, Liberation
// Serif for Times New Roman, Liberation Mono for Courier New), whose
// ascent, descent and advances are those of the faces they replace.
#ifndef ZORA_INTERP_FACE_METRICS_H
#define ZORA_INTERP_FACE_METRICS_H

#include <optional>
#include <string>
#include <vector>

#include "events.h"

namespace zinterp {

enum class FaceClass { Sans, Serif, Mono };

// The class of the first face of a comma-separated list that names a known
// face or class; none when no face is known.
std::optional<FaceClass> KnownClassOf(const std::string& families);
// The same, sans when no face is known.
FaceClass ClassOf(const std::string& families);

// The CSS generic family of a class: "serif", "sans-serif", "monospace".
const char* CssGeneric(FaceClass face);

// Ascent and descent per em.
struct FaceMetrics {
    double ascent, descent;
};
FaceMetrics MetricsOf(FaceClass face);

// The advance of the UTF-8 text in ems, from the face's widths of the ASCII
// characters (bold a little wider), one em for the wide characters of East
// Asian scripts and the mean advance of a letter for the others: an
// estimate where only the viewer's layout knows the width.
double AdvanceEms(FaceClass face, bool bold, const std::string& utf8);

// The advance of each character of the UTF-8 text in ems, when the first
// face of the list is one of the metric-compatible faces (or the face they
// stand in for) and its widths are known here for every character: ASCII
// in the upright sans and serif faces and the oblique sans, anything in the
// mono face. A viewer with any of those faces then draws each character at
// these positions; false otherwise, when only the viewer's layout knows.
bool KnownAdvances(const std::string& families, bool bold, bool italic, const std::string& utf8,
                   std::vector<double>* ems);

// Measures a run whose glyphs, reference point, angle, size, alignment and
// family are set: its width and characters' starts (PlacedRun) and where
// its baseline starts. Every device draws the run by these numbers.
void MeasureRun(PlacedRun* run);

}  // namespace zinterp

#endif  // ZORA_INTERP_FACE_METRICS_H
