#pragma once

// Screen-reader announcements. Qt has no announcement call: the widget that
// carries the words gets them as its accessible name and sends an Alert
// event for itself, which the accessibility bridge hands to the screen
// reader. While no assistive technology is active Qt drops the event before
// any update handler sees it, so a listener (for tests) hears every
// announcement made.

#include <QString>

#include <functional>

class QWidget;

namespace quorvel::Announce {

/// Names `carrier` with `text` and sends the Alert event for it.
void text(QWidget* carrier, const QString& text);

/// Called with every announcement; an empty listener removes it.
using Listener = std::function<void(QWidget* carrier, const QString& text)>;
void setListener(Listener listener);

} // namespace quorvel::Announce
