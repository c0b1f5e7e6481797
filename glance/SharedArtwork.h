#pragma once

// The drawings both programs compile in from one SVG source
// (glance/artwork/SharedArtwork.svg): the logo mark in its two sizes and
// the symbols of the widgets. Each drawing is an SVG fragment with colour
// placeholders that the program fills in before rendering.

#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>

namespace kelvast::SharedArtwork {

struct Drawing {
    /// The drawing's own coordinate space (its viewBox), e.g. 24 × 24.
    QSizeF size;
    /// The SVG content inside the <symbol>, placeholders and all.
    QString body;
    bool operator==(const Drawing&) const = default;
};

/// The drawing with that id ("MorvaneMark", "flag.fill"); absent when the
/// source has none.
std::optional<Drawing> drawing(const QString& name);
/// The ids of every drawing, in source order.
QStringList names();

} // namespace kelvast::SharedArtwork
