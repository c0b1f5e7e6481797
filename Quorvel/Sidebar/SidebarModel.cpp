/*
 * Builds the two-level tree of sidebar rows from the lists, the working mode and the providers,
 * and answers the view's questions about it. A change in the sources either queues a rebuild or
 * sends dataChanged for the rows it touches; the rebuild compares the new rows with the held ones
 * and resets the model just when they differ. Counts, trails and covers are not part of the rows:
 * data() fetches them when asked, and the values of trip rows are cached until the next rebuild or
 * trip-value change. A drop is resolved from its target row to a manual collection, a project or
 * an adventure group, and canDropMimeData() and dropMimeData() take that decision in the same
 * order.
 */
#include "Quorvel/Sidebar/SidebarModel.h"

#include "Quorvel/Components/KeyCommands.h"
#include "Quorvel/OrganizeStores/CollectionFactsModel.h"
#include "Quorvel/Sidebar/CollectionsSidebarSection.h"
#include "Quorvel/Sidebar/ManualCollectionRows.h"
#include "Quorvel/Sidebar/ProjectsSidebarSection.h"
#include "Quorvel/Thumbnails/ThumbnailCache.h"
#include "Quorvel/WindowState/ViewChoices.h"
#include "core/GermanFormat.h"

#include <QKeySequence>
#include <QMimeData>

namespace quorvel {

namespace detail_sidebarmodel {

const QString plainText = QStringLiteral("text/plain");

// A row given no tag cannot be selected, because flags() looks at the tag, and indexOf() does not
// find it.
SidebarRow entryRow(SidebarRow::Kind kind, const QString& title, const QString& symbol,
                    std::optional<SidebarSelection> tag)
{
    SidebarRow row;
    row.kind = kind;
    row.title = title;
    row.symbol = symbol;
    row.tag = std::move(tag);
    return row;
}

/// The adventure groups: one section per group of the arranged library.
void appendGroups(QList<SidebarRow>& rows, const SidebarPointer& model, const kelvast::ModeProfile& profile)
{
    const kelvast::ArrangedLibrary arranged = model.lists().arrangedAdventures();
    const kelvast::Realm realm = model->activeRealm();
    // An adventure may belong to several realms; it is shown when the active one is among them.
    const auto visible = [&model, realm](const QString& folder) {
        return model.rows().realmsOfAdventure(folder).count(realm) > 0;
    };
    QList<kelvast::PlannedAdventure> planned;
    for (const kelvast::PlannedAdventure& adventure : model.lists().plannedAdventuresWithoutContent())
        if (visible(adventure.folder))
            planned.append(adventure);
    // With neither library adventures nor visible planned ones the whole block is left out, group
    // headers included. Otherwise even an empty group gets its header, so that it can take drops.
    if (arranged.all.isEmpty() && planned.isEmpty())
        return;

    const QString adventuresID = kelvast::TripGroup::adventures().id;
    for (const kelvast::ArrangedLibrary::GroupSection& section : arranged.sidebarSections()) {
        SidebarRow header;
        header.kind = SidebarRow::Kind::section;
        header.groupID = section.group.id;
        // The built-in adventures group is named in the words of the usage profile, the others by
        // their own name. A change of the profile's word therefore makes the rows differ and leads
        // to a reset.
        header.title = section.group.id == adventuresID ? profile.words.adventures : section.group.name;
        const bool isAdventures = section.group.id == adventuresID;
        // Planned adventures are listed in the adventures group alone, ahead of its trips.
        if (isAdventures) {
            for (const kelvast::PlannedAdventure& adventure : planned) {
                SidebarRow row = entryRow(SidebarRow::Kind::prepared, adventure.title, QStringLiteral("mountain.2"),
                                          SidebarSelection::prepared(adventure.folder));
                row.folder = adventure.folder;
                row.groupID = section.group.id;
                header.children.append(std::move(row));
            }
        }
        // Upper bound: trips of other realms are skipped below, so fewer rows may be added.
        header.children.reserve(header.children.size() + section.trips.size());
        for (const kelvast::Trip& trip : section.trips) {
            if (!visible(trip.folder))
                continue;
            SidebarRow row;
            row.kind = SidebarRow::Kind::trip;
            row.title = trip.title;
            row.tag = SidebarSelection::trip(trip.folder);
            row.folder = trip.folder;
            // The group is repeated on each trip row so that groupAt() can resolve a drop on the
            // row without going to its header.
            row.groupID = section.group.id;
            header.children.append(std::move(row));
        }
        // The hint depends on the group's trips before the realm filter. A group whose trips all
        // lie in another realm shows a bare header, while a group without trips shows the hint,
        // unless planned adventures already fill it.
        if (section.trips.isEmpty() && (!isAdventures || planned.isEmpty())) {
            SidebarRow placeholder;
            placeholder.kind = SidebarRow::Kind::placeholder;
            placeholder.title = SidebarModel::placeholderText(profile);
            placeholder.groupID = section.group.id;
            header.children.append(std::move(placeholder));
        }
        rows.append(std::move(header));
    }
}

} // namespace detail_sidebarmodel

using namespace detail_sidebarmodel;

// Compares the whole subtree. rebuild() throws the new rows away when this returns true, so a
// field added to SidebarRow must be compared here too, or a change in it alone would not reach the
// view. The sizes are compared first, which keeps the index loop in range.
bool SidebarRow::operator==(const SidebarRow& other) const
{
    if (kind != other.kind || title != other.title || symbol != other.symbol || tag != other.tag
        || groupID != other.groupID || folder != other.folder || depth != other.depth || expansion != other.expansion
        || children.size() != other.children.size())
        return false;
    for (qsizetype i = 0; i < children.size(); ++i)
        if (!(children[i] == other.children[i]))
            return false;
    return true;
}

// Order counts: the same rows in another sequence are different and cause a reset.
bool sameRows(const QList<SidebarRow>& a, const QList<SidebarRow>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i]))
            return false;
    return true;
}

