/*
 * Shows one rule-based collection: a header with counts, note lines on facts still unsettled, and
 * either a grid of the matching recordings or an empty state with a button to the rule editor.
 * Model changes lead to refresh(), which rereads the collection, updates title and notes, and
 * evaluates the rules at once or on the pool. Both ways end in present(), the one place that
 * builds, updates or drops the grid. An evaluation takes copies of its inputs, and a request
 * number together with the rules' identity, folder and trips decides whether a late result may
 * still be shown. The context must be completed before evaluate() reads it.
 */
#include "Quorvel/CollectionViews/CollectionPage.h"

#include "Quorvel/Components/Headers.h"
#include "Quorvel/Components/PageBar.h"
#include "Quorvel/Components/PageBarEnvironment.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/LibraryStore/LibraryPagesModel.h"
#include "Quorvel/MediaGrid/MediaGrid.h"
#include "Quorvel/MediaGrid/MediaGridActions.h"
#include "Quorvel/WindowState/LibraryWindowModel.h"
#include "core/GermanFormat.h"
#include "core/Json.h"
#include "core/RunDetached.h"
#include "core/Unicode.h"

#include <QLabel>
#include <QSet>
#include <QShowEvent>
#include <QVBoxLayout>

#include <utility>

namespace quorvel {

namespace detail_collectionpage {

/// FNV-1a over the bytes: the same rules give the same number in every run.
quint64 stableHash(const QByteArray& bytes)
{
    // The arithmetic is unsigned, so the product wraps modulo 2^64 by definition. The cast to
    // quint8 matters where char is signed: a byte such as 0xC3 would otherwise be sign-extended
    // and flip the upper bits too, giving another number on another platform.
    quint64 hash = 14695981039346656037ULL;
    for (const char byte : bytes) {
        hash ^= quint8(byte);
        hash *= 1099511628211ULL;
    }
    return hash;
}

} // namespace detail_collectionpage

using kelvast::CollectionRule;

// Keeps the order of the hits. Without a library folder there is no absolute path to build, so the
// result is empty even when there are hits.
QList<MediaItem> CollectionPage::mediaItems(const QList<kelvast::CollectionHit>& hits,
                                            const std::optional<QString>& libraryFolder,
                                            const std::optional<QHash<kelvast::RelativePath, qint64>>& copies)
{
    QList<MediaItem> items;
    if (!libraryFolder)
        return items;
    QString root = *libraryFolder;
    // Trailing slashes go because one is added below: "/media/" and "a/b.jpg" give
    // "/media/a/b.jpg". The size check keeps a root of "/" from becoming empty.
    while (root.size() > 1 && root.endsWith(QLatin1Char('/')))
        root.chop(1);
    items.reserve(hits.size());
    for (const kelvast::CollectionHit& hit : hits) {
        const QString& path = hit.file.path.string();
        // Marks a file known to exist exactly once. While the copies are unknown, or when the file
        // is absent from the map (count 0), nothing is marked.
        const bool alert = copies && copies->value(hit.file.path, 0) == 1;
        items.append(MediaItem(path, root + QLatin1Char('/') + path, hit.file.path.name(),
                               hit.facts.kind == kelvast::MediaKind::video, hit.facts.captured, alert, path));
    }
    return items;
}

QString CollectionPage::photosHelp(qint64 count)
{
    return count == 1 ? QStringLiteral("1 Foto") : kelvast::GermanFormat::number(count) + QStringLiteral(" Fotos");
}

QString CollectionPage::videosHelp(qint64 count)
{
    return count == 1 ? QStringLiteral("1 Video") : kelvast::GermanFormat::number(count) + QStringLiteral(" Videos");
}

// Both sides are folded, so a name that differs from the summary in case or marks alone still
// counts as the same and the header doesn't say it twice.
bool CollectionPage::isNamedAfterRules(const QString& name, const QString& summary)
{
    return kelvast::unicode::foldCaseAndMarks(name) == kelvast::unicode::foldCaseAndMarks(summary);
}

// A count of zero gets no entry, so an empty list of hits yields at most the rule summary;
// refresh() relies on this while a pass is under way.
QList<PageFact> CollectionPage::facts(const kelvast::SmartCollection& collection,
                                      const QList<kelvast::CollectionHit>& hits,
                                      const kelvast::CollectionContext& context)
{
    qint64 videos = 0;
    qint64 inUse = 0;
    for (const kelvast::CollectionHit& hit : hits) {
        if (hit.facts.kind == kelvast::MediaKind::video)
            ++videos;
        if (context.usage.value(hit.file.path, 0) > 0)
            ++inUse;
    }
    // Whatever isn't a video counts as a photo: 10 hits with 3 videos give 7 photos. The count in
    // tasks overlaps both and isn't subtracted.
    const qint64 photos = hits.size() - videos;
    const QColor& tint = Palette::inkMuted();
    QList<PageFact> shown;
    if (photos >= 1)
        shown.append(
            {QStringLiteral("photo"), kelvast::GermanFormat::number(photos), photos, tint, photosHelp(photos)});
    if (videos >= 1)
        shown.append(
            {QStringLiteral("video"), kelvast::GermanFormat::number(videos), videos, tint, videosHelp(videos)});
    if (inUse >= 1)
        shown.append({QStringLiteral("rectangle.3.group"),
                      kelvast::GermanFormat::number(inUse) + QStringLiteral(" in Aufträgen"), inUse, tint,
                      QStringLiteral("So viele stecken schon in Aufträgen")});
    const QString summary = collection.summary();
    if (!isNamedAfterRules(collection.name, summary))
        shown.append({QStringLiteral("line.3.horizontal.decrease"), summary, std::nullopt, tint,
                      QStringLiteral("Regeln: ") + summary});
    return shown;
}

// Gathers the fields into a set first, so a field used in several alternatives gives its note
// once, and the notes keep a fixed order whatever the order of the rules. The copies and sizes
// notes depend on facts still being absent or read; the task note depends on the rule alone.
QStringList CollectionPage::notes(const kelvast::SmartCollection& collection, const kelvast::CollectionContext& context,
                                  bool isReadingSizes)
{
    QSet<CollectionRule::Field> fields;
    for (const kelvast::RuleGroup& group : collection.groups)
        for (const CollectionRule& rule : group.anyOf)
            fields.insert(rule.field);
    QStringList lines;
    if (fields.contains(CollectionRule::Field::singleCopy) && !context.copies)
        lines.append(copiesNote);
    if (fields.contains(CollectionRule::Field::orientation) && isReadingSizes)
        lines.append(readingSizesNote);
    if (fields.contains(CollectionRule::Field::usedInTask))
        lines.append(assignmentsNote);
    if (collection.skippedRules() > 0)
        lines.append(skippedNote);
    return lines;
}

// The name is left out on purpose of the key: renaming keeps the grid, while a changed, added or
// reordered group gives a new identity and with it a new grid.
QString CollectionPage::gridIdentity(const kelvast::SmartCollection& collection)
{
    kelvast::Json groups = kelvast::Json::array();
    for (const kelvast::RuleGroup& group : collection.groups)
        groups.push_back(group.toJson());
    return kelvast::json::uuidText(collection.id) + QLatin1Char('-')
        + QString::number(detail_collectionpage::stableHash(kelvast::json::compact(groups)));
}

// The initializers of the grid model and the collections read m_model, so it has to be declared
// before them. Passing no collections also drops the model, which leaves a page that shows its
// widgets but follows and evaluates nothing.
CollectionPage::CollectionPage(const LibraryPagesFaces& model, const MediaGridFaces& grid,
                               CollectionFactsModel* collections, kelvast::SmartCollection collection, QWidget* parent)
    : QWidget(parent), m_model(collections ? model : LibraryPagesFaces{}),
      m_gridModel(m_model ? grid : MediaGridFaces{}), m_collections(m_model ? collections : nullptr),
      m_collection(std::move(collection))
{
    setObjectName(QStringLiteral("CollectionPage"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(24, 20, 24, 24);
    m_column->setSpacing(24);

    // The header and the note lines under it.
    auto* top = new QVBoxLayout;
    top->setSpacing(8);
    m_header = new MediaPageHeader(m_collection.name, {}, this);
    top->addWidget(m_header);
    m_notes = new QVBoxLayout;
    m_notes->setSpacing(8);
    top->addLayout(m_notes);
    m_column->addLayout(top);

    m_changeRules = new SecondaryButton(changeRulesTitle);
    m_changeRules->setObjectName(QStringLiteral("changeRules"));
    connect(m_changeRules, &QAbstractButton::clicked, this, &CollectionPage::editRules);
    m_empty = new EmptyState(emptyTitle, QString(), std::nullopt, m_changeRules, this);
    m_empty->setObjectName(QStringLiteral("emptyState"));
    m_column->addWidget(m_empty);
    m_column->addStretch();

    m_editRules = new PageBarButton(QStringLiteral("Regeln bearbeiten"));
    m_editRules->setObjectName(QStringLiteral("regeln"));
    m_editRules->setAccessibleName(QStringLiteral("Regeln bearbeiten"));
    m_editRules->setIcon(Symbols::icon(QStringLiteral("slider.horizontal.3"), Palette::inkMuted()));
    m_editRules->setToolTip(QStringLiteral("Welche Aufnahmen in diese Sammlung kommen"));
    connect(m_editRules, &QAbstractButton::clicked, this, &CollectionPage::editRules);
    pageBarItem(this, QStringLiteral("regeln"), m_editRules);

    if (m_model) {
        // Everything the hits, facts and notes read.
        collections->followCollectionFacts(this, [this] { refresh(); });
        using Change = CollectionFactsModel::Change;
        collections->connectCollectionChanges(this, Change::list, [this] { refresh(); });
        collections->connectCollectionChanges(this, Change::readingSizes, [this] { refresh(); });
        m_model.library()->connectFolderChanges(this, [this] { refresh(); });
    }
    // Has to come last, since it uses the header, the notes layout and the empty state. No reads
    // start here: the needed facts are first recorded when the page is shown.
    refresh();
}

QStringList CollectionPage::noteTexts() const
{
    QStringList texts;
    for (const QLabel* label : m_noteLabels)
        texts.append(label->text());
    return texts;
}

void CollectionPage::editRules()
{
    if (m_model)
        m_model.window()->setCollectionSheet(CollectionSheet::edit(m_collection.id));
}

// The pool's work holds copies and doesn't touch the page, so cancelling is enough and nothing has
// to be waited for.
CollectionPage::~CollectionPage()
{
    m_working.cancel();
}

// Asks for the facts on every showing, also for rules that changed while the page was hidden. The
// recorded needs are what refresh() compares against later; until they exist it starts no reads.
void CollectionPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_neededDimensions = m_collection.needsDimensions();
    m_neededDurations = m_collection.needsDurations();
    readFacts(*m_neededDimensions, *m_neededDurations);
}

void CollectionPage::readFacts(bool sizes, bool durations)
{
    if (!m_collections)
        return;
    if (sizes)
        m_collections->readPixelSizes();
    if (durations)
        m_collections->readDurations();
}

void CollectionPage::refresh()
{
    // A collection no longer in the list leaves the last known copy in place, so the rest of the
    // page still has rules to work with.
    if (m_collections)
        if (const kelvast::SmartCollection* now = m_collections->collectionList().collection(m_collection.id))
            m_collection = *now;

    // The reads follow the rules while the page is shown.
    if (m_neededDimensions && isVisible()) {
        const bool dimensions = m_collection.needsDimensions();
        const bool durations = m_collection.needsDurations();
        // Only a need that is new starts a read. If durations were needed before and a rule on
        // orientation is added, the sizes are read and the durations aren't asked for again.
        const bool startSizes = dimensions && dimensions != *m_neededDimensions;
        const bool startDurations = durations && durations != *m_neededDurations;
        // Recorded before the reads start, so a refresh set off from within them would find no new
        // need and start nothing twice.
        m_neededDimensions = dimensions;
        m_neededDurations = durations;
        readFacts(startSizes, startDurations);
    }

    m_header->setTitle(m_collection.name);
    const bool withModel = m_model && m_collections;
    kelvast::CollectionContext context = withModel
        ? m_collections->collectionContext(kelvast::CollectionContext::Making::deferred)
        : kelvast::CollectionContext();
    // The notes read the stores' facts only; they show at once.
    showNotes(notes(m_collection, context, withModel && m_collections->isReadingSizes()));

    const QString identity = gridIdentity(m_collection);
    const std::optional<QString> folder = withModel ? m_model.library()->folder() : std::nullopt;
    if (!withModel || m_collections->fitsAFrame(context)) {
        // A pass still on the pool is of no use any more.
        m_working.cancel();
        // Cancelling alone doesn't stop a result that is already on its way; the raised number
        // makes its callback return early, so it can't replace what is presented here. This branch
        // doesn't emit evaluated().
        ++m_request;
        m_again = false;
        context.complete();
        m_isEvaluating = false;
        present(evaluate(m_collection, context, folder), identity, folder);
        return;
    }

    // A pass over every recording: on the pool, over the stores' facts as
    // they are now. Until it is back the page keeps what it shows for the
    // same rules and library folder; for other rules or another folder it
    // says nothing rather than a figure of those.
    m_isEvaluating = true;
    // With no hits the items are empty, which removes the old grid, and the false flag keeps the
    // empty state hidden: no match is claimed before there is an answer.
    if (identity != m_shownIdentity || folder != m_shownFolder)
        present(Evaluation{facts(m_collection, {}, context), {}, false}, identity, folder);
    // A pass still running goes on: a burst of changes (a first read of
    // pixel sizes merges hundreds of times) would otherwise stop every pass
    // before its end. The next pass starts when it is back, over the facts
    // as they are then.
    if (m_working.isRunning()) {
        // A flag rather than a counter: 300 changes during one pass ask for a single further pass.
        m_again = true;
        return;
    }
    m_again = false;
    const int request = ++m_request;
    // Copied before the context is moved into the lambda, because the callback compares these
    // trips with the library as it is then.
    const QList<kelvast::Trip> trips = context.trips;
    QFuture<Evaluation> working = kelvast::runDetached(
        kelvast::TaskPriority::userInitiated,
        [collection = m_collection, context = std::move(context), folder](const kelvast::DetachedStop& stop) mutable {
            // The stop is asked for once, before the costly part; a pass beyond this point runs to
            // its end and is sorted out by the callback.
            if (stop.requested())
                return Evaluation();
            context.complete();
            return evaluate(collection, context, folder);
        });
    m_working = QFuture<void>(working);
    kelvast::whenFinished(this, working, [this, request, identity, folder, trips](const QFuture<Evaluation>& done) {
        // Beyond staleness this guards done.result(), which needs a finished pass with a result in
        // it.
        if (request != m_request || done.isCanceled() || done.resultCount() == 0 || !m_model || !m_collections)
            return;
        // Read and reset in one step, before any refresh() below. A valid result with no change
        // waiting ends the evaluation; a valid one with a change waiting is shown and followed by
        // a new pass; an outdated one leads to the new pass alone.
        const bool again = std::exchange(m_again, false);
        // A result for a library that changed meanwhile, or for rules that
        // changed, is dropped, and the page asks anew. One of other facts
        // that changed meanwhile shows until the next pass is back.
        if (m_collections->isCurrentLibrary(trips) && m_model.library()->folder() == folder
            && identity == gridIdentity(m_collection)) {
            present(done.result(), identity, folder);
            if (!again) {
                m_isEvaluating = false;
                emit evaluated();
                return;
            }
        }
        refresh();
    });
}

// Runs on the page's thread or on the pool, so it works on its arguments alone and must not reach
// for members.
CollectionPage::Evaluation CollectionPage::evaluate(const kelvast::SmartCollection& collection,
                                                    const kelvast::CollectionContext& context,
                                                    const std::optional<QString>& libraryFolder)
{
    const QList<kelvast::CollectionHit> hits = collection.hits(context);
    return Evaluation{facts(collection, hits, context), mediaItems(hits, libraryFolder, context.copies), true};
}

void CollectionPage::present(const Evaluation& evaluation, const QString& identity,
                             const std::optional<QString>& libraryFolder)
{
    // Kept apart from the grid's identity, which is empty whenever there is no grid: these two
    // tell refresh() what the page speaks for even when nothing matched.
    m_shownIdentity = identity;
    m_shownFolder = libraryFolder;
    m_header->setFacts(evaluation.facts);
    QList<MediaItem> items = evaluation.items;

    // A change of the rules makes the grid anew; other changes update it in place.
    if (m_grid && (identity != m_gridIdentity || items.isEmpty())) {
        m_grid->hide();
        m_grid->deleteLater();
        m_grid = nullptr;
        m_items.clear();
    }
    if (!items.isEmpty() && !m_grid) {
        MediaGridActions actions;
        actions.removeTitle = removeTitle;
        m_grid = new MediaGrid(m_model ? m_gridModel.faces() : MediaGridFaces{}, items, true, actions, false, this);
        m_grid->setObjectName(QStringLiteral("grid"));
        // Placed at the index of the empty state, so the grid sits under the notes and above the
        // stretch that closes the column.
        m_column->insertWidget(m_column->indexOf(m_empty), m_grid);
        m_gridIdentity = identity;
    } else if (m_grid && items != m_items) {
        m_grid->setItems(items);
    }
    if (!m_grid)
        m_gridIdentity.clear();
    // "No match" only once the rules were evaluated.
    m_empty->setVisible(evaluation.evaluated && items.isEmpty());
    // Moved last, since the checks above still read the items. The stored list is what the next
    // call compares with to skip a needless update.
    m_items = std::move(items);
}

void CollectionPage::showNotes(const QStringList& notes)
{
    // Refreshes are frequent and the notes seldom differ, so equal texts keep their labels. The
    // comparison reads the labels themselves, which is why the list is cleared as soon as they are
    // given up.
    if (notes == noteTexts())
        return;
    for (QLabel* label : std::as_const(m_noteLabels)) {
        label->hide();
        label->deleteLater();
    }
    m_noteLabels.clear();
    for (const QString& note : notes) {
        QLabel* label = makeLabel(note, Font::text(12), Palette::inkMuted(), this);
        label->setObjectName(QStringLiteral("note"));
        label->setWordWrap(true);
        m_notes->addWidget(label);
        m_noteLabels.append(label);
    }
}

} // namespace quorvel
