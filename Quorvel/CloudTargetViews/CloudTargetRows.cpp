/*
 * Shows the further backup targets of a `CloudTargetsModel` as rows with menus, and sums up the
 * upload places per cloud side in one line. Both widgets subscribe to the model and reread it in
 * their `refresh()`. The row list then either updates texts in place or, when the target ids
 * changed, goes through `rebuild()`. Menu actions carry only a target's id, look the target up
 * again when triggered and write to the model; they do not touch the rows themselves. Adding a
 * target goes out through the setup binding instead.
 */
#include "Quorvel/CloudTargetViews/CloudTargetRows.h"

#include "Quorvel/AppModel/MakerServices.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/SettingsChrome/SettingsRows.h"
#include "Quorvel/SettingsChrome/SettingsSections.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel {

using kelvast::CloudConnection;
using kelvast::CloudProvider;
using kelvast::Realm;

namespace CloudTargetTexts {

QString realmLabel(Realm realm)
{
    return kelvast::title(realm);
}

QString rowTitle(const CloudConnection& connection)
{
    return connection.placeName + QStringLiteral(" · ") + realmLabel(connection.realm);
}

// The folder entry comes last and is present even when no provider is offered: two providers give
// "A, B, Ordner", an empty list gives just "Ordner".
QString addDetail(const QList<CloudProvider>& offered)
{
    QStringList names;
    for (const CloudProvider provider : offered)
        names << kelvast::cloudprovider::title(provider);
    // iCloud Drive has no Linux client: a folder another program keeps in
    // sync is "Anderer Ordner".
    names << QStringLiteral("Ordner");
    return names.join(QStringLiteral(", "));
}

QString removeTitle(const std::optional<CloudConnection>& pending)
{
    return (pending ? pending->placeName : QStringLiteral("Ziel")) + QStringLiteral(" entfernen?");
}

QString removeMessage()
{
    return QStringLiteral("Quorvel sichert dann nicht mehr dorthin. Beim Anbieter und im Ordner bleibt alles liegen.");
}

} // namespace CloudTargetTexts

// ---- CloudTargetRows ------------------------------------------------------------