SidebarModel::SidebarModel(const SidebarFaces& faces, SidebarProviders providers, QObject* parent)
    : QAbstractItemModel(parent), m_model(faces), m_providers(std::move(providers))
{
    if (const SidebarPointer& model = m_model) {
        // What decides the structure; changes of one turn (a drop of several
        // folders) build once, after the drop has returned to the view.
        // The adventures, their groups, the library folder and the manual
        // collections (names, order and counts).
        model.lists().connectListChanges(this, SidebarListsModel::Change::lists, [this] { scheduleRebuild(); });
        // Only a structure change builds the rows again. The other changes leave the rows as they
        // are and make the view ask for their values anew.
        model->connectSidebarChanges(this, [this](SidebarChange change) {
            switch (change) {
            case SidebarChange::structure:
                scheduleRebuild();
                break;
            // What one row shows.
            case SidebarChange::today:
                rowChanged(SidebarRow::Kind::today);
                break;
            case SidebarChange::organize:
                rowChanged(SidebarRow::Kind::organize);
                break;
            // What the adventure rows show.
            case SidebarChange::tripValues:
                forgetTripValues();
                break;
            }
        });
        // The rule-based collections: names and order from the store, counts
        // from the section, row by row.
        if (m_providers.collections) {
            model.collections().connectCollectionChanges(this, CollectionFactsModel::Change::list,
                                                         [this] { scheduleRebuild(); });
            // Created just when there is a collections provider, which is why CountRole tests the
            // pointer before using it.
            m_collectionsSection = new CollectionsSidebarSection(faces, this);
            connect(m_collectionsSection, &CollectionsSidebarSection::countsChanged, this,
                    [this](const QList<QUuid>& changed) {
                        // A collection without a row at this moment gives an invalid index and is
                        // passed over; its count is read when a row for it is shown.
                        for (const QUuid& id : changed)
                            if (const QModelIndex at = indexOf(SidebarSelection::collection(id)); at.isValid())
                                emit dataChanged(at, at, {CountRole});
                    });
        }
        // The projects block: the tree, names and counts, and the folding.
        if (m_providers.projects) {
            model.rows().connectProjectChanges(this, [this] { scheduleRebuild(); });
            ViewChoices::connectChanges(this, [this](ViewChoices::Choice choice) {
                if (choice == ViewChoices::Choice::projectsCollapsed)
                    scheduleRebuild();
            });
        }
    }
    // The first build runs directly, not queued, so the rows are there when the constructor
    // returns.
    rebuild();
}

