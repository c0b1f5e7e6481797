#pragma once

// The collections in the sidebar: under the header "Sammlungen" first the
// manual collections (their rows are `ManualCollectionRows`'), then one row
// per rule-based collection in the store's order, each with the number of
// recordings its rules match right now and its rules as help text. Without
// any collection of either kind the block holds only "Sammlung anlegen …".
// Whether the block is open is kept in the user default
// "sidebarCollectionsOpen" (closed on a fresh installation).
//
// The section object, made by the sidebar's row model, owns what the rows
// need beyond the store's list: the counts, the removal waiting for its
// confirmation, and the start of the background reading of pixel sizes and
// durations after every library refresh.
//
// The counts come from one `CollectionContext` per evaluation, made on the
// store change signals (never while painting): the GUI thread gathers the
// stores' facts, and the pass makes the candidates from them before it
// counts. A pass that would take longer than a frame runs on a thread of its
// own over a copy of those facts; a newer request stops an older pass, and
// the rows keep the last counts until the newest pass is done.

#include "Quorvel/Sidebar/SidebarModel.h"
#include "Quorvel/WindowState/ViewChoices.h"
#include "library/SmartCollection.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>
#include <QUuid>

#include <atomic>
#include <memory>
#include <optional>

namespace quorvel {

class CollectionsSidebarSection : public QObject {
    Q_OBJECT
public:
    /// The user-defaults key of the block's expansion (default false).
    static inline const QString openKey = ViewChoices::key(ViewChoices::Choice::collectionsOpen);
    /// The group of the block's header row (tells it from other blocks).
    static inline const QString blockID = QStringLiteral("collections");
    static inline const QString title = QStringLiteral("Sammlungen");
    /// The symbol of a rule-based collection's row.
    static inline const QString symbol = QStringLiteral("sparkles.rectangle.stack");
    /// The one button of a block without any collection.
    static inline const QString createTitle = QStringLiteral("Sammlung anlegen …");
    static inline const QString editTitle = QStringLiteral("Regeln bearbeiten …");
    static inline const QString removeTitle = QStringLiteral("Sammlung entfernen …");
    /// The removal confirmation's message and its one action.
    static inline const QString removalMessage =
        QStringLiteral("Nur die Regel verschwindet. Keine Aufnahme wird angefasst.");
    static inline const QString removalAction = QStringLiteral("Sammlung entfernen");
    /// Work (candidates × collections) a first pass does on the GUI thread;
    /// later passes decide by the time the last one took per check.
    static constexpr qint64 inlineWork = 200'000;
    /// One frame at 60 Hz, in nanoseconds.
    static constexpr qint64 frameNanoseconds = 16'700'000;

    /// Whether the block is open ("sidebarCollectionsOpen", default false).
    static bool isOpen();
    static void setOpen(bool open);

    /// The collections block: the header, the manual rows, the rule-based
    /// rows, or only the create button when neither kind exists.
    static QList<SidebarRow> rows(const SidebarPointer& model);
    /// The rule-based collection a row stands for.
    static std::optional<QUuid> collectionOf(const SidebarRow& row);
    static bool isHeader(const SidebarRow& row);
    static bool isCreateButton(const SidebarRow& row);
    /// "„<name>“ entfernen?".
    static QString removalTitle(const QString& name);

    /// Starts the reading of pixel sizes, then of durations, for the
    /// library's folder, files and generation, without force: the store
    /// reads only what a stored collection needs, once per library state.
    static void readLibraryFacts(const SidebarPointer& model);

    /// Starts the facts reading and the first count.
    explicit CollectionsSidebarSection(const SidebarFaces& model, QObject* parent = nullptr);
    /// Stops a running pass and waits for it.
    ~CollectionsSidebarSection() override;

    /// The last count of the collection; 0 before its first.
    int count(const QUuid& collection) const { return m_counts.value(collection, 0); }
    const QHash<QUuid, int>& counts() const { return m_counts; }

    // The actions of the rows, all on the GUI thread.
    /// Opens the sheet for a new collection.
    void createCollection();
    /// Opens the rule sheet of the collection.
    void editRules(const QUuid& collection);
    /// Holds the collection for the confirmation, which opens.
    void askToRemove(const kelvast::SmartCollection& collection);
    /// Removes the held collection from the store (which writes
    /// "sammlungen.json"), then lets it go; only lets go without one.
    void remove();
    const std::optional<kelvast::SmartCollection>& deleting() const { return m_deleting; }
    bool isConfirmingRemoval() const { return m_deleting.has_value(); }
    /// False lets the held collection go; true changes nothing.
    void setConfirmingRemoval(bool confirming);

    /// Asks for new counts once the current turn of the event loop is done.
    void scheduleCounts();
    /// Asks for new counts now: inline when the pass fits into a frame,
    /// else on the section's thread (a running older pass is stopped).
    void requestCounts();
    /// The time a pass may take on the GUI thread, in nanoseconds (half a
    /// frame unless set); 0 sends every pass to the section's thread.
    void setInlineBudget(qint64 nanoseconds) { m_inlineBudget = nanoseconds; }
    /// Whether a pass runs on the section's thread.
    bool isCounting() const { return m_running; }
    /// Passes done (inline or on the thread) and applied.
    int passes() const { return m_passes; }
    /// How long the last applied pass took on its thread, and the longest
    /// time one request or one result kept the GUI thread, in milliseconds.
    double lastPassMilliseconds() const { return m_lastPassNanoseconds / 1e6; }
    double longestStallMilliseconds() const { return m_longestStallNanoseconds / 1e6; }

    /// The counts of every collection over one context.
    static QHash<QUuid, int> evaluate(const QList<kelvast::SmartCollection>& collections,
                                      const kelvast::CollectionContext& context,
                                      const std::atomic_bool* stop = nullptr);

signals:
    /// The counts of these collections changed.
    void countsChanged(const QList<QUuid>& collections);
    void deletingChanged();

private:
    void apply(const QHash<QUuid, int>& counts, qint64 nanoseconds, qint64 work);
    void noteStall(const QElapsedTimer& timer);

    SidebarPointer m_model;
    std::optional<kelvast::SmartCollection> m_deleting;
    QHash<QUuid, int> m_counts;
    QThreadPool m_pool;
    std::shared_ptr<std::atomic_bool> m_stop;
    bool m_running = false;
    bool m_pending = false;
    bool m_scheduled = false;
    int m_passes = 0;
    qint64 m_lastPassNanoseconds = 0;
    qint64 m_longestStallNanoseconds = 0;
    qint64 m_inlineBudget = frameNanoseconds / 2;
    /// Nanoseconds per candidate and collection of the last pass; 0 before one.
    double m_nanosecondsPerCheck = 0;
};

} // namespace quorvel
