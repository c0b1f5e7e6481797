/*
 * Builds the rows of the collections block and keeps a match count for each rule-based collection.
 * The static functions make and recognise rows, while the object looks after what changes over
 * time. A changed fact or rule leads to requestCounts(), which counts at once or hands the pass to
 * a one-thread pool. Either way the result reaches apply() on the GUI thread, which stores it and
 * reports the differences. The running, pending and scheduled flags belong to the GUI thread; a
 * running pass is told to stop through the atomic flag.
 */
#include "Quorvel/Sidebar/CollectionsSidebarSection.h"

#include "Quorvel/OrganizeStores/CollectionFactsModel.h"
#include "Quorvel/Sidebar/ManualCollectionRows.h"
#include "Quorvel/WindowState/ViewChoices.h"

#include <QMetaObject>

#include <algorithm>
#include <utility>

namespace quorvel {

bool CollectionsSidebarSection::isOpen()
{
    return ViewChoices::collectionsOpen();
}

void CollectionsSidebarSection::setOpen(bool open)
{
    ViewChoices::setCollectionsOpen(open);
}

QList<SidebarRow> CollectionsSidebarSection::rows(const SidebarPointer& model)
{
    SidebarRow block;
    block.kind = SidebarRow::Kind::block;
    block.title = title;
    block.groupID = blockID;
    // The manual collections first, as their own rows.
    for (const SidebarRow& manual : ManualCollectionRows::rows(model))
        for (SidebarRow child : manual.children) {
            // The manual rows' outer level is dropped and only the children are kept. Taking over
            // blockID ties them to this header.
            child.groupID = blockID;
            block.children.append(std::move(child));
        }
    // Then the rule-based ones, in stored order.
    for (const kelvast::SmartCollection& collection : model.collections().collectionList().collections) {
        SidebarRow row;
        row.kind = SidebarRow::Kind::item;
        row.title = collection.name;
        row.symbol = symbol;
        row.tag = SidebarSelection::collection(collection.id);
        row.groupID = blockID;
        block.children.append(std::move(row));
    }
    if (block.children.isEmpty()) {
        SidebarRow create;
        create.kind = SidebarRow::Kind::action;
        create.title = createTitle;
        create.symbol = QStringLiteral("plus");
        create.groupID = blockID;
        block.children.append(std::move(create));
    }
    return {block};
}

std::optional<QUuid> CollectionsSidebarSection::collectionOf(const SidebarRow& row)
{
    if (row.kind != SidebarRow::Kind::item || !row.tag || row.tag->which != SidebarSelection::Case::collection)
        return std::nullopt;
    return row.tag->id;
}

bool CollectionsSidebarSection::isHeader(const SidebarRow& row)
{
    return row.kind == SidebarRow::Kind::block && row.groupID == blockID;
}

bool CollectionsSidebarSection::isCreateButton(const SidebarRow& row)
{
    return row.kind == SidebarRow::Kind::action && row.groupID == blockID;
}

QString CollectionsSidebarSection::removalTitle(const QString& name)
{
    return QStringLiteral("„") + name + QStringLiteral("“ entfernen?");
}

void CollectionsSidebarSection::readLibraryFacts(const SidebarPointer& model)
{
    model.lists().readCollectionFacts();
}

CollectionsSidebarSection::CollectionsSidebarSection(const SidebarFaces& faces, QObject* parent)
    : QObject(parent), m_model(faces), m_stop(std::make_shared<std::atomic_bool>(false))
{
    // One thread: a newer pass waits for the stopped older one, which ends
    // at its next collection.
    m_pool.setMaxThreadCount(1);
    if (!m_model)
        return;
    m_model.lists().connectListChanges(this, SidebarListsModel::Change::generation, [this] {
        if (m_model)
            readLibraryFacts(m_model);
    });
    readLibraryFacts(m_model);
    // Everything the counts read: the facts of the context and the rules.
    m_model.collections().followCollectionFacts(this, [this] { requestCounts(); });
    m_model.collections().connectCollectionChanges(this, CollectionFactsModel::Change::list,
                                                   [this] { scheduleCounts(); });
    // An inline pass finishes inside this constructor, before anyone can connect to countsChanged,
    // so its counts have to be read from counts().
    requestCounts();
}

CollectionsSidebarSection::~CollectionsSidebarSection()
{
    // The flag goes up first, so the wait covers at most the rest of complete() or the collection
    // being counted. Without the wait the worker could use a destroyed section.
    m_stop->store(true);
    m_pool.waitForDone();
}

void CollectionsSidebarSection::createCollection()
{
    if (m_model)
        m_model.prompts().setCollectionSheet(CollectionSheet::create());
}

void CollectionsSidebarSection::editRules(const QUuid& collection)
{
    if (m_model)
        m_model.prompts().setCollectionSheet(CollectionSheet::edit(collection));
}

void CollectionsSidebarSection::askToRemove(const kelvast::SmartCollection& collection)
{
    m_deleting = collection;
    emit deletingChanged();
}

void CollectionsSidebarSection::remove()
{
    if (m_deleting && m_model)
        m_model.collections().removeCollection(m_deleting->id);
    if (!m_deleting)
        return;
    m_deleting.reset();
    emit deletingChanged();
}

// A call with false after remove() finds nothing held and so sends no second signal.
void CollectionsSidebarSection::setConfirmingRemoval(bool confirming)
{
    if (confirming || !m_deleting)
        return;
    m_deleting.reset();
    emit deletingChanged();
}

// Checks the flag before each collection and returns an empty hash once it is raised, so partial
// counts don't get out. An empty hash also means no collections, so a caller that passes a flag
// has to check it before applying the result.
QHash<QUuid, int> CollectionsSidebarSection::evaluate(const QList<kelvast::SmartCollection>& collections,
                                                      const kelvast::CollectionContext& context,
                                                      const std::atomic_bool* stop)
{
    QHash<QUuid, int> counts;
    counts.reserve(collections.size());
    for (const kelvast::SmartCollection& collection : collections) {
        if (stop && stop->load())
            return {};
        counts.insert(collection.id, collection.count(context));
    }
    return counts;
}

// Several list changes in one turn lead to one request. The flag falls before requestCounts()
// runs, so a change arriving during that call queues another.
void CollectionsSidebarSection::scheduleCounts()
{
    if (m_scheduled)
        return;
    m_scheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_scheduled = false;
            requestCounts();
        },
        Qt::QueuedConnection);
}