// The order of the rows is that of the profile's sidebar for the active workspace. Everything is
// read from the arguments and returned as a new list, so that rebuild() can compare it with the
// held rows before it touches the model. A block whose provider is not set is left out.
QList<SidebarRow> SidebarModel::rowsFor(const SidebarPointer& model, const SidebarProviders& providers)
{
    using Entry = kelvast::ModeProfile::SidebarEntry;
    using Kind = SidebarRow::Kind;
    const kelvast::ModeProfile profile = kelvast::ModeProfile::forMode(model.workingMode()->usageMode());
    QList<SidebarRow> rows;
    // The realm switch has no title, symbol or tag and stands above the entries of the profile.
    if (model->hasTeam())
        rows.append(entryRow(Kind::realmSwitch, {}, {}, std::nullopt));
    for (const Entry entry : profile.sidebar(model.workingMode()->activeWorkspace())) {
        switch (entry) {
        case Entry::today:
            rows.append(entryRow(Kind::today, QStringLiteral("Heute"), QStringLiteral("sun.horizon"),
                                 SidebarSelection::today()));
            break;
        case Entry::organize:
            rows.append(entryRow(Kind::organize, QStringLiteral("Ordnen"), QStringLiteral("folder.badge.gearshape"),
                                 SidebarSelection::organize()));
            break;
        case Entry::assignments:
            rows.append(entryRow(Kind::assignments, QStringLiteral("Aufträge"), QStringLiteral("rectangle.3.group"),
                                 SidebarSelection::assignments()));
            break;
        case Entry::postPlan:
            rows.append(entryRow(Kind::postPlan, QStringLiteral("Postplan"), QStringLiteral("calendar.badge.clock"),
                                 SidebarSelection::postPlan()));
            break;
        case Entry::brands:
            rows.append(entryRow(Kind::brands, QStringLiteral("Marken"), QStringLiteral("seal"), std::nullopt));
            // The extra row follows the brands directly and needs one of two things: the service
            // is in use, or stock is among the kinds of the work setup.
            if (model.rows().unsplashInUse()
                || model.workingMode()->workSetup().kinds.count(kelvast::WorkSetup::Kind::stock) > 0)
                rows.append(entryRow(Kind::unsplash, QStringLiteral("Unsplash"),
                                     QStringLiteral("photo.on.rectangle.angled"), std::nullopt));
            break;
        case Entry::projects:
            if (providers.projects)
                rows.append(providers.projects(model));
            break;
        case Entry::adventures:
            appendGroups(rows, model, profile);
            break;
        case Entry::collections:
            if (providers.collections)
                rows.append(providers.collections(model));
            break;
        }
    }
    return rows;
}

// The flag folds several calls into one build. When three adventures are dropped on a group and
// each move reports a change, the first report sets the flag and queues rebuild(), the other two
// return at once, and the rows are built one time after control is back in the event loop.
void SidebarModel::scheduleRebuild()
{
    if (m_rebuildScheduled)
        return;
    m_rebuildScheduled = true;
    QMetaObject::invokeMethod(this, &SidebarModel::rebuild, Qt::QueuedConnection);
}

