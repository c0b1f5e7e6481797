#include "Quorvel/FolderViews/FolderPage.h"

#include "Quorvel/Components/DeleteFolderDialog.h"
#include "Quorvel/Components/Headers.h"
#include "Quorvel/Components/LibraryReachLine.h"
#include "Quorvel/Components/PageBar.h"
#include "Quorvel/Components/PageBarEnvironment.h"
#include "Quorvel/Components/StatusPill.h"
#include "Quorvel/Components/WeekStrip.h"
#include "Quorvel/Design/BrandMenu.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/LibraryStore/LibraryPagesModel.h"
#include "Quorvel/LibraryViews/LibraryPartSources.h"
#include "Quorvel/MediaGrid/MediaGrid.h"
#include "Quorvel/MediaGrid/MediaGridActions.h"
#include "Quorvel/MediaGrid/MediaPageHeader.h"
#include "Quorvel/OrganizeStores/CollectionChangesModel.h"
#include "Quorvel/Protection/Protection.h"
#include "Quorvel/WindowState/LibraryWindowModel.h"
#include "core/GermanFormat.h"
#include "core/LibraryReach.h"
#include "core/RunDetached.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSet>
#include <QVBoxLayout>

#include <utility>

namespace quorvel {

namespace detail_folderpage {

const QString countHelp = QStringLiteral("Nur Verweise: kein zusätzlicher Platz auf der SSD oder in OneDrive");

} // namespace detail_folderpage

FolderPage::Values FolderPage::values(const kelvast::LogicalFolder& folder, const QList<kelvast::LibraryFile>& files,
                                      const QList<kelvast::CollectionHit>& candidates,
                                      const std::optional<QString>& libraryFolder,
                                      const std::optional<QHash<kelvast::RelativePath, qint64>>& copies)
{
    Values values;
    const QList<kelvast::ResolvedReference> resolved = folder.resolve(files);
    // The hit table for the found references only: the first candidate of
    // a path wins.
    QHash<QString, qsizetype> hitOf;
    for (const kelvast::ResolvedReference& reference : resolved) {
        if (reference.isFound())
            hitOf.insert(std::get<kelvast::LibraryFile>(reference.value).path.string(), -1);
        else
            values.missing.append(reference.path());
    }
    if (!libraryFolder || hitOf.isEmpty())
        return values;
    qsizetype open = hitOf.size();
    for (qsizetype i = 0; i < candidates.size() && open > 0; ++i) {
        const auto it = hitOf.find(candidates[i].file.path.string());
        if (it != hitOf.end() && *it < 0) {
            *it = i;
            --open;
        }
    }
    QString root = *libraryFolder;
    while (root.size() > 1 && root.endsWith(QLatin1Char('/')))
        root.chop(1);
    const bool anyCopies = copies && !copies->isEmpty();
    for (const kelvast::ResolvedReference& reference : resolved) {
        if (!reference.isFound())
            continue;
        const auto& file = std::get<kelvast::LibraryFile>(reference.value);
        const qsizetype at = hitOf.value(file.path.string(), -1);
        if (at < 0)
            continue;
        const kelvast::CollectionHit& hit = candidates[at];
        const QString& path = file.path.string();
        const bool alert = anyCopies && copies->value(file.path, 0) == 1;
        values.items.append(MediaItem(path, root + QLatin1Char('/') + path, file.path.name(),
                                      hit.facts.kind == kelvast::MediaKind::video, hit.facts.captured, alert, path));
    }
    return values;
}

QString FolderPage::countText(qsizetype count)
{
    return count == 1 ? QStringLiteral("1 Aufnahme")
                      : kelvast::GermanFormat::number(count) + QStringLiteral(" Aufnahmen");
}

QString FolderPage::adventureText(const QString& adventureID, const std::optional<kelvast::Trip>& trip)
{
    if (trip)
        return trip->title;
    const QStringList parts = adventureID.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return parts.isEmpty() ? QString() : parts.last();
}

QString FolderPage::missingText(LibraryReadingsModel::State state, bool needsAccess)
{
    if (state == LibraryReadingsModel::State::offline)
        return kelvast::missingFiles(kelvast::libraryreach::fromNeedsAccess(needsAccess));
    return QStringLiteral("Unter diesen Pfaden liegt gerade nichts, vielleicht umbenannt oder verschoben. Der Verweis "
                          "bleibt, bis du ihn entfernst.");
}

FolderPage::FolderPage(const LibraryPagesFaces& model, const MediaGridFaces& grid, CollectionFactsModel* facts,
                       ManualCollectionsModel* collections, kelvast::LogicalFolder folder, QWidget* parent)
    : QWidget(parent), m_model(facts ? model : LibraryPagesFaces{}), m_gridModel(m_model ? grid : MediaGridFaces{}),
      m_facts(m_model ? facts : nullptr), m_collections(m_model ? collections : nullptr), m_folder(std::move(folder))
{
    setObjectName(QStringLiteral("FolderPage"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(24, 20, 24, 24);
    m_column->setSpacing(24);

    m_header = new MediaPageHeader(m_folder.name, {}, this);
    m_pill = new StatusPill(QString(), StatusPill::Style::alert, std::nullopt, false);
    m_header->addFactView(m_pill);
    m_adventure = new PageFactRow;
    m_header->addFactView(m_adventure);
    m_column->addWidget(m_header);

    m_empty =
        new EmptyState(QStringLiteral("Die Sammlung ist noch leer."),
                       QStringLiteral("Sie enthält nur Verweise, kopiert wird nichts."), std::nullopt, nullptr, this);
    m_column->addWidget(m_empty);

    m_missingSection = new QWidget(this);
    m_missingSection->setObjectName(QStringLiteral("missingSection"));
    m_missingColumn = new QVBoxLayout(m_missingSection);
    m_missingColumn->setContentsMargins(0, 0, 0, 0);
    m_missingColumn->setSpacing(8);
    QLabel* heading = makeLabel(QStringLiteral("Nicht gefunden"), Font::text(13, Font::Weight::semibold),
                                Palette::alert(), m_missingSection);
    m_missingColumn->addWidget(heading, 0, Qt::AlignLeft);
    m_missingNote = makeLabel(QString(), Font::text(12), Palette::inkMuted(), m_missingSection);
    m_missingNote->setObjectName(QStringLiteral("missingNote"));
    m_missingNote->setWordWrap(true);
    m_missingColumn->addWidget(m_missingNote);
    m_column->addWidget(m_missingSection);
    m_column->addStretch();

    m_removal = new DeleteFolderDialog(folderStoreRemoval(model.mode && model.library ? collections : nullptr), this);

    // The edit menu, filled anew each time it opens.
    m_edit = new PageBarButton(QStringLiteral("Bearbeiten"));
    m_edit->setObjectName(QStringLiteral("bearbeiten"));
    m_edit->setAccessibleName(QStringLiteral("Bearbeiten"));
    m_edit->setIcon(Symbols::icon(QStringLiteral("ellipsis.circle"), Palette::inkMuted()));
    m_edit->setToolTip(QStringLiteral("Umbenennen, einem Abenteuer zuordnen oder entfernen"));
    m_editMenu = new BrandMenu(m_edit);
    connect(m_editMenu, &QMenu::aboutToShow, this, &FolderPage::fillEditMenu);
    QPointer<PageBarButton> button(m_edit);
    QPointer<QMenu> menu(m_editMenu);
    connect(m_edit, &QAbstractButton::pressed, m_edit, [button, menu] {
        if (!button || !menu)
            return;
        button->setDown(false);
        menu->popup(button->mapToGlobal(QPoint(0, button->height())));
    });
    pageBarItem(this, QStringLiteral("bearbeiten"), m_edit);
    fillEditMenu();

    if (m_model) {
        if (m_collections)
            m_collections->connectListChanges(this, [this] { refresh(); });
        // The files, adventures and copy counts the derived values read.
        facts->followCollectionFacts(this, [this] { refresh(); });
        LibraryReadingsModel* library = m_model.library();
        library->connectFilesChanges(this, [this] { refresh(); });
        library->connectFolderChanges(this, [this] { refresh(); });
        library->connectStateChanges(this, [this] { showReach(); });
        library->connectNeedsAccessChanges(this, [this] { showReach(); });
    }
    refresh();
}

FolderPage::~FolderPage()
{
    m_working.cancel();
}

void FolderPage::refresh()
{
    if (m_model && m_collections)
        if (const kelvast::LogicalFolder* now = m_collections->list().folder(m_folder.id))
            m_folder = *now;
    if (!m_model || !m_facts) {
        Values values;
        values.missing = m_folder.items;
        present(std::move(values));
        return;
    }
    const LibraryReadingsModel& library = *m_model.library();
    kelvast::CollectionContext context = m_facts->collectionContext(kelvast::CollectionContext::Making::deferred);
    const std::optional<QString> libraryFolder = library.folder();
    if (m_facts->fitsAFrame(context)) {
        // A pass still on the pool is of no use any more.
        m_working.cancel();
        ++m_request;
        m_again = false;
        context.complete();
        m_isResolving = false;
        m_shownFolder = libraryFolder;
        present(values(m_folder, library.files(), context.candidates, libraryFolder, context.copies));
        return;
    }

    // Resolving the references and matching them with the candidates are
    // passes over every recording: on the pool, over the stores' facts as
    // they are now. Until the values are back the page keeps those it shows
    // for the same library folder, and shows none of another.
    m_isResolving = true;
    present(libraryFolder == m_shownFolder ? Values(m_values) : Values());
    m_shownFolder = libraryFolder;
    // A pass still running goes on: a burst of changes would otherwise stop
    // every pass before its end. The next pass starts when it is back, over
    // the facts as they are then.
    if (m_working.isRunning()) {
        m_again = true;
        return;
    }
    m_again = false;
    const int request = ++m_request;
    const QList<kelvast::LibraryFile> files = library.files();
    const QList<kelvast::Trip> trips = context.trips;
    QFuture<Values> working =
        kelvast::runDetached(kelvast::TaskPriority::userInitiated,
                             [folder = m_folder, files, context = std::move(context),
                              libraryFolder](const kelvast::DetachedStop& stop) mutable {
                                 if (stop.requested())
                                     return Values();
                                 context.complete();
                                 return values(folder, files, context.candidates, libraryFolder, context.copies);
                             });
    m_working = QFuture<void>(working);
    kelvast::whenFinished(
        this, working,
        [this, request, files, trips, libraryFolder, items = m_folder.items](const QFuture<Values>& done) {
            if (request != m_request || done.isCanceled() || done.resultCount() == 0 || !m_model || !m_facts)
                return;
            const bool again = std::exchange(m_again, false);
            // Values of a library that changed meanwhile, or of references that
            // changed, are dropped, and the page asks anew. The files are a
            // shared copy held here, so the same data means the same list. Values
            // of other facts that changed meanwhile show until the next pass.
            const LibraryReadingsModel& now = *m_model.library();
            if (m_facts->isCurrentLibrary(trips) && now.folder() == libraryFolder
                && now.files().constData() == files.constData() && now.files().size() == files.size()
                && items == m_folder.items) {
                present(done.result());
                if (!again) {
                    m_isResolving = false;
                    emit resolved();
                    return;
                }
            }
            refresh();
        });
}

void FolderPage::present(Values values)
{
    // The header: name, count of every reference, the missing pill, the adventure.
    m_header->setTitle(m_folder.name);
    const qsizetype count = m_folder.items.size();
    m_header->setFacts({PageFact{QStringLiteral("photo.on.rectangle"), countText(count), count, Palette::inkMuted(),
                                 detail_folderpage::countHelp}});
    m_pill->setText(kelvast::GermanFormat::number(values.missing.size()) + QStringLiteral(" nicht gefunden"));
    m_pill->setVisible(!values.missing.isEmpty());
    if (m_folder.adventureID) {
        const std::optional<kelvast::Trip> trip =
            m_model ? m_model.library()->trip(*m_folder.adventureID) : std::nullopt;
        m_adventure->setFacts({PageFact{QStringLiteral("mountain.2"), adventureText(*m_folder.adventureID, trip),
                                        std::nullopt, Palette::inkMuted(), QString()}});
        m_adventure->show();
    } else {
        m_adventure->setFacts({});
        m_adventure->hide();
    }

    const bool empty = m_folder.items.isEmpty();
    m_empty->setVisible(empty);
    if (empty)
        values = {};

    // The grid, made for the first items; it keeps its state while the
    // collection stays the same.
    if (!values.items.isEmpty() && !m_grid) {
        MediaGridActions actions;
        const CollectionChangesPointer model = m_model.collectionChanges();
        const QUuid id = m_folder.id;
        actions.removeFromFolder = [model, id](const QList<MediaItem>& items) {
            QStringList keys;
            for (const MediaItem& item : items)
                if (const std::optional<QString> key = item.ratingKey())
                    keys.append(*key);
            if (model)
                model->removeReferences(keys, id);
        };
        actions.removeTitle = QStringLiteral("Aus Sammlung entfernen");
        m_grid = new MediaGrid(m_model ? m_gridModel.faces() : MediaGridFaces{}, {}, false, actions, false, this);
        m_grid->setObjectName(QStringLiteral("grid"));
        m_column->insertWidget(m_column->indexOf(m_missingSection), m_grid);
    }
    if (m_grid) {
        if (values.items != m_values.items)
            m_grid->setItems(values.items);
        m_grid->setVisible(!values.items.isEmpty());
    }
    if (values.missing != m_values.missing || m_missingSection->isHidden() != values.missing.isEmpty())
        showMissing(values.missing);
    m_values = std::move(values);
    showReach();
}

void FolderPage::showMissing(const QList<kelvast::RelativePath>& missing)
{
    // Later: the button of a row may be the one whose click removed it.
    for (QWidget* row : std::as_const(m_missingRows)) {
        row->hide();
        row->deleteLater();
    }
    m_missingRows.clear();
    for (const kelvast::RelativePath& path : missing) {
        auto* row = new QWidget(m_missingSection);
        row->setObjectName(QStringLiteral("missingRow"));
        row->setAccessibleName(path.string());
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        const std::optional<kelvast::RelativePath> parent = path.parent();
        line->addWidget(new FileRow(path.name(), std::nullopt, parent ? parent->string() : QString(), false, row), 1);
        auto* remove = new LinkButton(QStringLiteral("Verweis entfernen"), false, row);
        const CollectionChangesPointer model = m_model.collectionChanges();
        const QUuid id = m_folder.id;
        const QString text = path.string();
        connect(remove, &QAbstractButton::clicked, this, [model, id, text] {
            if (model)
                model->removeReferences({text}, id);
        });
        line->addWidget(remove, 0, Qt::AlignVCenter);
        m_missingColumn->addWidget(row);
        m_missingRows.append(row);
    }
    m_missingSection->setVisible(!missing.isEmpty());
}

void FolderPage::showReach()
{
    const LibraryReadingsModel* library = m_model.library();
    const bool offline = library && library->state() == LibraryReadingsModel::State::offline;
    const QString text = library ? missingText(library->state(), library->needsAccess())
                                 : missingText(LibraryReadingsModel::State::notChosen, false);
    if (offline && m_reachLine && m_reachLine->text() == text)
        return;
    // Later: its own button may have brought the change.
    if (m_reachLine) {
        m_reachLine->hide();
        m_reachLine->deleteLater();
        m_reachLine = nullptr;
    }
    if (offline) {
        m_reachLine = new LibraryReachLine(libraryReachSource(m_model.faces()), text, m_missingSection);
        m_missingColumn->insertWidget(1, m_reachLine);
        m_missingNote->hide();
    } else {
        m_missingNote->setText(text);
        m_missingNote->show();
    }
}

void FolderPage::fillEditMenu()
{
    m_editMenu->clear();
    const LibraryFacesPointer model = m_model;
    const QUuid id = m_folder.id;
    m_editMenu->addAction(QStringLiteral("Umbenennen …"), this, [model, id] {
        if (model)
            model.window()->setFolderPrompt(FolderPrompt::renaming(id));
    });
    QMenu* adventures = m_editMenu->addMenu(QStringLiteral("Abenteuer"));
    const ManualCollectionsPointer collections = m_collections;
    adventures->addAction(QStringLiteral("Keins"), this, [collections, id] {
        if (collections)
            collections->setAdventure(id, std::nullopt);
    });
    adventures->addSeparator();
    if (m_model)
        for (const kelvast::Trip& trip : m_model.library()->trips()) {
            const QString label =
                trip.year ? trip.title + QStringLiteral(" · ") + QString::number(*trip.year) : trip.title;
            adventures->addAction(label, this, [collections, id, folder = trip.folder] {
                if (collections)
                    collections->setAdventure(id, folder);
            });
        }
    m_editMenu->addSeparator();
    m_editMenu->addAction(QStringLiteral("Sammlung entfernen …"), this, [this] {
        if (m_model && m_collections)
            if (const kelvast::LogicalFolder* now = m_collections->list().folder(m_folder.id))
                m_removal->setDeleting(*now);
    });
}

} // namespace quorvel
