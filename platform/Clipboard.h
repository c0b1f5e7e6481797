#pragma once

// Plain text on the desktop's clipboard (the one that Ctrl+C and Ctrl+V use,
// not the selection). Call on the GUI thread.

#include <QString>

#include <chrono>
#include <functional>

namespace kelvast::platform::Clipboard {

/// The clipboard's plain text; empty when it holds none.
QString text();
/// Replaces everything on the clipboard with the text as plain text.
void setText(const QString& text);

/// How long a concealed copy stays on the clipboard.
inline constexpr std::chrono::seconds concealedLifetime{120};
/// Runs the action once after the delay, on the GUI thread (a single-shot
/// timer on the monotonic clock by default; tests run it by hand).
using Schedule = std::function<void(std::chrono::milliseconds delay, std::function<void()> action)>;

/// Puts a secret on the clipboard as plain text with the hint by which
/// clipboard managers leave it out of their history ("x-kde-passwordManagerHint"
/// = "secret"), and clears the clipboard again after `concealedLifetime`,
/// unless something was written to it since (by us or another program).
/// Several copies each clear only their own content.
void copyConcealed(const QString& text, const Schedule& schedule = {});

} // namespace kelvast::platform::Clipboard
