/*
 * Shows the viewer's title bar: name, meta line, toggles for formats and versions, two menus and
 * the close button. What depends on the item is derived in rebuild(), which runs after new values,
 * new programs, a flipped toggle, and changes of uses or usage mode. rebuild() marks the two menus
 * stale; fillStaleMenus() fills them when one is about to show, is open already, or is asked for
 * through its accessor. Menu entries act through the close and quickLook callbacks, the program
 * hooks and the selection request.
 */
#include "Quorvel/ViewerBars/ViewerHeader.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"

#include "Quorvel/AssignmentViews/AddToAssignmentMenu.h"
#include "Quorvel/AssignmentViews/AssignmentWiring.h"
#include "Quorvel/Components/AddToFolderMenu.h"
#include "Quorvel/Components/GermanDate.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/Design/TextLines.h"
#include "Quorvel/LibraryViews/LibraryPartSources.h"
#include "Quorvel/ProjectViews/ProjectMenus.h"
#include "Quorvel/UnsplashViews/UnsplashLines.h"
#include "Quorvel/UnsplashViews/UnsplashMarkMenuItems.h"
#include "Quorvel/WindowState/SelectionRequestModel.h"
#include "Quorvel/WindowState/SidebarSelection.h"
#include "Quorvel/WindowState/WorkingModeModel.h"
#include "core/PlatformWords.h"
#include "core/UsageMode.h"
#include "library/EditedVersionIndex.h"
#include "platform/FileReveal.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace quorvel {

namespace detail_viewerheader {

// Empty both for an item without a key and for a key from which RelativePath makes no path, so
// callers have one check for both.
std::optional<kelvast::RelativePath> pathOf(const MediaItem& item)
{
    const std::optional<QString> key = item.ratingKey();
    return key ? kelvast::RelativePath::make(*key) : std::nullopt;
}

QString finderWord()
{
    return kelvast::PlatformWords::word(QStringLiteral("Finder"));
}

// Empties a menu without deleting anything at once: a rebuild can run
// while one of its entries is being triggered.
void empty(QMenu* menu)
{
    // actions() returns a copy, so removing inside the loop does not disturb it. Removal comes at
    // once and deletion later, so the menu is empty for the refill while a triggered action lives
    // on until control is back in the event loop.
    for (QAction* action : menu->actions()) {
        menu->removeAction(action);
        // The entry of a submenu belongs to that submenu, not to this menu, and goes with it in
        // the loop below.
        if (action->parent() == menu)
            action->deleteLater();
    }
    for (QMenu* sub : menu->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly))
        sub->deleteLater();
}

} // namespace detail_viewerheader

using detail_viewerheader::pathOf;

// photoProgram asks anew at each call, so the program is looked up whenever a rebuild or refill
// needs it. The members are plain functions that setPrograms() can replace, even with empty ones,
// so their callers test them first.
ViewerHeader::Programs ViewerHeader::Programs::system()
{
    Programs programs;
    programs.photoProgram = [] { return currentEditorApp(); };
    programs.installed = [](EditorApp app) { return isInstalled(app); };
    programs.open = [](EditorApp app, const QList<QUrl>& urls) { quorvel::openOrTell(app, urls); };
    programs.reveal = [](const QStringList& paths) { kelvast::platform::FileReveal::showItems(paths); };
    return programs;
}

