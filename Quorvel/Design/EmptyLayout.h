#pragma once

// Emptying a layout before it is filled anew: every item is taken out and
// deleted, nested layouts with their items too; what happens to the widgets
// the layout held is the caller's choice.

class QLayout;

namespace quorvel {

/// What emptying a layout does with the widgets it (or a layout nested in
/// it) held. Spacers, stretches and nested layouts always go.
enum class HeldWidgets {
    /// They stay with their parent, shown as they were; the caller reuses
    /// or deletes them.
    kept,
    /// Deleted at once.
    deleted,
    /// Hidden at once and deleted once the events that reached them have
    /// run (a click on one of them may be what led here).
    deletedLater,
    /// As `deletedLater`, and taken from their parent at once, so that
    /// nothing finds them among its children meanwhile.
    releasedLater,
};

/// Takes every item out of `layout`, first to last, and deletes it; a
/// nested layout is emptied the same way before it goes.
void emptyLayout(QLayout* layout, HeldWidgets widgets);

} // namespace quorvel
