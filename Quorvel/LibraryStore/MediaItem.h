#pragma once

// The recording as every grid, strip, viewer and inspector shows it.

#include <QDateTime>
#include <QExplicitlySharedDataPointer>
#include <QSharedData>
#include <QString>

#include <array>
#include <optional>

namespace quorvel {

/// One recording as every grid, strip, viewer and inspector shows it: a
/// plain value, read-only once made, compared and hashed over all seven
/// fields it shows (an item whose date or flag changed is another value, so a
/// grid redraws it).
///
/// An item of a library file keeps only what it is made from: the path text
/// (its id and rating key) and the library folder, both shared with their
/// owners, so making one allocates nothing; its url and name are made when
/// asked for. An item made from all seven fields keeps them as given. Which
/// of the two ways made an item never shows: equality and hash depend on the
/// fields' values alone.
class MediaItem {
    enum : quint8 {
        isVideoFlag = 1,
        alertFlag = 2,
        dateFlag = 4,
        /// `url` holds the library folder; url, name and key come from the id.
        libraryFlag = 8,
    };
    /// What an item shares with others made the same way: its flags and
    /// either a library folder with its closing "/" in `url`, or the url,
    /// name and rating key of an item made from all its fields.
    struct Texts : QSharedData {
        QString url;
        QString name;
        std::optional<QString> ratingKey;
        quint8 flags = 0;
    };

public:
    /// The library folder that the items of library files share.
    class Folder {
    public:
        explicit Folder(const QString& folder);

    private:
        friend class MediaItem;
        /// One for each kind of item: photo or video, with or without a date.
        std::array<QExplicitlySharedDataPointer<const Texts>, 4> m_texts;
    };

    MediaItem() = default;
    /// The memberwise constructor.
    MediaItem(QString id, QString url, QString name = {}, bool isVideo = false, std::optional<QDateTime> date = {},
              bool alert = false, std::optional<QString> ratingKey = {});
    /// The item of the library file at `path` (a library path text): `id`
    /// and `ratingKey` are `path`, `url` is the folder, "/" and `path`, and
    /// `name` is the path's last part.
    MediaItem(const Folder& folder, QString path, bool isVideo, const std::optional<QDateTime>& date);

    /// Its identity within a list (selection, scroll targets, drags).
    const QString& id() const { return m_id; }
    /// The file on disk.
    QString url() const;
    /// The file name shown and spoken.
    QString name() const;
    bool isVideo() const { return flags() & isVideoFlag; }
    /// The capture date; without one the item falls into the undated day.
    std::optional<QDateTime> date() const;
    /// Shown as a dot and spoken as "gibt es nur einmal".
    bool alert() const { return flags() & alertFlag; }
    /// The library path text under which ratings, camera marks, crops,
    /// covers and usage are looked up; without it the item cannot be rated.
    std::optional<QString> ratingKey() const;

    friend bool operator==(const MediaItem& a, const MediaItem& b);

private:
    quint8 flags() const { return m_texts ? m_texts->flags : 0; }

    QString m_id;
    /// None for a default item.
    QExplicitlySharedDataPointer<const Texts> m_texts;
    /// Meaningful only with `dateFlag`.
    QDateTime m_date;
};

size_t qHash(const MediaItem& item, size_t seed = 0) noexcept;

} // namespace quorvel
