#pragma once

// Makes the user's adventures, assignments, smart collections and folders
// findable in the in-app search: after changes it rebuilds the four domains
// of the search index ("abenteuer", "auftraege", "sammlungen", "ordner"),
// but only when the identifiers, titles or descriptions changed. Each item's
// identifier is the route text of its page.
//
// A pass copies the model's lists on the GUI thread (shared copies, no
// work per file), builds the items and their signature on its own pool
// thread and writes the index there; the newest request wins.

#include "Quorvel/Assignments/AssignmentEntry.h"
#include "core/LibraryFile.h"
#include "library/LogicalFolder.h"
#include "library/SmartCollection.h"
#include "library/TripArrangement.h"
#include "library/TripCatalog.h"
#include "platform/SearchIndex.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <QTimeZone>
#include <QTimer>

#include <functional>
#include <optional>

namespace quorvel {

/// What one pass reads of the model, copied on the GUI thread.
struct SpotlightContext {
    QList<kelvast::Trip> trips;
    kelvast::TripArrangement arrangement;
    std::optional<QString> libraryFolder;
    QList<AssignmentEntry> entries;
    QList<kelvast::SmartCollection> collections;
    QList<kelvast::LogicalFolder> folders;
    /// For the due dates.
    QTimeZone timeZone = QTimeZone::systemTimeZone();
};

class SpotlightIndexer : public QObject {
    Q_OBJECT
public:
    static constexpr int quietMilliseconds = 3000;
    /// The four domains, in item order.
    static const QStringList& domains();
    /// Appended to every item's keywords.
    static const QStringList& fixedKeywords();

    /// Over `index` (the application's index when null).
    explicit SpotlightIndexer(kelvast::platform::SearchIndex* index = nullptr, QObject* parent = nullptr);
    ~SpotlightIndexer() override;

    /// Stores the model weakly with the reading of its lists, then schedules
    /// the first pass.
    void attach(QObject* model, std::function<SpotlightContext()> context);
    /// When indexing is available: a pass after 3 s of quiet; every schedule
    /// cancels the waiting one. Nothing otherwise.
    void schedule();
    /// One pass now.
    void reindex();
    /// The items for the current model (empty without one).
    QList<kelvast::platform::SearchItem> items() const;
    /// The items for `context`, in domain order. Pure; any thread.
    static QList<kelvast::platform::SearchItem> items(const SpotlightContext& context);
    /// The library folder's path with the file's relative path appended;
    /// none without a library folder.
    static std::optional<QString> thumbnailURL(const std::optional<QString>& libraryFolder,
                                               const kelvast::LibraryFile& file);
    /// The hash over each item's identifier, title and description, in order.
    static quint64 signature(const QList<kelvast::platform::SearchItem>& items);

    /// Whether this process may write the index (it holds the instance lock).
    std::function<bool()> mayWrite;

    /// Tests: the quiet time, whether a pass waits, and running it at once.
    void setQuietTime(int milliseconds) { m_timer.setInterval(milliseconds); }
    bool isWaiting() const { return m_timer.isActive(); }
    void fireWaitingForTesting();
    /// Passes that ran (built their items), and index writes they made.
    int passes() const { return m_passes; }
    int writes() const { return m_writes; }
    /// No pass is being built or written.
    bool isIdle() const { return m_running == 0; }
    std::optional<quint64> lastSignature() const { return m_lastSignature; }

signals:
    /// A pass ended (written or skipped).
    void passFinished();

private:
    struct Built {
        QList<kelvast::platform::SearchItem> items;
        quint64 signature = 0;
    };
    void apply(quint64 request, Built built);

    kelvast::platform::SearchIndex* m_index = nullptr;
    QPointer<QObject> m_model;
    std::function<SpotlightContext()> m_context;
    QTimer m_timer;
    QThreadPool m_pool;
    std::optional<quint64> m_lastSignature;
    quint64 m_requests = 0;
    int m_running = 0;
    int m_passes = 0;
    int m_writes = 0;
};

} // namespace quorvel
