#pragma once

// The smart collections as the collection pages and sheets see them, and
// the facts their rules are evaluated against, gathered from the stores
// that own each fact: the library's adventures, the composed ratings, the
// pixel sizes and durations, the assignments' use and posts, the backup's
// copies and the OneDrive contents, the edited versions. Built by the
// central model over its stores, which outlive it; bound to the GUI thread.

#include "Quorvel/OrganizeStores/CollectionFactsModel.h"

#include "core/RelativePath.h"

#include <QObject>
#include <QSet>

#include <optional>

namespace quorvel {

class AssignmentService;
class CollectionStore;
class EditedStore;
class LibraryStore;
class Protection;
class Ratings;

class CollectionFacts : public QObject, public CollectionFactsModel {
    Q_OBJECT
public:
    /// The stores the facts come from.
    struct Sources {
        LibraryStore& library;
        Ratings& ratings;
        CollectionStore& collections;
        AssignmentService& assignments;
        Protection& protection;
        EditedStore& edited;
    };

    explicit CollectionFacts(Sources sources);

    QObject* collectionFactsObject() override { return this; }

    const kelvast::SmartCollectionList& collectionList() const override;
    void upsertCollection(const kelvast::SmartCollection& collection) override;
    void removeCollection(const QUuid& id) override;
    void connectCollectionChanges(QObject* context, Change which, std::function<void()> changed) override;

    bool isReadingSizes() const override;
    bool isReadingDurations() const override;
    void readPixelSizes() override;
    void readDurations() override;

    /// The facts, gathered anew on every call. With `deferred` the pass over
    /// every recording (the candidates, the composed ratings) is left to
    /// `complete()`, which work on a pool thread does.
    kelvast::CollectionContext collectionContext(kelvast::CollectionContext::Making making) const override;
    /// Whether a page may complete and evaluate `context` on the GUI thread:
    /// its recordings are few enough for the pass to fit well within a frame
    /// (at most `inlineRecordings()`). Otherwise the page hands the deferred
    /// context to a pool thread and shows the result when it is back.
    bool fitsAFrame(const kelvast::CollectionContext& context) const override;
    qsizetype inlineRecordings() const { return m_inlineRecordings; }
    void setInlineRecordings(qsizetype recordings) { m_inlineRecordings = recordings; }
    /// Whether the library's adventures are still `gathered`, a shared copy
    /// of them taken with a context's facts: a result worked out on the pool
    /// is shown only then.
    bool isCurrentLibrary(const QList<kelvast::Trip>& gathered) const override;
    void followCollectionFacts(QObject* receiver, const std::function<void()>& changed) override;

    /// The material of the posted assignments.
    QSet<kelvast::RelativePath> postedPaths() const;
    /// The library paths whose content lies in OneDrive; none while the
    /// OneDrive contents or the library's inventory are not known.
    std::optional<QSet<kelvast::RelativePath>> oneDrivePaths() const;

private:
    Sources m_sources;
    qsizetype m_inlineRecordings = 2000;
};

} // namespace quorvel