void SidebarModel::rebuild()
{
    // Cleared before the rows are built, so that a change reported during the build queues another
    // one and is not lost.
    m_rebuildScheduled = false;
    if (!m_model)
        return;
    QList<SidebarRow> rows = rowsFor(m_model, m_providers);
    // Dropped even when the structure turns out the same, because the values behind unchanged rows
    // may be new. This has to come before the signals below, whose receivers may ask for data at
    // once.
    m_tripValues.clear();
    ++m_builds;
    // Keeping the model as it is spares the view a reset, which would cost it its selection,
    // unfolded rows and persistent indexes.
    if (sameRows(rows, m_rows)) {
        // Same structure: only what the rows show may have changed.
        if (!m_rows.isEmpty())
            emit dataChanged(index(0, 0), index(int(m_rows.size()) - 1, 0));
        // One dataChanged range must lie under a single parent, so the children of each top row
        // get a signal of their own.
        for (int top = 0; top < m_rows.size(); ++top)
            if (!m_rows[top].children.isEmpty())
                emit dataChanged(index(0, 0, index(top, 0)),
                                 index(int(m_rows[top].children.size()) - 1, 0, index(top, 0)));
        return;
    }
    // The rows may be replaced only between these two calls. Indexes hold positions, so one kept
    // from before the reset could name another row afterwards.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

// The old and the new target each get a signal. Going from A to B returns A to its own symbol and
// marks B; going from A to none sends a signal for A alone. The same target again returns early,
// which keeps a drag moving within one row from repainting it.
void SidebarModel::setDropTarget(const std::optional<QUuid>& id)
{
    if (id == m_dropTarget)
        return;
    const std::optional<QUuid> before = m_dropTarget;
    // Set before the signals, because data() reads it to answer SymbolRole.
    m_dropTarget = id;
    for (const std::optional<QUuid>& changed : {before, id})
        if (changed)
            if (const QModelIndex at = indexOf(SidebarSelection::logicalFolder(*changed)); at.isValid())
                emit dataChanged(at, at, {SymbolRole});
}

// Works as setDropTarget() does, for project rows. The two targets are kept apart, so clearing one
// leaves the other as it is.
void SidebarModel::setProjectDropTarget(const std::optional<QUuid>& id)
{
    if (id == m_projectDropTarget)
        return;
    const std::optional<QUuid> before = m_projectDropTarget;
    m_projectDropTarget = id;
    for (const std::optional<QUuid>& changed : {before, id})
        if (changed)
            if (const QModelIndex at = indexOf(SidebarSelection::project(*changed)); at.isValid())
                emit dataChanged(at, at, {SymbolRole});
}

// Looks at top-level rows alone. The signal names no roles, so the view takes all of them as
// changed, such as the count together with its alert.
void SidebarModel::rowChanged(SidebarRow::Kind kind)
{
    for (int top = 0; top < m_rows.size(); ++top)
        if (m_rows[top].kind == kind) {
            const QModelIndex at = index(top, 0);
            emit dataChanged(at, at);
        }
}

void SidebarModel::forgetTripValues()
{
    // Emptied before the signals, or a view that asks straight away would get the old values
    // again.
    m_tripValues.clear();
    // Trip rows are found only below section headers, so the other blocks need no signal.
    for (int top = 0; top < m_rows.size(); ++top)
        if (m_rows[top].kind == SidebarRow::Kind::section && !m_rows[top].children.isEmpty())
            emit dataChanged(index(0, 0, index(top, 0)), index(int(m_rows[top].children.size()) - 1, 0, index(top, 0)));
}

// Computes the values of an adventure on the first request, since several roles and the help text
// read them. The result refers into the cache: do not keep it across a rebuild, forgetTripValues()
// or a call for another folder. A folder the lists do not know gets default values, which are
// cached as well.
const SidebarModel::TripValues& SidebarModel::tripValues(const QString& folder) const
{
    const auto found = m_tripValues.constFind(folder);
    if (found != m_tripValues.cend())
        return *found;
    TripValues values;
    if (m_model) {
        if (const std::optional<kelvast::Trip> trip = m_model.lists().adventure(folder)) {
            const kelvast::ModeProfile profile = kelvast::ModeProfile::forMode(m_model.workingMode()->usageMode());
            values.singleCopies = m_model.lists().singleCopyCount(*trip);
            // The trail needs the single-copy count, so that is worked out first.
            values.trail = m_model.lists().stageSummary(*trip).trail(values.singleCopies, profile);
            values.hasSingle = std::any_of(
                values.trail.marks.cbegin(), values.trail.marks.cend(),
                [](const kelvast::Trail::Mark& mark) { return mark.state == kelvast::Trail::MarkState::single; });
            values.cover = m_model.lists().coverPath(*trip);
        }
    }
    return *m_tripValues.insert(folder, std::move(values));
}

// Returns an empty value while the picture is being made and announces it later through
// dataChanged. Pictures are kept by file; the folder serves only to find the row again. A failed
// load is stored as a null image, so it reads as no cover and is not requested at every repaint.
QVariant SidebarModel::coverImage(const QString& file, const QString& folder) const
{
    if (const auto found = m_coverImages.constFind(file); found != m_coverImages.cend())
        return found->isNull() ? QVariant() : QVariant(*found);
    // A request for this file is under way; repaints in the meantime must not start another.
    if (m_coverRequests.contains(file))
        return {};
    // Made by the thumbnail cache off the GUI thread; the row is told when it is there.
    m_coverRequests.insert(file);
    // The model may be gone when the answer arrives, so the callback holds a guarded pointer and
    // tests it before touching a member.
    QPointer<const SidebarModel> self(this);
    ThumbnailCache::shared().image(file, coverSide, const_cast<SidebarModel*>(this),
                                   [self, file, folder](std::optional<QImage> image) {
                                       if (!self)
                                           return;
                                       auto* model = const_cast<SidebarModel*>(self.data());
                                       model->m_coverRequests.remove(file);
                                       model->m_coverImages.insert(file, image.value_or(QImage()));
                                       // The failure is already noted above, and the row shows no
                                       // cover yet, so nothing has to be repainted.
                                       if (!image)
                                           return;
                                       // Looked up now and not captured as an index: a rebuild may
                                       // have moved or removed the row since the request.
                                       const QModelIndex row = model->indexOf(SidebarSelection::trip(folder));
                                       if (row.isValid())
                                           emit model->dataChanged(row, row, {CoverImageRole});
                                   });
    return {};
}

QString SidebarModel::tripHelp(const QString& folder) const
{
    if (!m_model)
        return {};
    const TripValues& values = tripValues(folder);
    // As long as this test finds no single copies and a comparison is reported, its line takes the
    // place of the trail. Without a comparison the trail text below is used.
    if (!values.singleCopies)
        if (const std::optional<SidebarComparison> compare = m_model.rows().comparison())
            return (compare->isFirst ? QStringLiteral("Quorvel richtet sich ein.") : QStringLiteral("Ich vergleiche …"))
                + QLatin1Char(' ') + compare->line;
    const kelvast::ModeProfile profile = kelvast::ModeProfile::forMode(m_model.workingMode()->usageMode());
    QStringList stations;
    for (const kelvast::ModeProfile::Station& station : profile.stations)
        stations.append(station.title);
    // With stations A and B this reads "Weg A · B → summit: summary", where the last two parts
    // come from the cached trail.
    return QStringLiteral("Weg ") + stations.join(QStringLiteral(" · ")) + QStringLiteral(" → ") + values.trail.summit
        + QStringLiteral(": ") + values.trail.accessibilitySummary();
}

QString SidebarModel::sectionHelp(const kelvast::ModeProfile& profile)
{
    QStringList stations;
    for (const kelvast::ModeProfile::Station& station : profile.stations)
        stations.append(station.title);
    return QStringLiteral("Ein Clay-Punkt heißt: liegt nur einmal. Den Weg (") + stations.join(QStringLiteral(" · "))
        + QStringLiteral(", am Ende Fertig) zeigt die gewählte ")
        + QStringLiteral("Zeile und die unter dem Zeiger: gefüllt heißt erledigt, ein Ring offen, Clay nur einmal.");
}

QString SidebarModel::groupHelp(const QString& groupID)
{
    return kelvast::TripGroup::isBuiltIn(groupID)
        ? QStringLiteral("Abenteuer per Ziehen oder Rechtsklick einordnen")
        : QStringLiteral("Eigene Gruppe. Umbenennen und Löschen per Rechtsklick, Ordner bleiben unberührt.");
}

QString SidebarModel::brandsHelp()
{
    // The sequence is written out here, whereas unsplashHelp() takes its keys from KeyCommands.
    // NativeText shows it in the notation of the platform.
    return QStringLiteral("Marken, ihre Plattformen und Ideen für Posts (")
        + QKeySequence(QStringLiteral("Ctrl+Alt+5")).toString(QKeySequence::NativeText) + QLatin1Char(')');
}

QString SidebarModel::unsplashHelp()
{
    return KeyCommands::withKeys(QStringLiteral("Portfolio, deine Fotos mit Zahlen, Sammlungen und Profil"),
                                 KeyCommands::unsplash());
}

QString SidebarModel::placeholderText(const kelvast::ModeProfile& profile)
{
    return QStringLiteral("Zieh ein ") + profile.words.adventure + QStringLiteral(" hierher");
}

// Reads the text form that mimeData() writes, one folder per line. Lines that name no known
// adventure are dropped: with A and B known, "A\nnotes\nB" gives A and B. An empty result marks a
// text that is no adventure drag.
QStringList SidebarModel::adventureFolders(const QString& text) const
{
    QStringList kept;
    if (!m_model)
        return kept;
    const SidebarListsModel& lists = m_model.lists();
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (lists.adventure(line))
            kept.append(line);
    return kept;
}

// Without a model adventureFolders() returns nothing, so the loop does not reach the pointer. True
// means that at least one line named an adventure.
bool SidebarModel::dropFolders(const QString& text, const QString& groupID)
{
    const QStringList folders = adventureFolders(text);
    for (const QString& folder : folders)
        m_model.lists().moveAdventure(folder, groupID);
    return !folders.isEmpty();
}

// Returns the first match, looking at each top row before its children. Rows without a tag cannot
// match, since an empty optional never equals a selection.
QModelIndex SidebarModel::indexOf(const SidebarSelection& selection) const
{
    for (int top = 0; top < m_rows.size(); ++top) {
        if (m_rows[top].tag == selection)
            return index(top, 0);
        const QList<SidebarRow>& children = m_rows[top].children;
        for (int child = 0; child < children.size(); ++child)
            if (children[child].tag == selection)
                return index(child, 0, index(top, 0));
    }
    return {};
}

// Group headers carry no tag, so indexOf() cannot find them; they are looked up by their group.
QModelIndex SidebarModel::sectionIndex(const QString& groupID) const
{
    for (int top = 0; top < m_rows.size(); ++top)
        if (m_rows[top].kind == SidebarRow::Kind::section && m_rows[top].groupID == groupID)
            return index(top, 0);
    return {};
}

// Internal id 0 marks a top-level row; otherwise the id is the parent's position plus one. Row 2
// with id 4 is m_rows[3].children[2]. The index must belong to the current rows, and the pointer
// holds only until they are replaced.
const SidebarRow* SidebarModel::row(const QModelIndex& index) const
{
    if (!index.isValid())
        return nullptr;
    const quintptr parentRow = index.internalId();
    if (parentRow == 0)
        return index.row() < m_rows.size() ? &m_rows[index.row()] : nullptr;
    const QList<SidebarRow>& children = m_rows[int(parentRow - 1)].children;
    return index.row() < children.size() ? &children[index.row()] : nullptr;
}

QModelIndex SidebarModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0)
        return {};
    if (!parent.isValid())
        return row < m_rows.size() ? createIndex(row, 0, quintptr(0)) : QModelIndex();
    // A parent with an id other than 0 is itself a child, and children have no rows below them.
    if (parent.internalId() != 0 || parent.row() >= m_rows.size())
        return {};
    // The added one keeps 0 free for the top level: without it, children of the first block would
    // look like top rows.
    return row < m_rows[parent.row()].children.size() ? createIndex(row, 0, quintptr(parent.row() + 1)) : QModelIndex();
}

