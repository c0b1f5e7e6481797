#pragma once

// Adventures created before any recording exists: the planner turns a title
// and a year into the folders of the new adventure, compared with what the
// disk holds, creates the missing folders without ever touching what exists,
// and the list remembers the adventure ("abenteuer-leer.json") while its
// folders are still empty.

#include "core/Calendar.h"
#include "core/Json.h"
#include "core/KelvastError.h"
#include "library/OrganizeRelocation.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kelvast {

struct NewAdventure {
    QString title;
    std::optional<QDateTime> start;
    std::optional<QDateTime> end;
    bool team = false;

    bool operator==(const NewAdventure&) const = default;

    /// The calendar year of `start`, or of `now` without a start.
    int year(const QDateTime& now, const Calendar& calendar) const;
};

enum class ExistingPath { directory, file };

struct PlannedDirectory {
    enum class State { create, exists, blocked };
    QString path;
    State state = State::create;
    bool operator==(const PlannedDirectory&) const = default;
};

struct AdventurePlan {
    QString title;
    int year = 0;
    QString folder;
    QList<PlannedDirectory> directories;

    bool operator==(const AdventurePlan&) const = default;
    QStringList blocked() const;
};

class AdventurePlannerError : public ErrorBase<AdventurePlannerError> {
public:
    enum class Case { libraryMissing };
    explicit AdventurePlannerError(Case c = Case::libraryMissing) : m_case(c) {}
    Case errorCase() const { return m_case; }
    QString message() const override;

private:
    Case m_case;
};

namespace AdventurePlanner {

struct Result {
    QStringList created;
    QStringList skipped;
    bool operator==(const Result&) const = default;
};

/// "fotos", "videos": the folders every new adventure folder receives.
const QStringList& subfolders();

/// The title cleaned for a folder name ("/", ":" and "\" become "-"; white
/// space, line breaks and dots trimmed at both ends). May be empty.
QString folderName(const QString& title);

/// The plan against what is known to exist; absent for an unusable title.
std::optional<AdventurePlan> plan(const QString& title, int year, const QHash<QString, ExistingPath>& existing);
/// What exists at the given library-relative paths below `root`.
QHash<QString, ExistingPath> inspect(const QStringList& paths, const QString& root);
/// The plan against the disk.
std::optional<AdventurePlan> plan(const QString& title, int year, const QString& root);
/// Creates the plan's missing folders one by one, never replacing anything;
/// throws AdventurePlannerError when the library root is missing.
Result execute(const AdventurePlan& plan, const QString& root);

} // namespace AdventurePlanner

struct PlannedAdventure {
    QString folder;
    QString title;
    QDateTime created;
    std::optional<QDateTime> start;
    std::optional<QDateTime> end;
    bool team = false;

    bool operator==(const PlannedAdventure&) const = default;
    const QString& id() const { return folder; }

    Json toJson() const;
    /// Throws DecodingError without "folder" or "title".
    static PlannedAdventure fromJson(const Json& value);
};

struct PlannedAdventureList {
    static QString fileName() { return QStringLiteral("abenteuer-leer.json"); }
    static QString legacyFileName() { return QStringLiteral("abenteuer.json"); }

    qint64 schemaVersion = 1;
    QList<PlannedAdventure> adventures;

    PlannedAdventureList() = default;
    explicit PlannedAdventureList(QList<PlannedAdventure> list) : adventures(std::move(list)) {}
    bool operator==(const PlannedAdventureList&) const = default;

    const PlannedAdventure* adventure(const QString& folder) const;
    void upsert(const PlannedAdventure& adventure);
    void remove(const QString& folder);
    PlannedAdventureList merged(const PlannedAdventureList& other) const;
    /// Re-creates a planned adventure whose folder moved under its new trip
    /// folder, at the end, unless that trip is planned already.
    void relocate(const OrganizeRelocation& relocation);

    Json toJson() const;
    static PlannedAdventureList fromJson(const Json& value);
    /// Reads "abenteuer-leer.json"; while that file does not exist, the older
    /// "abenteuer.json" is merged in (the newer list wins). Damaged files
    /// are set aside first.
    static PlannedAdventureList load(const QString& supportFolder, const QDateTime& now);
    void save(const QString& supportFolder) const;
};

} // namespace kelvast