ViewerHeader::ViewerHeader(const MediaGridFaces& model, ViewerFlag showsFormats, ViewerFlag showsVersions,
                           QWidget* parent)
    : QWidget(parent), m_model(model), m_uses(m_model.uses()), m_showsFormats(std::move(showsFormats)),
      m_showsVersions(std::move(showsVersions)), m_programs(Programs::system())
{
    setObjectName(QStringLiteral("ViewerHeader"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(24, 12, 24, 12);
    row->setSpacing(10);

    auto* title = new QVBoxLayout;
    title->setSpacing(3);
    m_name = new ClampedText(QString(), Font::text(14, Font::Weight::semibold), Palette::ink(), 1, this);
    title->addWidget(m_name);
    auto* metaRow = new QHBoxLayout;
    metaRow->setSpacing(0);
    m_meta = new ClampedText(QString(), Font::text(12), Palette::inkMuted(), 1, this);
    metaRow->addWidget(m_meta, 0, Qt::AlignVCenter);
    m_separator = makeLabel(QStringLiteral(" · "), Font::text(12), Palette::inkMuted(), this);
    metaRow->addWidget(m_separator, 0, Qt::AlignVCenter);
    auto* versions = new QToolButton(this);
    versions->setObjectName(QStringLiteral("VersionsToggle"));
    versions->setCheckable(true);
    versions->setAutoRaise(true);
    versions->setCursor(Qt::PointingHandCursor);
    versions->setFont(Font::text(12, Font::Weight::semibold));
    versions->setToolTip(QStringLiteral("Original und Fassungen nebeneinander, zum Durchblättern"));
    versions->setStyleSheet(
        QStringLiteral("QToolButton { color: %1; border: none; background: transparent; padding: 0; }")
            .arg(Palette::css(Palette::ink())));
    // The flag, not the button, holds the state: the click toggles the checked state, but
    // rebuild() sets it again from the flag. Flipping comes first so that rebuild() shows the new
    // value, and listeners of flagsChanged() find the header up to date.
    connect(versions, &QToolButton::clicked, this, [this] {
        m_showsVersions.flip();
        rebuild();
        emit flagsChanged();
    });
    m_versions = versions;
    metaRow->addWidget(m_versions, 0, Qt::AlignVCenter);
    metaRow->addStretch(1);
    title->addLayout(metaRow);
    title->addWidget(new AssignmentMessageLine(m_model.planFaces() ? *m_model.planFaces() : ContentPlanFaces{}, this));
    m_unsplash = new UnsplashLine(m_model.unsplash(), this);
    title->addWidget(m_unsplash);
    row->addLayout(title, 1);
    row->addSpacing(16);

    auto* controls = new QHBoxLayout;
    controls->setSpacing(4);
    m_formats = new ToolbarIconButton(QStringLiteral("crop"), QStringLiteral("Formate"), buttonSize, this);
    m_formats->setCheckable(true);
    m_formats->setToolTip(QStringLiteral("Formate: Ausschnitte für 4:5, 9:16, 1:1 und 16:9 zeigen und verschieben"));
    m_formats->setAccessibleDescription(
        QStringLiteral("Zeigt die Leiste mit den Formaten und einen Rahmen auf dem Bild"));
    connect(m_formats, &QAbstractButton::clicked, this, [this] {
        m_showsFormats.flip();
        rebuild();
        emit flagsChanged();
    });
    controls->addWidget(m_formats);

    m_addMenu = new QMenu(this);
    m_add = new ToolbarMenuButton(QStringLiteral("plus.rectangle.on.rectangle"), QStringLiteral("Hinzufügen zu …"),
                                  m_addMenu, buttonSize, this);
    m_add->setToolTip(QStringLiteral("Hinzufügen zu …: in einen Auftrag oder eine Sammlung legen. Nur Verweise, die "
                                     "Datei bleibt, wo sie ist."));
    controls->addWidget(m_add);

    m_openMenu = new QMenu(this);
    m_open = new ToolbarMenuButton(QStringLiteral("arrow.up.forward.app"), QStringLiteral("Öffnen in"), m_openMenu,
                                   buttonSize, this);
    controls->addWidget(m_open);
    // Filling on aboutToShow spares a quick step through many photos the work of building entries.
    // Qt emits it before the menu appears, so the entries are there in time.
    connect(m_addMenu, &QMenu::aboutToShow, this, &ViewerHeader::fillStaleMenus);
    connect(m_openMenu, &QMenu::aboutToShow, this, &ViewerHeader::fillStaleMenus);

    m_close = new ToolbarIconButton(QStringLiteral("xmark"), QStringLiteral("Schließen"), buttonSize, this);
    m_close->setToolTip(QStringLiteral("Schließen (Esc)"));
    connect(m_close, &QAbstractButton::clicked, this, [this] {
        if (close)
            close();
    });
    controls->addWidget(m_close);
    row->addLayout(controls);
    row->setAlignment(controls, Qt::AlignVCenter);

    // Uses feed the counts and the "Steckt in" entries, the usage mode decides whether assignments
    // are offered. Either may change while a photo stays on show.
    if (m_uses)
        m_uses->connectUsesChanges(this, [this] { rebuild(); });
    if (m_model)
        m_model.mode()->connectUsageModeChanges(this, [this] { rebuild(); });
    // Comes last, because it writes to the widgets made above.
    rebuild();
}

// Equal values return early; otherwise each repeated call would mark both menus stale and fill an
// open one again.
void ViewerHeader::setValues(const Values& values)
{
    if (values == m_values)
        return;
    m_values = values;
    rebuild();
}

void ViewerHeader::setPrograms(Programs programs)
{
    m_programs = std::move(programs);
    rebuild();
}

Curve ViewerHeader::toggleMotion()
{
    return Motion::pick(Motion::gentle);
}

// The position is always there; the date is left out when missing and a count when it is 0.
// Without a date, position "3/40", one assignment and two collections give "3/40 · in 1 Auftrag ·
// in 2 Sammlungen".
QString ViewerHeader::metaLine(const MediaItem& item, const QString& position, qsizetype assignments,
                               qsizetype collections)
{
    QStringList parts;
    if (const std::optional<QDateTime> date = item.date())
        parts << GermanDate::weekdayDayMonth(*date) + QStringLiteral(", ") + GermanDate::time(*date);
    parts << position;
    if (assignments == 1)
        parts << QStringLiteral("in 1 Auftrag");
    else if (assignments > 1)
        parts << QStringLiteral("in ") + QString::number(assignments) + QStringLiteral(" Aufträgen");
    if (collections == 1)
        parts << QStringLiteral("in 1 Sammlung");
    else if (collections > 1)
        parts << QStringLiteral("in ") + QString::number(collections) + QStringLiteral(" Sammlungen");
    return parts.join(QStringLiteral(" · "));
}

QString ViewerHeader::statusWord(kelvast::tasks::AssignmentStatus status)
{
    return kelvast::tasks::label(status);
}

// The chosen photo program counts for photos only; a video has a fixed program of its own.
EditorApp ViewerHeader::program(const MediaItem& item, EditorApp photoProgram)
{
    return item.isVideo() ? EditorApp::davinci : photoProgram;
}

QString ViewerHeader::openTooltip(EditorApp program)
{
    return QStringLiteral("Öffnen in: ") + detail_viewerheader::finderWord() + QStringLiteral(", ") + label(program)
        + QStringLiteral(" oder Quick Look (Leertaste)");
}

void ViewerHeader::rebuild()
{
    const MediaItem& item = m_values.item;
    const std::optional<kelvast::RelativePath> path = pathOf(item);
    qsizetype assignments = 0;
    qsizetype collections = 0;
    if (path && m_uses) {
        assignments = m_uses->assignmentsUsing(*path).size();
        collections = m_uses->foldersHolding(path->string()).size();
    }
    m_name->setText(item.name());
    m_meta->setText(metaLine(item, m_values.position, assignments, collections));

    const bool hasVersions = m_values.versions >= 1;
    const bool shown = m_showsVersions.value();
    const QString versionsLabel = kelvast::EditedVersionIndex::versionsLabel(m_values.versions);
    m_separator->setVisible(hasVersions);
    m_versions->setVisible(hasVersions);
    // The trailing arrow stands only while the strip is closed, as a sign that a click opens it.
    // The accessible name leaves it out.
    m_versions->setText(shown ? versionsLabel : versionsLabel + QStringLiteral(" ›"));
    m_versions->setAccessibleName(versionsLabel);
    m_versions->setAccessibleDescription(shown ? QStringLiteral("Schließt die Leiste mit Original und Fassungen")
                                               : QStringLiteral("Zeigt Original und Fassungen als Leiste"));
    m_versions->setChecked(shown);
    m_unsplash->setPath(item.ratingKey());

    const bool hasKey = item.ratingKey().has_value();
    m_formats->setVisible(hasKey);
    m_formats->setChecked(m_showsFormats.value());
    m_formats->setSelected(m_showsFormats.value());
    m_add->setVisible(hasKey);
    m_open->setToolTip(
        openTooltip(program(item, m_programs.photoProgram ? m_programs.photoProgram() : EditorApp::lightroomClassic)));
    // A step to another photo leaves the menus to be filled when shown; one
    // open right now is filled at once.
    m_addMenuStale = true;
    m_openMenuStale = true;
    // The flags must be set before this call, because fillStaleMenus() skips a menu that is not
    // stale.
    if (m_addMenu->isVisible() || m_openMenu->isVisible())
        fillStaleMenus();
}

// Filling on demand changes the menu's content, not the values on show, hence the cast in a const
// accessor. A caller thus gets current entries even if the menu was never opened.
QMenu* ViewerHeader::addMenu() const
{
    const_cast<ViewerHeader*>(this)->fillStaleMenus();
    return m_addMenu;
}

QMenu* ViewerHeader::openMenu() const
{
    const_cast<ViewerHeader*>(this)->fillStaleMenus();
    return m_openMenu;
}

// exchange() lowers each flag before the filling starts, so a menu is filled once per rebuild()
// however many callers ask, and a nested call does not fill the same menu again.
void ViewerHeader::fillStaleMenus()
{
    if (std::exchange(m_addMenuStale, false))
        fillAddMenu();
    if (std::exchange(m_openMenuStale, false))
        fillOpenMenu();
}

void ViewerHeader::fillAddMenu()
{
    detail_viewerheader::empty(m_addMenu);
    // The menu was emptied first, so without a model it stays empty instead of keeping old
    // entries.
    if (!m_model)
        return;
    const MediaItem& item = m_values.item;
    const std::optional<kelvast::RelativePath> path = pathOf(item);
    const QList<AssignmentEntry> entries = path && m_uses ? m_uses->assignmentsUsing(*path) : QList<AssignmentEntry>{};
    const std::optional<QString> key = item.ratingKey();
    const QList<kelvast::LogicalFolder> folders =
        key && m_uses ? m_uses->foldersHolding(*key) : QList<kelvast::LogicalFolder>{};
    // Copied into the lambdas below, which test it when their entry is triggered.
    const SelectionRequestPointer model(m_model.selection());
    if (!entries.isEmpty() || !folders.isEmpty()) {
        m_addMenu->addSection(QStringLiteral("Steckt in"));
        for (const AssignmentEntry& entry : entries) {
            const QUuid id = entry.id();
            QAction* action = m_addMenu->addAction(entry.assignment.title + QStringLiteral(" · ")
                                                   + statusWord(entry.assignment.status));
            // id and model are copies held by the lambda: the list of entries is gone by then, and
            // nothing after close() reads the header. The viewer closes before the sidebar is
            // asked to move to the assignment.
            connect(action, &QAction::triggered, this, [this, model, id] {
                if (close)
                    close();
                if (model)
                    model->setRequestedSelection(SidebarSelection::assignment(id));
            });
        }
        for (const kelvast::LogicalFolder& folder : folders) {
            const QUuid id = folder.id;
            QAction* action = m_addMenu->addAction(folder.name + QStringLiteral(" · Sammlung"));
            connect(action, &QAction::triggered, this, [this, model, id] {
                if (close)
                    close();
                if (model)
                    model->setRequestedSelection(SidebarSelection::logicalFolder(id));
            });
        }
    }
    const QStringList keys = key ? QStringList{*key} : QStringList{};
    const ContentPlanFaces plan = m_model.planFaces() ? *m_model.planFaces() : ContentPlanFaces{};
    // A change of the usage mode marks this menu stale through rebuild(), so the offer follows the
    // mode.
    if (kelvast::profile(m_model.mode()->usageMode()).shows(kelvast::ModeProfile::Area::assignments))
        AddToAssignmentMenu::add(*m_addMenu, plan, {item});
    AddToFolderMenu::add(*m_addMenu, manualCollections(m_model.pages()), keys, std::nullopt);
    AddToProjectMenu::add(*m_addMenu, plan, keys);
    UnsplashMarkMenuItems::add(*m_addMenu, m_model.unsplash(), m_model.mode()->workSetup(), keys);
}

void ViewerHeader::fillOpenMenu()
{
    detail_viewerheader::empty(m_openMenu);
    const MediaItem& item = m_values.item;
    const EditorApp app =
        program(item, m_programs.photoProgram ? m_programs.photoProgram() : EditorApp::lightroomClassic);
    // An unreachable item keeps its entries, but they are disabled.
    const bool reachable = !m_values.unreachable;
    // A local path despite the name: reveal takes it as it is, open gets it through
    // QUrl::fromLocalFile(). The lambdas copy it, so they act on the photo the menu was filled
    // for, even if m_values changes first.
    const QString url = item.url();

    QAction* reveal =
        m_openMenu->addAction(QStringLiteral("Im ") + detail_viewerheader::finderWord() + QStringLiteral(" zeigen"));
    reveal->setEnabled(reachable);
    connect(reveal, &QAction::triggered, this, [this, url] {
        if (m_programs.reveal)
            m_programs.reveal({url});
    });
    // The entry is left out when the program is not installed or no installed hook is set. The app
    // is fixed at filling time, so label and action name the same program.
    if (m_programs.installed && m_programs.installed(app)) {
        QAction* open = m_openMenu->addAction(QStringLiteral("In ") + label(app) + QStringLiteral(" öffnen"));
        open->setEnabled(reachable);
        connect(open, &QAction::triggered, this, [this, app, url] {
            if (m_programs.open)
                m_programs.open(app, {QUrl::fromLocalFile(url)});
        });
    }
    m_openMenu->addSeparator();
    QAction* look = m_openMenu->addAction(QStringLiteral("Quick Look"));
    look->setEnabled(reachable);
    // quickLook is looked up when triggered, so it can be set after the menu was filled.
    connect(look, &QAction::triggered, this, [this] {
        if (quickLook)
            quickLook();
    });
}

} // namespace quorvel