// Undoes the encoding of index(): id 4 gives top row 3, which has id 0 itself.
QModelIndex SidebarModel::parent(const QModelIndex& child) const
{
    if (!child.isValid() || child.internalId() == 0)
        return {};
    return createIndex(int(child.internalId() - 1), 0, quintptr(0));
}

int SidebarModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return int(m_rows.size());
    // Zero for a child row ends the tree at the second level, in agreement with index().
    if (parent.internalId() != 0 || parent.row() >= m_rows.size())
        return 0;
    return int(m_rows[parent.row()].children.size());
}

int SidebarModel::columnCount(const QModelIndex&) const
{
    return 1;
}

// Titles, tags and depths come from the stored row; counts, alerts and help texts are worked out
// at each call. Sources of the latter therefore need a dataChanged signal, not a rebuild.
QVariant SidebarModel::data(const QModelIndex& index, int role) const
{
    const SidebarRow* shown = row(index);
    if (!shown || !m_model)
        return {};
    using Kind = SidebarRow::Kind;
    switch (role) {
    case Qt::DisplayRole:
        return shown->title;
    case Qt::AccessibleTextRole:
        return shown->title;
    case Qt::ToolTipRole:
        if (shown->kind == Kind::trip)
            return tripHelp(shown->folder);
        if (shown->kind == Kind::section)
            return sectionHelp(kelvast::ModeProfile::forMode(m_model.workingMode()->usageMode())) + QLatin1Char('\n')
                + groupHelp(shown->groupID);
        if (shown->kind == Kind::brands)
            return brandsHelp();
        if (shown->kind == Kind::unsplash)
            return unsplashHelp();
        // The row may outlast its collection until the queued rebuild runs; the lookup then finds
        // nothing and there is no help text.
        if (const std::optional<QUuid> collection = CollectionsSidebarSection::collectionOf(*shown))
            if (const kelvast::SmartCollection* found = m_model.collections().collectionList().collection(*collection))
                return found->summary();
        return {};
    case Qt::AccessibleDescriptionRole:
        // What the chevron of a tree row does now.
        if (shown->expansion)
            return ProjectsSidebarSection::chevronName(*shown->expansion);
        return {};
    case SelectionRole:
        return shown->tag ? QVariant::fromValue(*shown->tag) : QVariant();
    case KindRole:
        return int(shown->kind);
    case SymbolRole:
        // The first test is needed: without a target, every row that is no manual collection would
        // compare empty with empty and be drawn as the target.
        if (m_dropTarget && ManualCollectionRows::folderOf(*shown) == m_dropTarget)
            return ManualCollectionRows::targetedSymbol;
        if (m_projectDropTarget && ProjectsSidebarSection::projectOf(*shown) == m_projectDropTarget)
            return ProjectsSidebarSection::targetedSymbol;
        return shown->symbol;
    case GroupRole:
        return shown->groupID;
    case FolderRole:
        return shown->folder;
    // Rows without a count give 0, for which the delegate draws no badge text.
    case CountRole:
        if (const std::optional<QUuid> folder = ManualCollectionRows::folderOf(*shown))
            return ManualCollectionRows::count(m_model, *folder);
        if (const std::optional<QUuid> project = ProjectsSidebarSection::projectOf(*shown))
            return ProjectsSidebarSection::count(m_model, *project);
        if (const std::optional<QUuid> collection = CollectionsSidebarSection::collectionOf(*shown))
            return m_collectionsSection ? m_collectionsSection->count(*collection) : 0;
        if (shown->kind == Kind::organize)
            return m_model.rows().openOrganizeSteps();
        if (shown->kind == Kind::assignments)
            return m_model.rows()
                .assignmentCounts(QDateTime::currentDateTimeUtc(), m_model->activeRealm(), m_model->hasTeam())
                .open;
        return 0;
    case AlertRole:
        // Asks with the same arguments as CountRole, so that badge and alert speak about the same
        // assignments. Both depend on the current time at the call.
        if (shown->kind == Kind::assignments)
            return m_model.rows()
                .assignmentCounts(QDateTime::currentDateTimeUtc(), m_model->activeRealm(), m_model->hasTeam())
                .overdue;
        return false;
    case ProgressTextRole:
        if (shown->kind == Kind::today)
            if (const std::optional<double> share = m_model.rows().todayRow().copyShare)
                return kelvast::GermanFormat::percent(*share);
        return {};
    case CardBadgeRole:
        return shown->kind == Kind::today && m_model.rows().todayRow().unreleasedCard;
    case TrailRole:
        if (shown->kind == Kind::trip)
            return QVariant::fromValue(tripValues(shown->folder).trail);
        return {};
    case HasSingleRole:
        // The kind is tested first, so that rows without an adventure add no entry to the cache.
        return shown->kind == Kind::trip && tripValues(shown->folder).hasSingle;
    case CoverRole:
        if (shown->kind == Kind::trip)
            if (const std::optional<QString>& cover = tripValues(shown->folder).cover)
                return *cover;
        return {};
    case CoverImageRole:
        // Asking for this role is what starts the load. The first answer is usually empty, and a
        // dataChanged for this role follows once the picture is there.
        if (shown->kind == Kind::trip)
            if (const std::optional<QString>& cover = tripValues(shown->folder).cover)
                return coverImage(*cover, shown->folder);
        return {};
    case DepthRole:
        return shown->depth;
    case ExpansionRole:
        // An invalid value means that the row cannot be folded, which is different from either
        // fold state.
        return shown->expansion ? QVariant(*shown->expansion) : QVariant();
    default:
        return {};
    }
}

