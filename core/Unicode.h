#pragma once

// The Unicode rules of the whole system in one place, over ICU: canonical
// composition, full case folding, character categories, grapheme counts,
// plain string order (by code point) and Finder-like name order.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <optional>

namespace kelvast::unicode {

/// The text of bytes that are valid UTF-8 (file names, sidecars); absent
/// for anything else, never a text with replacement characters.
std::optional<QString> fromStrictUtf8(QByteArrayView bytes);

/// Canonically composed form (NFC).
QString nfc(const QString& text);
/// Canonically decomposed form (NFD).
QString nfd(const QString& text);
/// True when the text is already in NFC (cheap check first).
bool isNfc(const QString& text);
/// Compatibility composition (NFKC): fullwidth forms, ligatures and the
/// like become their plain characters. Surrogates outside a pair stay.
QString nfkc(const QString& text);
/// Appends nfkc(`text`) to `out` (which must not be `text`), written
/// straight into the spare capacity of `out`: reserve before to avoid any
/// reallocation. The room past the appended text is left to the caller.
void appendNfkc(const QString& text, QString& out);

/// Full case folding without a locale ("ß" → "ss", "Σ"/"ς" → "σ").
QString caseFold(const QString& text);
/// Full case folding without a locale, then the combining marks of the
/// decomposed form (category Mn) dropped: "Ärger", "ärger" and "ARGER"
/// fold alike. For comparing texts "ignoring case and accents"; the result
/// is composed again (NFC).
QString foldCaseAndMarks(const QString& text);
/// Lowercase mapping without a locale (full mapping, root rules).
QString lowercase(const QString& text);

/// Two texts are equal under Unicode canonical equivalence.
bool canonicallyEqual(const QString& a, const QString& b);

/// General category Cc or Cf (tab, line feed, delete, zero-width joiner, BOM…).
bool isControlOrFormat(char32_t scalar);
/// The text holds at least one scalar of category Cc or Cf.
bool containsControlOrFormat(const QString& text);

/// General category Cc, Zl (U+2028) or Zp (U+2029): what may not stand in
/// a name that has to stay on one line. Unlike isControlOrFormat(), format
/// characters (the joiners of emoji sequences) pass.
bool isControlLineOrParagraphSeparator(char32_t scalar);

/// The runs of letters and numbers (isLetter, isNumber) of a text, in
/// order: every other character separates, empty runs are dropped, and a
/// combining mark stays with the character before it (after a separator it
/// separates too). "Sonnenaufgang am Batur!" gives the runs "Sonnenaufgang",
/// "am", "Batur".
QStringList letterNumberRuns(const QString& text);

/// Unicode whitespace (White_Space property).
bool isWhitespace(char32_t scalar);
/// Letters (L*) and digits (Nd).
bool isLetter(char32_t scalar);
bool isDecimalDigit(char32_t scalar);
/// Combining marks (M*), which belong to the character before them.
bool isMark(char32_t scalar);

/// The single general categories: control (Cc), format (Cf), surrogate
/// code point (Cs), private use (Co) and unassigned (Cn, as far as the
/// Unicode version of ICU knows; noncharacters count as unassigned).
bool isControl(char32_t scalar);
bool isFormat(char32_t scalar);
bool isSurrogate(char32_t scalar);
bool isPrivateUse(char32_t scalar);
bool isUnassigned(char32_t scalar);
/// Any of these five (the general category group C, "Other"), in one look-up.
bool isOther(char32_t scalar);
/// The Variation_Selector property (U+FE00–FE0F, U+E0100–E01EF, the
/// Mongolian free variation selectors).
bool isVariationSelector(char32_t scalar);
/// The Unicode version ICU's character data follow, e.g. "15.0".
QString unicodeVersion();

/// Number of extended grapheme clusters (what a user counts as characters).
qsizetype graphemeCount(const QString& text);
/// The first `count` extended grapheme clusters of the text (the whole text
/// when it has no more; empty for a count of 0 or less).
QString firstGraphemes(const QString& text, qsizetype count);
/// The extended grapheme clusters of the text, in order.
QStringList graphemes(const QString& text);

/// Plain string order: NFC, then comparison by Unicode scalar value.
/// Returns <0, 0, >0.
int compareCodePoints(const QString& a, const QString& b);
/// Comparison by scalar value of texts already in the wanted form (no NFC).
int compareScalars(const QString& a, const QString& b);

/// Finder order: numeric runs compare by value, case and accents do not
/// decide unless everything else is equal. Returns <0, 0, >0.
int compareFinderOrder(const QString& a, const QString& b);
/// The collation key of a text in Finder order, for sorting many texts: two
/// keys compared byte by byte as unsigned (a key that is the beginning of
/// the other first, as QByteArrayView compares) order their texts as
/// compareFinderOrder() does before its tie-break, and equal keys mean that
/// only plain string order tells the texts apart. Each text is keyed once
/// instead of at every comparison.
QByteArray finderOrderKey(const QString& text);
/// Appends finderOrderKey() of the text to `keys` (many keys in one
/// buffer) and returns its length.
qsizetype appendFinderOrderKey(const QString& text, QByteArray& keys);
/// compareFinderOrder() of two texts given with their finderOrderKey().
int compareFinderOrder(QByteArrayView keyA, const QString& a, QByteArrayView keyB, const QString& b);

/// Trims Unicode whitespace and line breaks at both ends. The rest of the
/// text is kept exactly as it was (also a lone surrogate).
QString trimmed(const QString& text);

/// Unicode Uppercase / Lowercase property.
/// Uppercase mapping without a locale (full mapping, root rules: "ß" → "SS").
QString uppercase(const QString& text);
bool isUppercase(char32_t scalar);
bool isLowercase(char32_t scalar);
/// Space separators (Zs) and the tab; not line breaks.
/// Any numeric character (Numeric_Type not None: digits, Roman numerals,
/// fractions, …).
bool isNumber(char32_t scalar);
bool isSpace(char32_t scalar);
/// Trims spaces and tabs at both ends, but no line breaks; the rest is kept
/// exactly as it was.
QString trimmedSpaces(const QString& text);

} // namespace kelvast::unicode
