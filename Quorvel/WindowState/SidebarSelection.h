#pragma once

// The one value that says which page the main window shows. A plain value:
// copied, compared, hashed and carried as item data of a sidebar row. A
// payload is only an identifier; whoever shows the page looks the record up
// each time. Nothing selected is an absent (optional) selection.

#include <QMetaType>
#include <QString>
#include <QUuid>

#include <cstddef>
#include <functional>

namespace quorvel {

struct SidebarSelection {
    /// In declaration order; the hash mixes in this position.
    enum class Case {
        today,
        trip,
        team,
        assignments,
        postPlan,
        assignment,
        collection,
        folder,
        prepared,
        organize,
        project
    };
    Case which = Case::today;
    /// The adventure's folder for `trip` and `prepared` (a library-relative path, compared exactly).
    QString folder;
    /// The record's identifier for `team`, `assignment`, `collection`, `folder` and `project`.
    QUuid id;

    static SidebarSelection today() { return {Case::today, {}, {}}; }
    static SidebarSelection assignments() { return {Case::assignments, {}, {}}; }
    static SidebarSelection postPlan() { return {Case::postPlan, {}, {}}; }
    static SidebarSelection organize() { return {Case::organize, {}, {}}; }
    static SidebarSelection trip(const QString& folder) { return {Case::trip, folder, {}}; }
    static SidebarSelection prepared(const QString& folder) { return {Case::prepared, folder, {}}; }
    static SidebarSelection team(const QUuid& id) { return {Case::team, {}, id}; }
    static SidebarSelection assignment(const QUuid& id) { return {Case::assignment, {}, id}; }
    static SidebarSelection collection(const QUuid& id) { return {Case::collection, {}, id}; }
    static SidebarSelection logicalFolder(const QUuid& id) { return {Case::folder, {}, id}; }
    static SidebarSelection project(const QUuid& id) { return {Case::project, {}, id}; }

    /// Whether the case carries the folder text (else a UUID, or nothing).
    static bool carriesFolder(Case which) { return which == Case::trip || which == Case::prepared; }
    static bool carriesID(Case which);

    /// Same case and, where the case carries one, the same payload.
    bool operator==(const SidebarSelection& other) const;
};

/// The case number, then the payload (the text, or the UUID's bytes).
size_t qHash(const SidebarSelection& selection, size_t seed = 0) noexcept;

} // namespace quorvel

template <> struct std::hash<quorvel::SidebarSelection> {
    size_t operator()(const quorvel::SidebarSelection& selection) const noexcept { return quorvel::qHash(selection); }
};

Q_DECLARE_METATYPE(quorvel::SidebarSelection)
