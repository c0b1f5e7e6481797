#pragma once

// Where in a picture the subject is: one rectangle in unit coordinates
// (y downwards from the top edge) around everything the saliency analysis
// finds, or nothing. Blocking and free of shared state.
//
// The analysis is the spectral residual method (Hou & Zhang, 2007) on a
// 64 × 64 gray grid: the log amplitude spectrum minus its local mean keeps
// what is unexpected in the picture; transformed back with the original
// phase, squared and smoothed, it gives a saliency map. Cells above three
// times the map's mean form the salient regions; each connected region is
// one salient object.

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
