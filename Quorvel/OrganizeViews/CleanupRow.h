#pragma once

// One planned cleanup step as a row of the organize screens: the place's
// name, the path (shortened in the middle), the target when the step has
// one, a short label of what kind of step it is, and its size.

#include "library/OrganizeCleanup.h"
#include "library/OrganizePlace.h"

#include <QString>
#include <QWidget>

#include <optional>

namespace quorvel {

class MiddleElidedText;

class CleanupRow : public QWidget {
    Q_OBJECT
public:
    using Action = kelvast::OrganizeCleanup::Action;

    /// `place` is the surveyed place whose root is the action's place.
    CleanupRow(const Action& action, const std::optional<kelvast::OrganizePlace>& place, QWidget* parent = nullptr);

    /// The kind of step in a few words: the junk kind of a trash step,
    /// "doppelt" / "Kopie auf dem Rechner" / "liegt gleich auf dem Rechner"
    /// for a duplicate, "Katalog vom Rechner" for a transfer, the note
    /// sentence for a note; empty for moves and copies.
    static QString label(const Action& action, const std::optional<kelvast::OrganizePlace>& place);
    /// The path as shown: through the place's display form, or as it is.
    static QString shownPath(const Action& action, const std::optional<kelvast::OrganizePlace>& place);

    /// The texts of the row, left to right (for tests and reading aloud).
    QStringList texts() const;

private:
    QStringList m_texts;
};

} // namespace quorvel
