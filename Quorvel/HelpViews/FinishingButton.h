#pragma once

// The finishing button of a help content ("Fertig", "Weiter"): alone at
// the trailing end of the last row, and the content's default button.

#include <QString>

#include <functional>

class QKeyEvent;
class QVBoxLayout;
class QWidget;

namespace quorvel {

class PrimaryButton;

/// Adds the button's row to the end of `column`; a click calls `onDone`.
PrimaryButton* addFinishingButton(QWidget* content, QVBoxLayout* column, const QString& title,
                                  std::function<void()> onDone);
/// Return and Enter press the default button; true when the key was one of
/// them (the event is then accepted).
bool pressDefaultButton(QKeyEvent* event, PrimaryButton* button);

} // namespace quorvel
