#pragma once

// The content of a team invitation link: the project folder in the shared
// drive and the project's name, as a member sends them to the person they
// invite. «brevlin://team/beitreten?drive=…&root=…&name=…». Reading a link
// never throws and never acts: it gives an invitation or nothing.

#include <QString>
#include <QUrl>

#include <optional>

namespace kelvast {

struct TeamInvitation {
    /// The shared drive that holds the project folder; absent when the link carries none.
    std::optional<QString> driveID;
    /// The project folder relative to the drive root (never empty).
    QString root;
    /// The project's name as the invitee sees it.
    QString name;

    bool operator==(const TeamInvitation&) const = default;

    static inline const QString scheme = QStringLiteral("brevlin");
    static inline const QString host = QStringLiteral("team");
    static inline const QString path = QStringLiteral("/beitreten");
    static constexpr qsizetype nameLimit = 120;

    /// The invitation of a link given as text. Scheme, host and path must be
    /// exactly "brevlin", "team" and "/beitreten" (letter case counts, the
    /// path as written); root must be a normalised relative path, the name
    /// (spaces and tabs trimmed) 1 to 120 characters on one line. Absent for
    /// anything else.
    /// (Text, not QUrl: a QUrl lower-cases scheme and host.)
    static std::optional<TeamInvitation> parse(const QString& url);

    /// The link: drive (only when present), root and name as query items,
    /// values percent-encoded as UTF-8 with "/" kept.
    QUrl url() const;

    /// The text a member sends: "Kai lädt dich ins Team-Projekt „Alpen“ ein.
    /// Öffne den Link am Mac mit Quorvel: brevlin://team/beitreten?…".
    QString message(const QString& sender) const;

    /// Whether a text may stand as a project name in a link: not empty, at
    /// most 120 characters, no control, line or paragraph separator. No trimming.
    static bool isDisplayName(const QString& text);
};

} // namespace kelvast