void CollectionsSidebarSection::noteStall(const QElapsedTimer& timer)
{
    m_longestStallNanoseconds = std::max(m_longestStallNanoseconds, timer.nsecsElapsed());
}

void CollectionsSidebarSection::requestCounts()
{
    if (!m_model)
        return;
    if (m_running) {
        // The newest request wins: the older pass stops, this one follows.
        m_stop->store(true);
        // The result handler sees this and calls requestCounts() again, which gathers the facts
        // anew. Ten requests during one pass thus cause one further pass, not ten.
        m_pending = true;
        return;
    }
    m_pending = false;
    QElapsedTimer gui;
    gui.start();
    QList<kelvast::SmartCollection> collections = m_model.collections().collectionList().collections;
    if (collections.isEmpty()) {
        // Still applied, so that the counts of removed collections go. A work of 0 leaves the
        // measured speed as it was.
        apply({}, 0, 0);
        noteStall(gui);
        return;
    }
    // The stores' facts are shared copies; the candidates are made with the
    // pass, where it runs.
    kelvast::CollectionContext context =
        m_model.collections().collectionContext(kelvast::CollectionContext::Making::deferred);
    const qint64 work = qint64(context.recordings()) * collections.size();
    // Until a speed is measured, size decides: 2,000 recordings × 10 collections = 20,000, which
    // is within 200,000 and runs here. If that takes 2 ms, a check costs 100 ns. With the default
    // budget of 8,350,000 ns, a later pass of 50,000 checks (5,000,000 ns) stays here, while one
    // of 100,000 (10,000,000 ns) goes to the thread.
    const bool fitsAFrame = m_inlineBudget > 0
        && (m_nanosecondsPerCheck > 0 ? work * m_nanosecondsPerCheck < double(m_inlineBudget) : work <= inlineWork);
    if (fitsAFrame) {
        QElapsedTimer pass;
        pass.start();
        context.complete();
        const QHash<QUuid, int> counts = evaluate(collections, context);
        apply(counts, pass.nsecsElapsed(), work);
        noteStall(gui);
        return;
    }
    m_running = true;
    // Each threaded pass gets a flag of its own, so a stop meant for an older pass can't end this
    // one. The worker's copy of the pointer keeps the flag alive.
    m_stop = std::make_shared<std::atomic_bool>(false);
    const std::shared_ptr<std::atomic_bool> stop = m_stop;
    m_pool.start([this, stop, work, collections = std::move(collections), context = std::move(context)]() mutable {
        QElapsedTimer pass;
        pass.start();
        context.complete();
        QHash<QUuid, int> counts = evaluate(collections, context, stop.get());
        const qint64 nanoseconds = pass.nsecsElapsed();
        const bool stopped = stop->load();
        // The section waits for this work in its destructor, so it is there.
        QMetaObject::invokeMethod(
            this,
            [this, counts = std::move(counts), nanoseconds, work, stopped] {
                QElapsedTimer gui;
                gui.start();
                // Lowered before the requestCounts() below, which would otherwise only mark the
                // request as pending again and start nothing.
                m_running = false;
                // A request can arrive after the worker last read its flag, so m_pending is
                // checked as well.
                if (!stopped && !m_pending)
                    apply(counts, nanoseconds, work);
                noteStall(gui);
                if (m_pending)
                    requestCounts();
            },
            Qt::QueuedConnection);
    });
    noteStall(gui);
}

void CollectionsSidebarSection::apply(const QHash<QUuid, int>& counts, qint64 nanoseconds, qint64 work)
{
    ++m_passes;
    if (work > 0) {
        m_lastPassNanoseconds = nanoseconds;
        m_nanosecondsPerCheck = double(nanoseconds) / double(work);
    }
    QList<QUuid> changed;
    // The contains() test is needed because value() gives 0 for an unknown key: a new collection
    // that matches nothing would otherwise go unreported.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (!m_counts.contains(it.key()) || m_counts.value(it.key()) != it.value())
            changed.append(it.key());
    for (auto it = m_counts.cbegin(); it != m_counts.cend(); ++it)
        if (!counts.contains(it.key()))
            changed.append(it.key());
    // Stored before the signal, so that listeners calling count() get the new numbers.
    m_counts = counts;
    if (!changed.isEmpty())
        emit countsChanged(changed);
}

} // namespace quorvel
