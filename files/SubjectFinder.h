#pragma once

// Where in a picture the subject is: one rectangle in unit coordinates
// (y downwards from the top edge) around everything the saliency analysis
// finds, or nothing. Blocking and free of shared state.
//
// The analysis measures, on a 64 × 64 grid of the picture in CIE L*a*b*,
// how far each lightly smoothed cell lies from the picture's mean colour
// (frequency-tuned saliency, Achanta et al., 2009). Cells above twice the
// mean distance and above half the largest form the salient regions; each
// connected region of at least four cells is one salient object.

#include "core/UnitRect.h"

#include <QImage>
#include <QList>

#include <optional>

namespace kelvast {

class SubjectFinder {
public:
    /// The subject of a decoded picture (taken as upright); absent when the
    /// analysis fails or finds nothing inside the picture.
    static std::optional<UnitRect> subject(const QImage& image);

    /// The salient objects of the analysis as normalised boxes whose y grows
    /// upwards from the bottom edge; absent when the picture cannot be
    /// analysed.
    static std::optional<QList<UnitRect>> salientObjects(const QImage& image);

    /// Turns boxes with y upwards into the downward form, joins them and cuts
    /// the union at the picture's edges; absent without boxes or without an
    /// overlap of positive size with the picture.
    static std::optional<UnitRect> subject(const QList<UnitRect>& upwardBoxes);
};

} // namespace kelvast
