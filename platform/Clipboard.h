#pragma once

// Plain text on the desktop's clipboard (the one that Ctrl+C and Ctrl+V use,
// not the selection). Call on the GUI thread.

#include <QString>

namespace kelvast::platform::Clipboard {

/// The clipboard's plain text; empty when it holds none.
QString text();
/// Replaces everything on the clipboard with the text as plain text.
void setText(const QString& text);

} // namespace kelvast::platform::Clipboard
