#pragma once

// A post's caption as the post editor shows it: the body, and the block of
// hashtags at its very end. Each edit splits the stored caption, changes the
// parts and stores the joined caption again.

#include <QHashFunctions>
#include <QString>
#include <QStringList>

namespace kelvast::publish {

class CaptionParts {
public:
    /// The caption without its hashtag block.
    QString body;

    CaptionParts() = default;
    /// Splits a caption: hashtag words are collected from the end, line by
    /// line, over lines that hold only hashtag words and blank lines, and
    /// from the end of the last line of text; the rest is the body (trimmed).
    explicit CaptionParts(const QString& caption);

    /// The hashtags of the block in their order, each without "#" and
    /// spelled as first typed; no two are equal when lower-cased.
    const QStringList& hashtags() const { return m_hashtags; }

    /// Body and hashtags joined: the trimmed body, an empty line and the
    /// hashtags with "#", separated by one blank; either alone when the
    /// other is empty.
    QString caption() const;

    /// Adds one hashtag: trimmed, leading "#" removed, everything but
    /// letters, numbers and "_" dropped; nothing when that leaves nothing or
    /// an equal one (ignoring case) is already there.
    void add(const QString& text);
    /// Removes every hashtag equal to the text when both are lower-cased.
    /// The text is taken as given (not trimmed, no "#" removed).
    void remove(const QString& text);

    /// Field by field, texts by canonical equivalence, hashtags in order.
    bool operator==(const CaptionParts& other) const;

private:
    QStringList m_hashtags;
};

/// Consistent with equality (texts hashed in composed form).
size_t qHash(const CaptionParts& parts, size_t seed = 0) noexcept;

} // namespace kelvast::publish
