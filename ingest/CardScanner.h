#pragma once
// Recognises a mounted volume as a camera card and lists its files.
//
// The scanner only reads folder listings and entry attributes (one
// fstatat(AT_SYMLINK_NOFOLLOW) per entry); it never opens a file's content
// and never writes to the card. It walks with `FolderWalk`: a symbolic link
// is recorded as a link and never followed, a folder on another file system
// or whose real path leads off the volume is recorded as a link and never
// entered, and "lost+found" at the root of the card's file system is listed
// as skipped. Whatever cannot be read is listed, never dropped: an
// unreadable folder, a folder nested too deep, a special file (FIFO,
// socket, device), a name that is not valid UTF-8, a name that equals
// another of its folder but for its Unicode form (the library listing's
// rule, `FolderNames`) and a name with a control character become blocked
// items listed as unreadable.
#include "core/KelvastError.h"
#include "core/MediaKind.h"
#include "core/RelativePath.h"
#include <QDateTime>
#include <QList>
#include <QString>
#include <cstddef>
#include <optional>
#include <utility>

namespace kelvast {

/// The maker that wrote a card: one of the makers of core/CameraMaker.h
/// (their stored names and labels), or a generic camera.
enum class CameraVendor {
    sony,
    canon,
    nikon,
    fujifilm,
    panasonic,
    olympus,
    leica,
    sigma,
    gopro,
    dji,
    insta360,
    apple,
    red,
    blackmagic,
    generic,
};

namespace cameravendor {
/// The stored raw value ("sony", …).
QString toString(CameraVendor vendor);
/// Exactly the raw values; absent for any other text.
std::optional<CameraVendor> fromString(const QString& text);
/// The German display name ("Sony", "OM System", "iPhone", "Kamera", …).
QString label(CameraVendor vendor);
/// Every vendor in declaration order.
const QList<CameraVendor>& allCases();
} // namespace cameravendor

/// What marks a volume as a camera card.
enum class CardMarker { dcim, canonCinema, red, blackmagic };

/// One file, or one blocked entry, of a card.
struct CardItem {
    RelativePath path;
    MediaKind kind = MediaKind::sidecar;
    /// Binds a recording and its companion files; lower case.
    QString group;
    qint64 size = 0;
    /// The modification time on the card; absent only for blocked entries.
    std::optional<QDateTime> captured;
    /// A non-media file in a folder without photos or videos.
    bool isOther = false;
    /// Unreadable, a link, or a folder that lies outside the volume.
    bool isBlocked = false;
    /// The file's inode and status change time (seconds, nanoseconds) as
    /// the scan saw them, where the file system has them: a rewrite that
    /// puts size and modification time back still moves the change time.
    std::optional<quint64> inode;
    std::optional<std::pair<qint64, qint64>> changed;

    bool operator==(const CardItem&) const = default;
    bool isShot() const { return kind == MediaKind::photo || kind == MediaKind::video; }
};
size_t qHash(const CardItem& item, size_t seed = 0);

/// The result of one scan. All lists are sorted by plain text order.
struct CameraCard {
    CameraVendor vendor = CameraVendor::generic;
    QList<CardItem> items;
    QList<RelativePath> skipped;
    QList<RelativePath> unreadable;
    QList<RelativePath> links;
    /// Files whose names no library path can carry apart from another name
    /// of the card (twins but for their Unicode form, names that are not
    /// UTF-8 or hold a control character): blocked items with their own
    /// sizes, reported as name clashes.
    QList<RelativePath> nameClashes;

    bool operator==(const CameraCard&) const = default;
};
size_t qHash(const CameraCard& card, size_t seed = 0);

struct CardScanner {
    CardScanner() = delete;

    static constexpr qint64 defaultLimit = 250000;

    enum class Access { notACard, readable, locked };

    /// The walk counted more files, or more folders, than the limit.
    class ScanError : public ErrorBase<ScanError> {
    public:
        enum class Case { tooManyFiles };
        /// What went over the limit.
        enum class Counted { files, folders };
        explicit ScanError(qint64 limit, Counted counted = Counted::files) : m_limit(limit), m_counted(counted) {}
        Case which() const { return Case::tooManyFiles; }
        qint64 limit() const { return m_limit; }
        Counted counted() const { return m_counted; }
        QString message() const override;

    private:
        qint64 m_limit;
        Counted m_counted;
    };

    /// The working state of one scan.
    struct Walk {
        qint64 limit = defaultLimit;
        std::optional<QString> rootPrefix;
        QList<CardItem> items;
        QList<RelativePath> skipped;
        QList<RelativePath> unreadable;
        QList<RelativePath> links;
        QList<RelativePath> nameClashes;
        /// Files counted against the limit (with the links and unreadable
        /// entries listed in their place).
        qint64 seen = 0;
        /// Folders counted against the limit, apart from the files.
        qint64 folders = 0;
        bool operator==(const Walk&) const = default;
    };

    /// notACard without a marker; readable when the marker folder can be
    /// opened; locked otherwise. Never fails.
    static Access access(const QString& volumeRoot);
    /// The marker and its folder (an absolute path), or absent.
    static std::optional<std::pair<CardMarker, QString>> marker(const QString& volumeRoot);
    /// The card, or absent without a marker. Throws PosixError when the
    /// marker folder or the volume root cannot be listed, and ScanError when
    /// more than `limit` files, or more than `limit` folders, are counted
    /// (hidden, system and housekeeping names do not count).
    static std::optional<CameraCard> scan(const QString& volumeRoot, qint64 limit = defaultLimit);
    /// The walk would leave this path out (hidden, system or housekeeping).
    static bool isManaged(const RelativePath& path);

    /// The group key of a card file (exposed for the tests and callers that
    /// classify single files): `mediaStems` are the lower-cased stems of the
    /// photos and videos of the file's folder.
    static QString groupKey(const RelativePath& path, MediaKind kind, const QSet<QString>& mediaStems);
};

} // namespace kelvast
