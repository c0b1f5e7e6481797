#pragma once

// The edit clues of one media file for the edited-version detection: name,
// capture time, writing software, XMP creator tool and document history,
// the RAW converter's original file name, the camera serial number and, for
// videos, the encoders and writing applications named in the container.
// Reads metadata only (exiv2 for photos, FFmpeg for videos), never pixels,
// never writes. Blocking; never fails.
//
// `read` cannot tell a file without clues from a file that could not be
// opened; `examine` says which, for callers that cache the answer.

#include "core/EditSignals.h"
#include "files/VideoContainer.h"

#include <QString>

#include <optional>

namespace kelvast {

class EditSignalReader {
public:
    struct Examination {
        EditSignals signals_;
        /// False when the file could not be opened (gone, unplugged, an I/O
        /// error): the empty clues then say nothing about the file.
        bool fileOpened = false;
        bool operator==(const Examination&) const = default;
    };

    static EditSignals read(const QString& path);
    static Examination examine(const QString& path);

    /// The value of an XMP property in packet text, written as an attribute
    /// (preferred) or as a simple element; trimmed, absent when empty.
    static std::optional<QString> xmpValue(const QString& tag, const QString& packet);
    /// Distinct names of encoders and writing applications among a video
    /// container's items, in the order of their first appearance.
    static QStringList encoders(const QList<VideoContainer::Item>& items);
    /// The document an XMP packet says the file was derived from.
    static std::optional<QString> derivedFrom(const QString& packet);
};

} // namespace kelvast
