// What Windows reads from a face to lay out text, for the face that
// fontconfig picks for a family.
#ifndef VCL_BACKEND_FLTK_FACE_METRICS_FLTK_H
#define VCL_BACKEND_FLTK_FACE_METRICS_FLTK_H

#include <string>

namespace vcl::fltk {

// In the face's units: the cell above and below the base line, from the
// face's Windows metrics, and its average character width.
struct FaceMetrics {
    double units_per_em = 2048;
    double win_ascent = 2049;
    double win_descent = 423;
    double average_width = 1024;
    // Applied to the size when the face found is not the one asked for and
    // is wider: 1 when it is that face.
    double width_factor = 1;
};

// The metrics of the face fontconfig matches to Family. When Wanted names
// a face and another one is found, width_factor makes a sample line as wide
// as it is in Wanted, whose width of that line per em is WantedSampleWidth.
const FaceMetrics& MetricsOf(const std::string& Family, bool Bold, bool Italic, const std::string& Wanted,
                             double WantedSampleWidth);

}  // namespace vcl::fltk

#endif
