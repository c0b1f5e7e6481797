#pragma once

// The page of one rule-based collection: its name with up to four facts
// (photos, videos, how many are in assignments, the rules when the name
// does not say them), the notes on why the result may still be incomplete,
// and the recordings the rules match right now in a day-grouped grid,
// newest first. Without a match it says so and offers the rule sheet; the
// page bar holds "Regeln bearbeiten". Everything shown is derived anew from
// one `CollectionContext` whenever a fact it reads changes; the page keeps
// no state of its own beyond the grid, which is made anew only when the
// rules change.
//
// While the page is shown it starts the store's reading of pixel sizes or
// durations when its rules need them (the store reads once per library
// state and goes on after the page has gone).
//
// The GUI thread gathers the stores' facts and shows the name and the notes
// at once. Evaluating the rules is a pass over every recording: for a small
// library it runs in place, otherwise on a pool thread, and changes while a
// pass runs are gathered into one pass after it. Its figures and grid show
// when it is back, and a result for a library or rules that changed
// meanwhile is dropped. Until then the page keeps what it showed for the
// same rules, and shows no figure for other rules.

#include "Quorvel/LibraryStore/LibraryPagesModel.h"
#include "Quorvel/LibraryStore/MediaGridModel.h"
#include "Quorvel/LibraryStore/MediaItem.h"
#include "Quorvel/MediaGrid/MediaPageHeader.h"
#include "Quorvel/OrganizeStores/CollectionFactsModel.h"
#include "library/CollectionRule.h"
#include "library/SmartCollection.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace quorvel {

class EmptyState;
class MediaGrid;
class PageBarButton;
class SecondaryButton;

class CollectionPage : public QWidget {
    Q_OBJECT
public:
    /// The note lines, in the order they stand under the header.
    static inline const QString copiesNote =
        QStringLiteral("Wie oft jede Datei gesichert ist, weiß Quorvel erst nach dem nächsten Vergleich.");
    static inline const QString readingSizesNote =
        QStringLiteral("Lese Bildformate aus den Dateien, die Sammlung füllt sich gleich.");
    static inline const QString assignmentsNote = QStringLiteral("Aufträge zählen hier, sobald es welche gibt.");
    static inline const QString skippedNote =
        QStringLiteral("Eine Regel stammt aus einer neueren Fassung von Quorvel und wird übergangen.");
    static inline const QString emptyTitle = QStringLiteral("Noch passt keine Aufnahme.");
    static inline const QString changeRulesTitle = QStringLiteral("Regel ändern");
    static inline const QString removeTitle = QStringLiteral("Aus Sammlung entfernen");

    /// One grid item per hit, in hit order: id and rating key the path
    /// text, the file under the library folder, marked when the file has
    /// exactly one copy. None without a library folder.
    static QList<MediaItem> mediaItems(const QList<kelvast::CollectionHit>& hits,
                                       const std::optional<QString>& libraryFolder,
                                       const std::optional<QHash<kelvast::RelativePath, qint64>>& copies);
    /// The chips in their order: photos, videos, in assignments, rules.
    static QList<PageFact> facts(const kelvast::SmartCollection& collection, const QList<kelvast::CollectionHit>& hits,
                                 const kelvast::CollectionContext& context);
    /// The note lines for the fields the rules use.
    static QStringList notes(const kelvast::SmartCollection& collection, const kelvast::CollectionContext& context,
                             bool isReadingSizes);
    /// Whether the name says the rules already: equal to the summary
    /// ignoring case and accents.
    static bool isNamedAfterRules(const QString& name, const QString& summary);
    /// "<UPPER-UUID>-<hash of the rules>": the grid is made anew when it changes.
    static QString gridIdentity(const kelvast::SmartCollection& collection);
    /// "1 Foto", "<n> Fotos"; "1 Video", "<n> Videos".
    static QString photosHelp(qint64 count);
    static QString videosHelp(qint64 count);

    /// What one evaluation of the rules shows: the chips and the grid items.
    struct Evaluation {
        QList<PageFact> facts;
        QList<MediaItem> items;
        /// False while the rules are still being evaluated.
        bool evaluated = false;
    };
    /// The chips and items of the collection's hits in a completed context
    /// (any thread).
    static Evaluation evaluate(const kelvast::SmartCollection& collection, const kelvast::CollectionContext& context,
                               const std::optional<QString>& libraryFolder);

    /// Without either surface the page shows the collection as without a
    /// model; its grid takes `grid`.
    CollectionPage(const LibraryPagesFaces& model, const MediaGridFaces& grid, CollectionFactsModel* collections,
                   kelvast::SmartCollection collection, QWidget* parent = nullptr);
    ~CollectionPage() override;

    const kelvast::SmartCollection& collection() const { return m_collection; }
    MediaPageHeader* header() const { return m_header; }
    /// The note lines shown now, in order.
    QStringList noteTexts() const;
    /// The grid while there are items; none otherwise.
    MediaGrid* grid() const { return m_grid; }
    const QString& shownGridIdentity() const { return m_gridIdentity; }
    /// Shown while there is no item.
    EmptyState* emptyState() const { return m_empty; }
    SecondaryButton* changeRulesButton() const { return m_changeRules; }
    /// The page-bar item "regeln".
    PageBarButton* editRulesButton() const { return m_editRules; }

    /// Opens the rule sheet of the collection.
    void editRules();
    /// The rules are being evaluated on a pool thread.
    bool isEvaluating() const { return m_isEvaluating; }

signals:
    /// An evaluation from the pool is shown.
    void evaluated();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void showNotes(const QStringList& notes);
    void present(const Evaluation& evaluation, const QString& identity, const std::optional<QString>& libraryFolder);
    void readFacts(bool sizes, bool durations);

    LibraryFacesPointer m_model;
    MediaGridFacesPointer m_gridModel;
    CollectionFactsPointer m_collections;
    kelvast::SmartCollection m_collection;
    QVBoxLayout* m_column = nullptr;
    QVBoxLayout* m_notes = nullptr;
    QList<QLabel*> m_noteLabels;
    MediaPageHeader* m_header = nullptr;
    MediaGrid* m_grid = nullptr;
    QString m_gridIdentity;
    EmptyState* m_empty = nullptr;
    SecondaryButton* m_changeRules = nullptr;
    PageBarButton* m_editRules = nullptr;
    QList<MediaItem> m_items;
    /// The rules and library folder of what the chips and grid show.
    QString m_shownIdentity;
    std::optional<QString> m_shownFolder;
    int m_request = 0;
    bool m_isEvaluating = false;
    /// The facts changed while a pass ran: another follows it.
    bool m_again = false;
    QFuture<void> m_working;
    /// What the rules needed at the last evaluation; absent before the page shows.
    std::optional<bool> m_neededDimensions;
    std::optional<bool> m_neededDurations;
};

} // namespace quorvel
