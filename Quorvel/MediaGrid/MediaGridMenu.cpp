// The context menu of a tile of the media grid: viewing, Quick Look,
// rating, the editing programs, assignments, the page's cover, collections,
// projects, the portfolio and the file manager. An entry whose condition
// fails is left out, never shown disabled.

#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/MediaGrid/MediaGrid.h"

#include "Quorvel/AssignmentViews/AddToAssignmentMenu.h"
#include "Quorvel/Components/AddToFolderMenu.h"
#include "Quorvel/EditorApp/EditorApp.h"
#include "Quorvel/LibraryViews/LibraryPartSources.h"
#include "Quorvel/OrganizeStores/RecordingUsesModel.h"
#include "Quorvel/ProjectViews/ProjectMenus.h"
#include "Quorvel/UnsplashViews/UnsplashMarkMenuItems.h"
#include "Quorvel/WindowState/GridWindowModel.h"
#include "Quorvel/WindowState/SelectionRequestModel.h"
#include "Quorvel/WindowState/SidebarSelection.h"
#include "Quorvel/WindowState/WorkingModeModel.h"
#include "core/GermanFormat.h"
#include "core/PlatformWords.h"
#include "core/RelativePath.h"
#include "core/UsageMode.h"
#include "platform/FileReveal.h"
#include "tasks/Assignment.h"

#include <QContextMenuEvent>
#include <QMenu>

namespace quorvel {

namespace detail_mediagridmenu {

// Builds the menu for one tile out of groups that each test their own conditions. contextMenuEvent
// finds the tile for a mouse or keyboard request, menu() asks menuItems which items are meant and
// fills a new QMenu, and helpers add the editor, usage and collection entries. The items an entry
// works on are copied when the menu is built, while the programs and the page's actions are looked
// up again when an entry is triggered. Programs are reached through the functions in m_programs,
// which setPrograms can replace as a whole.
QList<QUrl> fileUrls(const QList<MediaItem>& items)
{
    QList<QUrl> urls;
    urls.reserve(items.size());
    for (const MediaItem& item : items)
        urls.append(QUrl::fromLocalFile(item.url()));
    return urls;
}

// item.url() is a local path as text, so it goes out unchanged here, while fileUrls has to wrap it
// with QUrl::fromLocalFile.
QStringList filePaths(const QList<MediaItem>& items)
{
    QStringList paths;
    paths.reserve(items.size());
    for (const MediaItem& item : items)
        paths.append(item.url());
    return paths;
}

/// The rating keys of the items in menu order; items without one skipped.
QStringList ratingKeys(const QList<MediaItem>& items)
{
    QStringList keys;
    for (const MediaItem& item : items)
        if (const std::optional<QString> key = item.ratingKey())
            keys.append(*key);
    return keys;
}

} // namespace detail_mediagridmenu

// The set that acts on the real system: installed programs, opening files and the file manager.
MediaGrid::Programs MediaGrid::Programs::system()
{
    Programs programs;
    programs.photoProgram = [] { return currentEditorApp(); };
    programs.installed = [](EditorApp app) { return isInstalled(app); };
    programs.open = [](EditorApp app, const QList<QUrl>& urls) { quorvel::openOrTell(app, urls); };
    programs.reveal = [](const QStringList& paths) { kelvast::platform::FileReveal::showItems(paths); };
    return programs;
}

// Functions may be empty: without `installed` both editor entries are left out, without
// `photoProgram` only the one for photos. A menu that is already open uses the new set, because
// its entries read m_programs when triggered.
void MediaGrid::setPrograms(Programs programs)
{
    m_programs = std::move(programs);
}

// A click inside the selection means the whole selection, a click outside it only the clicked
// item, and the selection itself stays as it is. With A and B selected, a click on C gives C
// alone. The result is never empty, which menu() needs for its first() calls.
QList<MediaItem> MediaGrid::menuItems(const MediaItem& clicked) const
{
    if (m_model && m_model.window()->gridSelection().contains(clicked.id())) {
        QList<MediaItem> selected = selectedItems();
        if (!selected.isEmpty())
            return selected;
    }
    return {clicked};
}

// Only builds the menu; showing and deleting it is up to the caller, as contextMenuEvent does. The
// entries are connected with the grid as context, so they do nothing once it is destroyed.
QMenu* MediaGrid::menu(const MediaItem& clicked, QWidget* parent)
{
    using namespace detail_mediagridmenu;
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("mediaGridMenu"));
    const QList<MediaItem> items = menuItems(clicked);
    const qsizetype n = items.size();
    const QPointer<MediaGrid> self(this);
    const RatingChangesPointer model(m_model.ratingChanges());

    QAction* view = menu->addAction(n < 2 ? QStringLiteral("Ansehen und bewerten")
                                          : kelvast::GermanFormat::number(n) + QStringLiteral(" ansehen und bewerten"));
    // A single item is passed without a list, several with the whole list and its first item as
    // the start.
    connect(view, &QAction::triggered, this,
            [this, items] { openViewer(items.first(), items.size() < 2 ? std::nullopt : std::optional(items)); });
    // Shows the clicked item, even when the other entries act on a larger selection.
    QAction* look = menu->addAction(kelvast::PlatformWords::word(QStringLiteral("Quick Look")));
    connect(look, &QAction::triggered, this, [this, url = clicked.url()] { setPreview(url); });

