#pragma once

// The widget program's own colours (a separate program with its own fixed
// palette, not the application's design system) and the sample snapshot the
// widgets show before the application has written one, e.g. in the gallery.

#include "glance/GlanceSnapshot.h"

#include <QColor>
#include <QDateTime>

namespace kelvast::WidgetPalette {

/// Container background of every widget.
const QColor& paper();
/// Circle behind a person's initials in an assignment row.
const QColor& mist();
/// Headlines, titles, the main message of each view.
const QColor& ink();
/// Secondary text: eyebrows, details, counts, footers, hints, due dates.
const QColor& inkSoft();
/// Divider line between assignment rows.
const QColor& hairline();
/// Safety mark for nothing; progress track background in full colour.
const QColor& stone();
/// Safety mark for safe; eyebrow symbols; progress fill; release checks.
const QColor& safeGreen();
/// Safety mark for unknown; accent-marked figures. Same value as ink, its
/// own role.
const QColor& accentInk();
/// Safety mark for single.
const QColor& singleRed();
/// Due date and subtitle of an overdue or blocked assignment.
const QColor& alertRed();

/// `colour` with the given opacity (0 … 1).
QColor withOpacity(const QColor& colour, double opacity);

} // namespace kelvast::WidgetPalette

namespace kelvast {

/// The sample data of the placeholder and the gallery at `now`: a safe
/// backup, a released card, four assignments and one post.
GlanceSnapshot sampleSnapshot(const QDateTime& now);

} // namespace kelvast