Qt::ItemFlags SidebarModel::flags(const QModelIndex& index) const
{
    const SidebarRow* shown = row(index);
    if (!shown)
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled;
    if (shown->tag)
        flags |= Qt::ItemIsSelectable;
    using Kind = SidebarRow::Kind;
    if (shown->kind == Kind::trip)
        flags |= Qt::ItemIsDragEnabled;
    // The placeholder takes drops as well, because in an empty group it is the row that invites
    // them. The rows named here must match those that groupAt() and the two drop methods accept.
    if (shown->kind == Kind::trip || shown->kind == Kind::section || shown->kind == Kind::placeholder
        || ManualCollectionRows::folderOf(*shown) || ProjectsSidebarSection::projectOf(*shown))
        flags |= Qt::ItemIsDropEnabled;
    return flags;
}

QStringList SidebarModel::mimeTypes() const
{
    // Plain text carries adventures, as mimeData() writes them; the URI list is the usual form of
    // files dragged in from other programs.
    return {plainText, QStringLiteral("text/uri-list")};
}

// Rows other than trips are passed over, and null means there is nothing to drag. The caller takes
// over the new object.
QMimeData* SidebarModel::mimeData(const QModelIndexList& indexes) const
{
    QStringList folders;
    for (const QModelIndex& index : indexes)
        if (const SidebarRow* shown = row(index); shown && shown->kind == SidebarRow::Kind::trip)
            folders.append(shown->folder);
    if (folders.isEmpty())
        return nullptr;
    auto* data = new QMimeData;
    data->setText(folders.join(QLatin1Char('\n')));
    return data;
}