    const QStringList keys = ratingKeys(items);
    // One item with a rating key is enough for the submenu, and rate() is then given all the
    // items, including those without a key.
    if (!keys.isEmpty()) {
        QMenu* rate = menu->addMenu(QStringLiteral("Bewerten"));
        const auto addRating = [&](const QString& label, std::optional<qint64> stars) {
            QAction* entry = rate->addAction(label);
            connect(entry, &QAction::triggered, this, [model, items, stars] {
                if (model)
                    model->rate(items, stars);
            });
        };
        // The label repeats the star character, so 3 gives three stars.
        for (int stars = 1; stars <= 5; ++stars)
            addRating(QString(stars, QChar(0x2605)), stars);
        rate->addSeparator();
        // The same values the keys X and 0 give: −1 here, and no value for the entry after it.
        addRating(QStringLiteral("Ausschuss"), -1);
        addRating(QStringLiteral("Ohne Bewertung"), std::nullopt);
    }
    menu->addSeparator();

    addEditorEntries(*menu, items);
    if (m_model && kelvast::profile(m_model.mode()->usageMode()).shows(kelvast::ModeProfile::Area::assignments))
        AddToAssignmentMenu::add(*menu, m_model.planFaces() ? *m_model.planFaces() : ContentPlanFaces{}, items);
    if (n == 1)
        addUsageMenu(*menu, items.first());

    // Both the test and the action use the clicked item and not the selection, since a page has
    // one cover. A video gets no entry.
    if (m_actions.setCover && !clicked.isVideo()) {
        menu->addSeparator();
        QAction* cover = menu->addAction(QStringLiteral("Als Titelbild"));
        // The action is looked up on trigger, so one the page has replaced meanwhile is the one
        // that runs, and one it has taken away does nothing.
        connect(cover, &QAction::triggered, this, [self, clicked] {
            if (self && self->m_actions.setCover)
                self->m_actions.setCover(clicked);
        });
    }
    // The collection group works with rating keys, so it needs at least one.
    if (!keys.isEmpty())
        addCollectionGroup(*menu, items);

    menu->addSeparator();
    QAction* reveal = menu->addAction(QStringLiteral("Im ") + kelvast::PlatformWords::word(QStringLiteral("Finder"))
                                      + QStringLiteral(" zeigen"));
    connect(reveal, &QAction::triggered, this, [this, paths = filePaths(items)] {
        if (m_programs.reveal)
            m_programs.reveal(paths);
    });
    return menu;
}

// Photos and videos go to different programs, so a mixed selection can get two entries. Three
// photos and one video give one entry with the number 3 and one for DaVinci without a number.
void MediaGrid::addEditorEntries(QMenu& menu, const QList<MediaItem>& items)
{
    using namespace detail_mediagridmenu;
    QList<MediaItem> photos;
    QList<MediaItem> videos;
    for (const MediaItem& item : items)
        (item.isVideo() ? videos : photos).append(item);
    // A missing `installed` function counts as "not installed".
    const auto installed = [this](EditorApp app) { return m_programs.installed && m_programs.installed(app); };
    if (!photos.isEmpty() && m_programs.photoProgram) {
        // Asked here for the label and the installed test only; the trigger asks again.
        const EditorApp app = m_programs.photoProgram();
        if (installed(app)) {
            const QString name = label(app);
            QAction* entry = menu.addAction(photos.size() < 2 ? QStringLiteral("In ") + name + QStringLiteral(" öffnen")
                                                              : kelvast::GermanFormat::number(photos.size())
                                                    + QStringLiteral(" in ") + name + QStringLiteral(" öffnen"));
            connect(entry, &QAction::triggered, this, [this, urls = fileUrls(photos)] {
                // The program as chosen at this moment.
                if (m_programs.photoProgram && m_programs.open)
                    m_programs.open(m_programs.photoProgram(), urls);
            });
        }
    }
    if (!videos.isEmpty() && installed(EditorApp::davinci)) {
        QAction* entry = menu.addAction(videos.size() < 2 ? QStringLiteral("In DaVinci öffnen")
                                                          : kelvast::GermanFormat::number(videos.size())
                                                + QStringLiteral(" in DaVinci öffnen"));
        connect(entry, &QAction::triggered, this, [this, urls = fileUrls(videos)] {
            if (m_programs.open)
                m_programs.open(EditorApp::davinci, urls);
        });
    }
}

