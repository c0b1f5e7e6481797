#pragma once

// The interface fonts both programs ship as static files beside the
// executable and register for their own process.

#include <QString>
#include <QStringList>

namespace kelvast::platform::FontFiles {

/// Registers the static font files of `folder` (by default
/// <program folder>/fonts): Hanken Grotesk first, then Fragment Mono
/// ("HankenGrotesk*.ttf", "FragmentMono*.ttf", each by name). A missing or
/// broken file is skipped. Returns the families registered.
QStringList registerAll(const QString& folder = {});

} // namespace kelvast::platform::FontFiles
