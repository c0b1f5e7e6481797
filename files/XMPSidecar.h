#pragma once

// Star ratings in XMP sidecar files next to RAW recordings, where editing
// programs read them. Three rules hold without exception: the recording is
// never opened for writing; a sidecar without our creator-tool mark is never
// changed (its bytes stay as they are); a new sidecar never replaces a file
// that exists, and one of our own is rewritten atomically.
//
// Blocking; call it off the GUI thread.

#include <QByteArray>
#include <QString>

#include <optional>

namespace kelvast {

class XMPSidecar {
public:
    enum class Outcome {
        written, ///< the sidecar now holds the rating
        keptForeign, ///< a sidecar we may not or cannot change was left as it was
        notSupported, ///< the recording's format gets no sidecar; nothing was touched
    };

    /// Largest sidecar that is read; a larger one counts as unreadable.
    static constexpr qint64 readLimit = 16 * 1024 * 1024;

    /// RAW recordings except DNG and GPR.
    static bool supports(const QString& recordingPath);
    /// "<base>.xmp", else "<base>.XMP", else "<base>.xmp" in any other
    /// letter case (the first in code-point order), when a file lies there.
    static std::optional<QString> existingSidecar(const QString& recordingPath);
    /// The rating in the recording's sidecar, as written there (-9 … 9).
    static std::optional<int> rating(const QString& recordingPath);
    /// Writes the rating (clamped to -1 … 5). Throws PosixError when a write fails.
    static Outcome setRating(int rating, const QString& recordingPath);

    /// The whole sidecar we write for a rating (clamped to -1 … 5).
    static QByteArray sidecarContent(int rating);
};

} // namespace kelvast