// Called for a single item only. No submenu appears if the item has no rating key, the key does
// not form a relative path, or no assignment uses it.
void MediaGrid::addUsageMenu(QMenu& menu, const MediaItem& item)
{
    const std::optional<QString> key = item.ratingKey();
    if (!key || !m_model)
        return;
    const std::optional<kelvast::RelativePath> path = kelvast::RelativePath::make(*key);
    if (!path)
        return;
    const QList<AssignmentEntry> entries = m_model.uses()->assignmentsUsing(*path);
    if (entries.isEmpty())
        return;
    QMenu* usage = menu.addMenu(entries.size() == 1 ? QStringLiteral("Verwendet in 1 Auftrag")
                                                    : QStringLiteral("Verwendet in ") + QString::number(entries.size())
                                        + QStringLiteral(" Aufträgen"));
    const SelectionRequestPointer model(m_model.selection());
    for (const AssignmentEntry& entry : entries) {
        QAction* action = usage->addAction(entry.assignment.title + QStringLiteral(" · ")
                                           + kelvast::tasks::label(entry.assignment.status));
        // The id is copied into the function, because the list of entries ends with this call
        // while the menu lives on. The model pointer is tested on trigger for the same reason.
        connect(action, &QAction::triggered, this, [model, id = entry.id()] {
            if (model)
                model->setRequestedSelection(SidebarSelection::assignment(id));
        });
    }
}

void MediaGrid::addCollectionGroup(QMenu& menu, const QList<MediaItem>& items)
{
    // Can be shorter than the items: those without a rating key are missing from the paths given
    // to the submenus, but the remove action still receives them.
    const QStringList paths = detail_mediagridmenu::ratingKeys(items);
    menu.addSeparator();
    AddToFolderMenu::add(menu, manualCollections(m_model.pages()), paths, std::nullopt);
    AddToProjectMenu::add(menu, m_model.planFaces() ? *m_model.planFaces() : ContentPlanFaces{}, paths);
    UnsplashMarkMenuItems::add(menu, m_model.unsplash(), m_model ? m_model.mode()->workSetup() : kelvast::WorkSetup{},
                               paths);
    if (m_actions.removeFromFolder) {
        QAction* remove = menu.addAction(m_actions.removeTitle);
        const QPointer<MediaGrid> self(this);
        connect(remove, &QAction::triggered, this, [self, items] {
            if (!self || !self->m_actions.removeFromFolder)
                return;
            // The page's action may change the grid's items; it runs on a copy.
            const auto removeFromFolder = self->m_actions.removeFromFolder;
            // The page's action runs before the selection is touched. It may destroy the grid or
            // its model, so both are tested again afterwards.
            removeFromFolder(items);
            if (!self || !self->m_model)
                return;
            // Starts from the selection as it is now and takes out only the removed items: {a, b,
            // c} without a and b leaves {c}. Removing an item that was not selected leaves the
            // selection as it was.
            QSet<QString> selection = self->m_model.window()->gridSelection();
            for (const MediaItem& item : items)
                selection.remove(item.id());
            self->setSelection(selection);
        });
    }
    // Counts the paths and not the items, so two items of which one has a key still get the line.
    if (paths.size() == 1 && m_model) {
        const QList<kelvast::LogicalFolder> folders = m_model.uses()->foldersHolding(paths.first());
        if (!folders.isEmpty()) {
            QStringList names;
            for (const kelvast::LogicalFolder& folder : folders)
                names.append(folder.name);
            const QString count = folders.size() == 1 ? QStringLiteral("1 Sammlung")
                                                      : QString::number(folders.size()) + QStringLiteral(" Sammlungen");
            QAction* line =
                menu.addAction(QStringLiteral("In ") + count + QStringLiteral(": ") + names.join(QStringLiteral(", ")));
            // The line only informs, for example "In 2 Sammlungen: A, B", and has no action behind
            // it.
            line->setEnabled(false);
        }
    }
}

// An index of −1 stands for "no tile" on both ways through.
void MediaGrid::contextMenuEvent(QContextMenuEvent* event)
{
    qsizetype index = -1;
    QPoint at = event->globalPos();
    if (event->reason() == QContextMenuEvent::Keyboard) {
        // The menu key opens the menu of the keyboard's tile: the anchor
        // when it is selected, else the first selected item.
        const QList<MediaItem> selected = selectedItems();
        // The anchor can be set without being selected, or name an item that is no longer in the
        // grid; in both cases the index stays −1 and the first selected item is tried.
        if (m_anchor && m_model && m_model.window()->gridSelection().contains(*m_anchor))
            index = m_firstOf.value(*m_anchor, -1);
        if (index < 0 && !selected.isEmpty())
            index = m_firstOf.value(selected.first().id(), -1);
        // A keyboard request has no pointer position to go by, so the menu opens at the middle of
        // the tile.
        if (index >= 0)
            at = mapToGlobal(tileRect(index).center().toPoint());
    } else {
        index = tileAt(event->pos());
    }
    if (index < 0) {
        // Between tiles, or with nothing selected on the keyboard, the event is left to the parent
        // widget.
        event->ignore();
        return;
    }
    QMenu* shown = menu(m_ordered[index], this);
    // popup() returns at once and the menu outlives this call, so it has to delete itself on
    // closing. Its entries hold copies of the items, so m_ordered may change while it is open.
    shown->setAttribute(Qt::WA_DeleteOnClose);
    shown->popup(at);
    event->accept();
}

} // namespace quorvel
