#pragma once

// The cached picture of a whole drive: every item below the root with its
// name, parent, kind, size and QuickXorHash, and the delta link from which
// Graph reports the changes since. Stored as "onedrive-bestand.json" so a
// later start need not list the whole drive again; brought up to date by
// delta catch-ups (OneDriveClient::whole).

#include "KelvastCloud/DriveItem.h"
#include "KelvastCloud/RemoteInventory.h"
#include "core/Json.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <variant>

namespace kelvast {

/// One entry of the "value" list of a delta page. Unknown keys are ignored.
struct OneDriveDeltaItem {
    QString id;
    std::optional<QString> name;
    std::optional<qint64> size;
    std::optional<DriveItem::FileFacet> file;
    bool folder = false;
    bool root = false;
    bool deleted = false;
    /// The parent's identifier, when the parent reference carries one.
    std::optional<QString> parentID;
    /// Whether the item has a parent reference at all.
    bool hasParentReference = false;

    static OneDriveDeltaItem fromJson(const Json& json);
    bool operator==(const OneDriveDeltaItem&) const = default;
};

/// One page of a delta reply.
struct DeltaPage {
    QList<OneDriveDeltaItem> value;
    std::optional<QString> nextLink;
    std::optional<QString> deltaLink;

    static DeltaPage fromJson(const Json& json);
};

class OneDriveSnapshot {
public:
    struct Node {
        QString name;
        /// Key (lower-case identifier) of the folder holding the item.
        QString parent;
        bool isFolder = false;
        std::optional<qint64> size;
        /// Base64, as Graph reports it.
        std::optional<QString> quickXorHash;
        /// The identifier in Graph's letter case; the key stands for it when absent.
        std::optional<QString> graphID;

        bool operator==(const Node&) const = default;
    };

    static constexpr int currentFormat = 1;
    /// A snapshot whose full listing is older is listed anew: 7 days.
    static constexpr qint64 maxAge = 604800;

    int format = currentFormat;
    QString driveID;
    QString deltaLink;
    QString rootID;
    QHash<QString, Node> nodes;
    QStringList skippedFolders;
    QDateTime listedAt;
    QDateTime caughtUpAt;

    bool operator==(const OneDriveSnapshot&) const = default;

    /// The snapshot in the file; absent when the file is missing,
    /// unreadable, of another format or does not decode. Never throws.
    static std::optional<OneDriveSnapshot> load(const QString& file);
    /// Writes the file atomically, creating its folder. `mayWrite` is the
    /// application's instance guard: when it says no (a second running
    /// instance) nothing is written and the answer is false. Throws the file
    /// system's error, or StoredJSON's refusal for a file that could not be read.
    bool save(const QString& file, const std::function<bool()>& mayWrite) const;

    /// Keys, parents and the root identifier in lower case; `graphID` keeps
    /// Graph's letter case.
    void normalizeKeys();
    /// Applies delta items in Graph's order; returns how many counted as
    /// changes. `invalidResponse` for a second root.
    int apply(const QList<OneDriveDeltaItem>& items);
    /// The files the tree describes, by path from the root.
    RemoteInventory remoteInventory() const;
    /// Whether `after` lost no more files than the deletions explain, within
    /// the tolerance.
    bool isPlausible(const OneDriveSnapshot& after, const QSet<QString>& deleted, int tolerance) const;

    static OneDriveSnapshot fromJson(const Json& json);
    Json toJson() const;
};

/// How a refresh got its result.
struct DriveRefreshSource {
    struct CaughtUp {
        QDateTime since;
        int changes = 0;
        bool operator==(const CaughtUp&) const = default;
    };
    struct Listed {
        bool operator==(const Listed&) const = default;
    };
    std::variant<Listed, CaughtUp> value;

    static DriveRefreshSource caughtUp(QDateTime since, int changes) { return {CaughtUp{std::move(since), changes}}; }
    static DriveRefreshSource listed() { return {Listed{}}; }
    bool isListed() const { return std::holds_alternative<Listed>(value); }
    bool operator==(const DriveRefreshSource&) const = default;
};

/// What a refresh reports while it runs.
struct DriveRefreshProgress {
    struct CatchingUp {
        QDateTime since;
        qint64 received = 0;
        bool operator==(const CatchingUp&) const = default;
    };
    struct ListingFiles {
        qint64 found = 0;
        bool operator==(const ListingFiles&) const = default;
    };
    std::variant<CatchingUp, ListingFiles> value;
    bool operator==(const DriveRefreshProgress&) const = default;
};

/// The whole drive right now, the snapshot to keep and how it came about.
struct DriveRefresh {
    RemoteInventory inventory;
    std::optional<OneDriveSnapshot> snapshot;
    DriveRefreshSource source;
};

} // namespace kelvast