CloudTargetRows::CloudTargetRows(CloudTargetsModel* targets, SetupBinding setup, bool followsRows, QWidget* parent)
    : QWidget(parent), m_model(targets), m_setup(std::move(setup)), m_followsRows(followsRows)
{
    setObjectName(QStringLiteral("CloudTargetRows"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The status lines compare with the library's last inventory: its
    // changes come too.
    if (targets)
        targets->connectTargetChanges(this, [this] { refresh(); });
    // The first call always ends in `rebuild()`, because there is no add row yet, even if the
    // target list is empty.
    refresh();
}

void CloudTargetRows::setOfferedProviders(Offered offered)
{
    m_offered = std::move(offered);
    refresh();
}

// Asked anew at each refresh and each opening of the add menu, so a changed offer shows up without
// recreating the widget.
QList<CloudProvider> CloudTargetRows::offeredProviders() const
{
    if (m_offered)
        return m_offered();
    return kelvast::CloudTargetsService::offeredProviders(MakerServices::providerSettings());
}

QMenu* CloudTargetRows::changeMenu(int index) const
{
    // `value()` gives null for an index out of range, where `at()` would assert.
    return m_changeMenus.value(index);
}

// The lookup by id keeps callers from acting on an outdated copy. It is also empty without a
// model, so a caller that gets a target back may use `m_model` straight away.
std::optional<CloudConnection> CloudTargetRows::current(const QString& id) const
{
    if (!m_model)
        return std::nullopt;
    return kelvast::CloudConnectionList{m_model->furtherTargets()}.connection(id);
}

void CloudTargetRows::refresh()
{
    QList<QString> ids;
    if (m_model)
        for (const CloudConnection& connection : m_model->furtherTargets())
            ids << connection.id;
    // The same targets keep their rows (an open menu stays with its button);
    // only their texts follow.
    if (ids != m_shownIDs || !m_addRow) {
        // The comparison includes the order: going from ids a, b to b, a rebuilds as well, just
        // like an added or removed target.
        rebuild();
        return;
    }
    const QList<CloudConnection> list = m_model->furtherTargets();
    // The ids matched in order, so index i means the same target in the list, in `m_rows` and in
    // `m_changeMenus`. `rebuild()` has to keep these lists parallel.
    for (qsizetype i = 0; i < list.size() && i < m_rows.size(); ++i) {
        const CloudConnection& connection = list.at(i);
        m_rows.at(i)->setTitle(CloudTargetTexts::rowTitle(connection));
        m_rows.at(i)->setDetail(connection.detail() + QStringLiteral(" · ") + m_model->statusLine(connection));
        fillChangeMenu(m_changeMenus.at(i), connection.id);
    }
    m_addRow->setDetail(CloudTargetTexts::addDetail(offeredProviders()));
    fillAddMenu();
}

// Replaces every row, including the add row. The old frames leave the layout and are hidden at
// once, but deleted only later, since a rebuild may be set off by an action of a menu that belongs
// to one of these rows.
void CloudTargetRows::rebuild()
{
    auto* column = static_cast<QVBoxLayout*>(layout());
    for (SettingsRowFrame* frame : std::as_const(m_frames)) {
        column->removeWidget(frame);
        frame->hide();
        frame->deleteLater();
    }
    if (m_addFrame) {
        column->removeWidget(m_addFrame);
        m_addFrame->hide();
        m_addFrame->deleteLater();
    }
    m_frames.clear();
    m_rows.clear();
    m_changeMenus.clear();
    m_shownIDs.clear();

    const QList<CloudConnection> list = m_model ? m_model->furtherTargets() : QList<CloudConnection>();
    // The flag goes to the topmost frame only. With two targets and no rows above, the frames get
    // true, false, false; with no targets, the add row gets true. If other rows precede, all get
    // false.
    bool first = !m_followsRows;
    for (const CloudConnection& connection : list) {
        // The handlers below outlive this loop and its local list, so they capture a copy of the
        // id and not the connection.
        const QString id = connection.id;
        auto* menu = new QMenu(this);
        auto* change = new SettingsMenuButton(QStringLiteral("Ändern …"), menu);
        auto* row = new PlaceRow(CloudTargetTexts::rowTitle(connection),
                                 connection.detail() + QStringLiteral(" · ") + m_model->statusLine(connection),
                                 std::nullopt, change);
        row->setObjectName(QStringLiteral("target:") + id);
        // Filled again at each opening, so that the entries match the target's current side. The
        // direct call after it gives the menu its entries before it is first opened.
        connect(menu, &QMenu::aboutToShow, this, [this, menu, id] { fillChangeMenu(menu, id); });
        fillChangeMenu(menu, id);
        // The same items as the row's context menu.
        row->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(row, &QWidget::customContextMenuRequested, this, [this, row, id](const QPoint& at) {
            // This menu exists for one click only. `exec()` blocks until it closes, so the stack
            // object outlasts the action chosen in it.
            QMenu context;
            fillChangeMenu(&context, id);
            context.exec(row->mapToGlobal(at));
        });
        auto* frame = new SettingsRowFrame(row, first, this);
        first = false;
        column->addWidget(frame);
        m_frames << frame;
        m_rows << row;
        m_changeMenus << menu;
        m_shownIDs << id;
    }

    m_addMenu = new QMenu(this);
    auto* add = new SettingsMenuButton(QStringLiteral("Hinzufügen …"), m_addMenu);
    add->setObjectName(QStringLiteral("addTarget"));
    m_addRow = new PlaceRow(QStringLiteral("Weiteres Ziel"), CloudTargetTexts::addDetail(offeredProviders()),
                            std::nullopt, add);
    m_addRow->setObjectName(QStringLiteral("addTargetRow"));
    connect(m_addMenu, &QMenu::aboutToShow, this, &CloudTargetRows::fillAddMenu);
    fillAddMenu();
    m_addFrame = new SettingsRowFrame(m_addRow, first, this);
    column->addWidget(m_addFrame);
}

// Serves both the button menu and the temporary context menu. A null menu is ignored, and an id
// that is no longer in the list leaves the menu empty.
void CloudTargetRows::fillChangeMenu(QMenu* menu, const QString& id)
{
    if (!menu)
        return;
    menu->clear();
    const std::optional<CloudConnection> connection = current(id);
    if (!connection)
        return;
    // The actions may run after the list has changed, or while this widget is going away. Each one
    // therefore checks the guarded pointer and then looks the target up by id.
    QPointer<CloudTargetRows> self(this);
    menu->addAction(QStringLiteral("Öffnen"), this, [self, id] {
        if (!self)
            return;
        if (const std::optional<CloudConnection> shown = self->current(id))
            self->m_model->openTarget(*shown);
    });
    QMenu* sides = menu->addMenu(QStringLiteral("Seite"));
    for (const Realm realm : kelvast::realm::allCases()) {
        QAction* side = sides->addAction(CloudTargetTexts::realmLabel(realm), this, [self, id, realm] {
            if (!self)
                return;
            // The target as it is now, only its side changed.
            std::optional<CloudConnection> moved = self->current(id);
            // Saves nothing if the target has disappeared or already lies on that side.
            if (!moved || moved->realm == realm)
                return;
            moved->realm = realm;
            self->m_model->saveTarget(*moved);
        });
        // The side the target is on now is disabled, so only a real move can be picked.
        side->setEnabled(realm != connection->realm);
    }
    menu->addAction(QStringLiteral("Entfernen …"), this, [self, id] {
        if (!self)
            return;
        if (const std::optional<CloudConnection> shown = self->current(id))
            self->askRemove(*shown);
    });
}

void CloudTargetRows::fillAddMenu()
{
    m_addMenu->clear();
    QPointer<CloudTargetRows> self(this);
    // Makes one handler per entry. Each keeps its own copy of provider and flag, and does nothing
    // when no setup binding was given.
    const auto open = [self](CloudProvider provider, bool iCloud) {
        return [self, provider, iCloud] {
            if (self && self->m_setup)
                self->m_setup(SetupSheet::newCloudTarget(provider, iCloud));
        };
    };
    m_addMenu->addAction(QStringLiteral("Anderer Ordner (Sync-Ordner, NAS) …"), this,
                         open(CloudProvider::folder, false));
    for (const CloudProvider provider : offeredProviders())
        m_addMenu->addAction(kelvast::cloudprovider::title(provider) + QStringLiteral(" …"), this,
                             open(provider, false));
}

// Opens the confirmation and returns at once; the removal itself happens in the `finished`
// handler. An earlier question must be closed before `m_removing` is set, because its `finished`
// handler clears that member and would otherwise discard the new target.
void CloudTargetRows::askRemove(const CloudConnection& connection)
{
    if (m_removeDialog)
        m_removeDialog->close();
    m_removing = connection;
    auto* box = new QMessageBox(window());
    box->setObjectName(QStringLiteral("CloudTargetRemoveConfirmation"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(QMessageBox::Warning);
    // The title contains the place name, which plain text shows literally even if it looks like
    // markup.
    box->setTextFormat(Qt::PlainText);
    box->setText(CloudTargetTexts::removeTitle(m_removing));
    box->setInformativeText(CloudTargetTexts::removeMessage());
    QPushButton* remove = box->addButton(QStringLiteral("Entfernen"), QMessageBox::DestructiveRole);
    // Escape and closing the window count as "Abbrechen", so only a click on "Entfernen" confirms.
    box->setEscapeButton(box->addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole));
    connect(box, &QMessageBox::finished, this, [this, box, remove] {
        const bool confirmed = box->clickedButton() == remove;
        // Dismissed in any way, nothing waits any more.
        const std::optional<CloudConnection> pending = std::exchange(m_removing, std::nullopt);
        if (confirmed && pending && m_model)
            m_model->removeTarget(pending->id);
    });
    // The box deletes itself on closing, which is why a `QPointer` holds it: the pointer turns
    // null by itself.
    m_removeDialog = box;
    box->open();
}

// ---- RoutingTargetsLine ----------------------------------------------------------

RoutingTargetsLine::RoutingTargetsLine(const SetupFaces& faces, QWidget* parent)
    : QWidget(parent), m_oneDrive(faces.setup ? faces.oneDrive : nullptr),
      m_targets(faces.setup ? faces.cloudTargets : nullptr)
{
    setObjectName(QStringLiteral("RoutingTargetsLine"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_label = makeLabel(QString(), Font::text(13), Palette::inkMuted(), this);
    m_label->setWordWrap(true);
    layout->addWidget(m_label);
    // Without `faces.setup` both pointers are null: nothing is subscribed and the line stays
    // hidden.
    if (m_oneDrive)
        m_oneDrive->connectConnectionChanges(this, [this] { refresh(); });
    if (m_targets)
        m_targets->connectTargetChanges(this, [this] { refresh(); });
    refresh();
}

// OneDrive and the work drive come ahead of the further targets of their side. A side without
// names is left out together with its separator: with OneDrive not connected, no work drive and a
// single work target "NAS", the result is "Arbeit: NAS".
QString RoutingTargetsLine::text(bool oneDriveConnected, const std::optional<QString>& workDrive,
                                 const QList<CloudConnection>& targets)
{
    const kelvast::CloudConnectionList list{targets};
    QStringList parts;
    for (const Realm realm : kelvast::realm::allCases()) {
        QStringList names;
        if (realm == Realm::personal && oneDriveConnected)
            names << QStringLiteral("OneDrive");
        if (realm == Realm::work && workDrive)
            names << *workDrive;
        for (const CloudConnection& connection : list.connectionsFor(realm))
            names << connection.placeName;
        if (!names.isEmpty())
            parts << CloudTargetTexts::realmLabel(realm) + QStringLiteral(": ") + names.join(QStringLiteral(", "));
    }
    return parts.join(QStringLiteral(" · "));
}

QString RoutingTargetsLine::shownText() const
{
    // Tests the label's own hidden flag, so the text can be read before the window is shown.
    return m_label->isHidden() ? QString() : m_label->text();
}

// Without a targets model the line stays empty, whatever OneDrive reports. An empty line hides the
// label, so it takes no room in the layout.
void RoutingTargetsLine::refresh()
{
    QString line;
    if (m_targets) {
        const std::optional<kelvast::CloudTarget> work = m_targets->workTarget();
        line = text(m_oneDrive && m_oneDrive->oneDriveReading().connected,
                    work ? std::optional<QString>(work->driveName) : std::nullopt, m_targets->furtherTargets());
    }
    m_label->setText(line);
    m_label->setHidden(line.isEmpty());
}

} // namespace quorvel
