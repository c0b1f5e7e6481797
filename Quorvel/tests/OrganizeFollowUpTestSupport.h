/*
 * Keeps one shared list, `calls`, to which relocations, scope and routing changes, record updates
 * and the library refresh add a line, so one comparison checks the order across stores. Reads
 * leave no line. A setter puts its value where the matching getter finds it, so the follow-up
 * reads back what it wrote. Updates of assignments and shots change a copy and collect it apart
 * from the entries the test supplied. The timer double keeps the delayed callback until the test
 * runs it.
 */
#pragma once

// Stores for the organize follow-up that record what they are asked, in
// order, and hold plain values the test sets.

#include "Quorvel/Assignments/AssignmentWaits.h"
#include "Quorvel/OrganizeStores/OrganizeFollowUp.h"
#include "library/OrganizeCleanupExecution.h"

#include <QHash>
#include <QStringList>

#include <functional>
#include <optional>

namespace quorvel::testing {

class FollowUpRecorder : public OrganizeFollowUp::Stores {
public:
    // A line is a bare name, or a name, a space and a detail, so the wording is part of what a
    // test compares.
    QStringList calls;

    QHash<QString, qint64> ratings;
    kelvast::SyncScope backup;
    kelvast::SyncScope cloud;
    kelvast::CloudRouting cloudRouting;
    QString support;
    std::optional<QString> library;
    std::optional<QString> backupFolderPath;
    QList<AssignmentEntry> entries;
    QList<ShotEntry> shotEntries;
    std::optional<QString> message;
    // Counted apart from `calls`, so setting the same text twice still shows, while the order in
    // `calls` stays free of messages.
    int messageSets = 0;
    /// The sentence an assignment update fails with; none: it succeeds.
    std::function<std::optional<QString>(const kelvast::tasks::Assignment&)> failure;
    /// The records as the updates left them.
    QList<kelvast::tasks::Assignment> updated;
    QList<kelvast::tasks::ShotRequest> updatedShots;
    // Shared by all the relocate methods: it holds the latest one only, and is empty until the
    // first.
    std::optional<kelvast::OrganizeRelocation> lastRelocation;

    void relocateArrangement(const kelvast::OrganizeRelocation& relocation) override
    {
        note(QStringLiteral("arrangement"), relocation);
    }
    void relocateCollections(const kelvast::OrganizeRelocation& relocation) override
    {
        note(QStringLiteral("collections"), relocation);
    }
    void relocateFolders(const kelvast::OrganizeRelocation& relocation) override
    {
        note(QStringLiteral("folders"), relocation);
    }
    void relocatePlannedAdventures(const kelvast::OrganizeRelocation& relocation) override
    {
        note(QStringLiteral("plannedAdventures"), relocation);
    }
    void relocateProjects(const kelvast::OrganizeRelocation& relocation) override
    {
        note(QStringLiteral("projects"), relocation);
    }
    void relocateAdventureNotes(const kelvast::OrganizeRelocation& relocation) override
    {
        note(QStringLiteral("adventureNotes"), relocation);
    }
    void relocateRejects(const kelvast::OrganizeRelocation& relocation) override
    {
        note(QStringLiteral("rejects"), relocation);
    }
    QHash<QString, qint64> ownRatings() const override { return ratings; }
    // Replaces the whole map; ratings missing from `value` are gone afterwards.
    void setOwnRatings(const QHash<QString, qint64>& value) override
    {
        calls << QStringLiteral("setOwnRatings");
        ratings = value;
    }
    kelvast::SyncScope backupScope() const override { return backup; }
    void setBackupScope(const kelvast::SyncScope& scope) override
    {
        calls << QStringLiteral("setBackupScope");
        backup = scope;
    }
    kelvast::SyncScope cloudScope() const override { return cloud; }
    void setCloudScope(const kelvast::SyncScope& scope) override
    {
        calls << QStringLiteral("setCloudScope");
        cloud = scope;
    }
    kelvast::CloudRouting routing() const override { return cloudRouting; }
    void setRouting(const kelvast::CloudRouting& value) override
    {
        calls << QStringLiteral("setRouting");
        cloudRouting = value;
    }
    QString supportFolder() const override { return support; }
    std::optional<QString> libraryFolder() const override { return library; }
    std::optional<QString> backupFolder() const override { return backupFolderPath; }
    QList<AssignmentEntry> assignments() const override { return entries; }
    QList<ShotEntry> shots() const override { return shotEntries; }
    // Takes the first entry with this id. `failure` is asked after the call is noted but before
    // `change` runs, so a failed update stands in `calls` and not in `updated`. An unknown id
    // finishes normally and leaves no line.
    QFuture<void> updateAssignment(QUuid id, std::function<void(kelvast::tasks::Assignment&)> change) override
    {
        for (const AssignmentEntry& entry : entries)
            if (entry.assignment.id == id) {
                calls << QStringLiteral("updateAssignment ") + entry.assignment.title;
                if (failure)
                    if (const std::optional<QString> sentence = failure(entry.assignment))
                        return assignment_waits::failed(kelvast::OrganizeCleanup::OperationError(*sentence));
                // The change goes to a copy: `entries` keeps the old record, so a second update of
                // the same id starts from the original again and appends a second result.
                kelvast::tasks::Assignment record = entry.assignment;
                change(record);
                updated.append(record);
                return assignment_waits::finished();
            }
        return assignment_waits::finished();
    }
    // Works like the assignment update but cannot be made to fail, and it goes on after a match,
    // so entries sharing an id are all changed.
    QFuture<void> updateShot(QUuid id, std::function<void(kelvast::tasks::ShotRequest&)> change) override
    {
        for (const ShotEntry& entry : shotEntries)
            if (entry.request.id == id) {
                calls << QStringLiteral("updateShot ") + entry.request.text;
                kelvast::tasks::ShotRequest record = entry.request;
                change(record);
                updatedShots.append(record);
            }
        return assignment_waits::finished();
    }
    std::optional<QString> assignmentMessage() const override { return message; }
    void setAssignmentMessage(const QString& value) override
    {
        ++messageSets;
        message = value;
    }
    // One line for the whole batch: moves a to b and c to d give "oneDrive a > b, c > d". An empty
    // list still leaves "oneDrive " with its trailing space.
    void queueOneDriveRelocation(const QList<kelvast::CloudRelocation::Move>& moves) override
    {
        QStringList pairs;
        for (const kelvast::CloudRelocation::Move& move : moves)
            pairs << move.from + QStringLiteral(" > ") + move.to;
        calls << QStringLiteral("oneDrive ") + pairs.join(QStringLiteral(", "));
    }
    void refreshLibrary() override { calls << QStringLiteral("refresh"); }

private:
    void note(const QString& what, const kelvast::OrganizeRelocation& relocation)
    {
        calls << what;
        lastRelocation = relocation;
    }
};

/// The follow-up's second refresh on a timer the test fires.
struct ManualLater {
    std::chrono::milliseconds delay{0};
    std::function<void()> run;

    // The returned function holds `this`, so this object must stay in place as long as it may be
    // called. A second request overwrites the first delay and callback. The QObject is ignored and
    // `run` stays empty until something is scheduled.
    OrganizeFollowUp::Later later()
    {
        return [this](std::chrono::milliseconds wanted, QObject*, std::function<void()> pending) {
            delay = wanted;
            run = std::move(pending);
        };
    }
};

} // namespace quorvel::testing
