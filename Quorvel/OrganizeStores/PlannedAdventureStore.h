#pragma once

// The adventures the user planned before any recording exists: planning
// makes the adventure's folders in the library at once and keeps a record
// in "abenteuer-leer.json" of the support folder, so the still empty
// adventure can be offered as a destination. The earlier "abenteuer.json"
// is taken over (in memory) while the newer file does not exist; it is only
// read. One instance, made by the central model, bound to the GUI thread.

#include "library/AdventurePlanner.h"
#include "library/OrganizeRelocation.h"

#include <QDateTime>
#include <QObject>
#include <QString>

namespace quorvel {

class PlannedAdventureStore : public QObject {
    Q_OBJECT
public:
    /// Loads the list; writes nothing.
    PlannedAdventureStore();

    const kelvast::PlannedAdventureList& list() const { return m_list; }

    /// "abenteuer-leer.json" and "abenteuer.json" in the support folder.
    static QString file();
    static QString legacyFile();

    /// Makes the plan's missing folders in the library and records the
    /// adventure (replacing one with the same folder in place), created
    /// `now`. Throws AdventurePlannerError (libraryMissing) when the library
    /// folder is not there (not on its recorded volume): nothing is made
    /// or recorded then. Folders that could not be made are in `skipped`.
    kelvast::AdventurePlanner::Result plan(const kelvast::AdventurePlan& plan, const kelvast::NewAdventure& adventure,
                                           const QString& library,
                                           const QDateTime& now = QDateTime::currentDateTimeUtc());
    /// Both save every time, also when nothing changed.
    void remove(const QString& folder);
    void relocate(const kelvast::OrganizeRelocation& relocation);

signals:
    /// Follows every call of `plan`, `remove` and `relocate`.
    void listChanged();

private:
    void edited();

    kelvast::PlannedAdventureList m_list;
};

} // namespace quorvel