Qt::DropActions SidebarModel::supportedDropActions() const
{
    return Qt::CopyAction | Qt::MoveAction;
}

Qt::DropActions SidebarModel::supportedDragActions() const
{
    // Copy alone is offered, so a finished drag gives the view no cause to remove the source row.
    // The row changes its place through the rebuild after the move.
    return Qt::CopyAction;
}

// Empty means that the row takes no adventures. A prepared row has a group too but is left out
// here, just as flags() gives it no drop.
QString SidebarModel::groupAt(const QModelIndex& parent) const
{
    const SidebarRow* target = row(parent);
    if (!target)
        return {};
    using Kind = SidebarRow::Kind;
    if (target->kind == Kind::section || target->kind == Kind::trip || target->kind == Kind::placeholder)
        return target->groupID;
    return {};
}

bool SidebarModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int, int, const QModelIndex& parent) const
{
    // A collection or project row decides by itself and does not fall through to the group test,
    // so text naming adventures is judged there by the paths its helper finds.
    if (const SidebarRow* target = row(parent)) {
        if (ManualCollectionRows::folderOf(*target))
            return data && m_model && !ManualCollectionRows::droppedPaths(m_model, *data).isEmpty();
        if (ProjectsSidebarSection::projectOf(*target))
            return data && m_model && !ProjectsSidebarSection::droppedPaths(m_model, *data).isEmpty();
    }
    return data && data->hasText() && !groupAt(parent).isEmpty() && !adventureFolders(data->text()).isEmpty();
}

bool SidebarModel::dropMimeData(const QMimeData* data, Qt::DropAction, int, int, const QModelIndex& parent)
{
    if (const SidebarRow* target = row(parent)) {
        if (const std::optional<QUuid> folder = ManualCollectionRows::folderOf(*target)) {
            // The mark is taken away before the drop is tried, so it does not stay behind when the
            // drop is refused.
            setDropTarget(std::nullopt);
            return data && m_model && ManualCollectionRows::drop(m_model, *data, *folder);
        }
        if (const std::optional<QUuid> project = ProjectsSidebarSection::projectOf(*target)) {
            setProjectDropTarget(std::nullopt);
            return data && m_model && ProjectsSidebarSection::acceptDrop(m_model, *data, *project);
        }
    }
    const QString group = groupAt(parent);
    if (!data || !data->hasText() || group.isEmpty() || !m_model)
        return false;
    // False when no line names a known adventure, even though the row itself would take one.
    return dropFolders(data->text(), group);
}

} // namespace quorvel
