#pragma once

// The words a sentence uses for a camera card, from the card's volume name:
// names that say nothing (the defaults cameras and card readers leave, in
// any case and with a trailing number) read as a plain SD card, and action
// cameras that mount under a model name get their product name.

#include <QString>

#include <optional>

namespace kelvast::CardName {

/// The name, trimmed, lower-cased and without trailing numeric characters,
/// is one of the generic card or system names (the empty name included).
bool isGeneric(const QString& name);

/// The card's name for a label: "SD-Karte" for an absent or generic name, the
/// product name for known camera volume names, otherwise the trimmed name.
QString display(const std::optional<QString>& name);

/// The name inside a sentence: the display name between „ and “; "SD-Karte"
/// without marks for an absent or generic name.
QString quoted(const std::optional<QString>& name);

/// The card as the subject at the start of a sentence: the trimmed volume
/// name between „ and “ (no product name here); "Die Karte" for an absent or
/// generic name.
QString subject(const std::optional<QString>& name);

} // namespace kelvast::CardName
