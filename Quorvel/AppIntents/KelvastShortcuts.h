#pragma once

// The shortcuts of the nine intents, as data: for each its command name,
// title, short title, symbol and the phrases a user may say or type, read
// from the resource "shortcuts.json". In a phrase "${applicationName}"
// stands for the application's name and "${target}" for a target's title.
// Also the texts of the new-assignment intent's parameters.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel {

struct AppShortcut {
    /// The command name ("card-free").
    QString intent;
    QString title;
    QString shortTitle;
    QString systemImage;
    /// What a target is called ("Abenteuer"); empty without a target.
    QString targetTitle;
    QStringList phrases;

    bool operator==(const AppShortcut&) const = default;
};

/// The texts of the new-assignment intent.
struct NewAssignmentTexts {
    QString nameTitle;
    QString formatTitle;
    QString dueTitle;
    /// Asked when the title is missing.
    QString question;
    /// "Neuer Auftrag ${name} als ${format} bis ${due}".
    QString summary;
};

class KelvastShortcuts {
public:
    static inline const QString applicationNameMark = QStringLiteral("${applicationName}");
    static inline const QString targetMark = QStringLiteral("${target}");

    /// The nine shortcuts in their order; read once.
    static const QList<AppShortcut>& appShortcuts();
    static std::optional<AppShortcut> shortcut(const QString& intent);
    static const NewAssignmentTexts& newAssignment();
    /// The phrase with the application's name in place of its mark.
    static QString withApplicationName(const QString& phrase);

    /// Called once per launch. Phrases that name a target look the targets
    /// up when they are said, so there is nothing to bring up to date; the
    /// call is only counted.
    static void updateAppShortcutParameters() { ++counter(); }
    /// How often the launch call was made in this process.
    static int parameterUpdates() { return counter(); }

private:
    static int& counter()
    {
        static int updates = 0;
        return updates;
    }
};

} // namespace quorvel
