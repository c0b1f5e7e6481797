#pragma once

// Route texts into the window ("trip:…", "stage:2:…", "auftrag:<UUID>",
// "uebersicht", …). Other parts store and pass them around (search index
// items, notices, remembered routes); the window's router acts on the parsed
// link. Reading a route never throws and never acts: a text either becomes
// one of the links below or nothing.

#include <QString>
#include <QUuid>

#include <optional>
#include <variant>

namespace kelvast {

struct DeepLink {
    struct Adventure {
        QString id;
        bool operator==(const Adventure&) const = default;
    };
    struct Stage {
        int number = 1; ///< 1 to 4
        QString adventureId;
        bool operator==(const Stage&) const = default;
    };
    struct Assignment {
        QUuid id;
        bool operator==(const Assignment&) const = default;
    };
    struct Collection {
        QUuid id;
        bool operator==(const Collection&) const = default;
    };
    struct Folder {
        QUuid id;
        bool operator==(const Folder&) const = default;
    };
    struct Overview {
        bool operator==(const Overview&) const = default;
    };
    struct Sync {
        bool operator==(const Sync&) const = default;
    };
    struct Assignments {
        bool operator==(const Assignments&) const = default;
    };

    using Value = std::variant<Adventure, Stage, Assignment, Collection, Folder, Overview, Sync, Assignments>;
    Value value;

    bool operator==(const DeepLink&) const = default;

    /// Reads a route text; absent when it names no place.
    static std::optional<DeepLink> parse(const QString& text);
    /// The route text; UUIDs in uppercase with hyphens.
    QString rawValue() const;
};

size_t qHash(const DeepLink& link, size_t seed = 0) noexcept;

} // namespace kelvast
