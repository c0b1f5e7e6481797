#pragma once

// The facts of one library recording that the rest of the system sorts,
// filters and counts by: kind, capture time, device maker, readable camera
// name, edited or not, and the work stage (a user-made subfolder such as
// "Auswahl") it lies in. The classifier derives them from the path, the
// adventure folder and the metadata read from the file; it touches no disk
// and no clock.

#include "core/CameraMaker.h"
#include "core/Json.h"
#include "core/LibraryFile.h"
#include "core/MediaKind.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringView>

#include <array>
#include <cstddef>
#include <optional>

namespace kelvast {

/// The maker of a recording device (core/CameraMaker.h holds the one table
/// of makers with their stored names and labels).
using Device = CameraMaker;

inline constexpr const auto& allDevices = allCameraMakers;

/// The stored raw value ("sony").
inline QString toString(Device device)
{
    return cameramaker::rawValue(device);
}
/// Exact (case-sensitive) match of a raw value.
inline std::optional<Device> deviceFromString(const QString& text)
{
    return cameramaker::fromRawValue(text);
}
/// The German display name ("iPhone" for apple).
inline QString label(Device device)
{
    return cameramaker::label(device);
}

void to_json(Json& j, Device device);
void from_json(const Json& j, Device& device);

struct MediaFacts {
    MediaKind kind = MediaKind::photo;
    std::optional<QDateTime> captured;
    std::optional<Device> device;
    std::optional<QString> camera;
    bool isEdited = false;
    std::optional<QString> stage;

    bool operator==(const MediaFacts&) const = default;
};

size_t qHash(const MediaFacts& facts, size_t seed = 0);

namespace MediaClassifier {

/// What the classifier knows about one folder name; the same name gives the
/// same answer anywhere in the library.
struct FolderTraits {
    bool excluded = false; ///< shares a word with the excluded folder words
    bool stageCandidate = false; ///< may be a work stage
    std::optional<Device> device; ///< first device-word entry the name shares a word with
    bool edited = false; ///< an export or edit folder
};

/// Folder traits by folder name, shared by the calls of one catalogue run so
/// that each distinct folder name is examined once. Not thread-safe: one
/// cache per thread.
class FolderCache {
public:
    const FolderTraits& traits(QStringView folderName);

    /// The folders of one parent folder path ("2026/Alpen/Tag 1"): each
    /// folder's place in the text and its traits, top first, with what
    /// follows from them below a trip folder of `depth` components.
    struct Chain {
        struct Folder {
            qsizetype start = 0;
            qsizetype length = 0;
            FolderTraits traits;
        };
        QList<Folder> folders;
        bool excluded = false; ///< some folder is excluded
        qsizetype depth = -1; ///< the trip depth the fields below were made for
        std::optional<QString> stage;
        bool edited = false;
        std::optional<Device> device; ///< of the deepest folder below the trip that has one
    };
    /// The chain of `parent`, with the fields of `depth` (at most the number
    /// of folders) filled in.
    const Chain& chain(QStringView parent, qsizetype depth);

private:
    QHash<QString, FolderTraits> m_traits;
    QHash<QString, Chain> m_chains;
};

/// The facts of one library file; absent for sidecars, unknown formats and
/// files below an excluded folder (editing catalogues, projects, caches).
/// `tripFolder` is the library-relative folder of the adventure ("2026/Alpen",
/// possibly empty).
std::optional<MediaFacts> facts(const LibraryFile& file, const QString& tripFolder,
                                const std::optional<MediaMetadata>& metadata);
std::optional<MediaFacts> facts(const LibraryFile& file, const QString& tripFolder,
                                const std::optional<MediaMetadata>& metadata, FolderCache& cache);

/// The tables, built once.
const QSet<QString>& excludedFolderWords();
const QSet<QString>& stageStopWords();
const QStringList& editingSoftware();

/// The text with its first character upper-cased, the rest unchanged.
QString capitalizingFirst(const QString& text);

} // namespace MediaClassifier

} // namespace kelvast

template <> struct std::hash<kelvast::MediaFacts> {
    size_t operator()(const kelvast::MediaFacts& facts) const { return kelvast::qHash(facts); }
};
