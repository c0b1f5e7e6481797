/*
 * Edits the platforms of a brand as a list of rows, each with a handle field that saves itself.
 * The list is the brand's stored platforms plus at most one pending platform, which the editor
 * alone knows until its first handle is saved. A row sends its change to the model; the changed
 * brand comes back through the editor's `setBrand`, and `rebuild` passes it on to the rows. A
 * pending row has nothing stored to remove, so it asks the editor to drop it instead.
 */
#include "Quorvel/BrandViews/BrandPlatformsView.h"

#include "Quorvel/AssignmentViews/PlatformMark.h"
#include "Quorvel/BrandViews/InstagramConnectionView.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/Design/Appear.h"
#include "Quorvel/Design/AutoSave.h"
#include "Quorvel/Design/BrandMenu.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/Design/Text.h"

#include <QEnterEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel {

using kelvast::tasks::BrandAccount;
using kelvast::tasks::BrandProfile;
using kelvast::tasks::Platform;
using kelvast::tasks::PlatformFamily;

// ---- BrandPlatformRow -----------------------------------------------------------

BrandPlatformRow::BrandPlatformRow(BrandChangesModel* changes, InstagramConnectionModel* instagram, BrandProfile brand,
                                   Platform platform, BrandPlatformsEditor* editor, QWidget* parent)
    : QWidget(parent), m_model(changes), m_connections(instagram), m_brand(std::move(brand)), m_platform(platform),
      m_editor(editor)
{
    setObjectName(QStringLiteral("platform:") + kelvast::tasks::toString(platform));
    setAttribute(Qt::WA_Hover);
    m_column = new QVBoxLayout(this);
    // The top margin of 1 keeps the line that `paintEvent` draws there free of child widgets.
    m_column->setContentsMargins(0, 1, 0, 0);
    m_column->setSpacing(0);
    auto* line = new QWidget(this);
    line->setMinimumHeight(40);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(12);
    row->addWidget(new PlatformMark(platform, false, line), 0, Qt::AlignVCenter);
    QLabel* name =
        makeLabel(kelvast::tasks::label(platform), Font::text(13, Font::Weight::medium), Palette::ink(), line);
    name->setFixedWidth(130);
    row->addWidget(name, 0, Qt::AlignVCenter);
    row->addWidget(makeLabel(QStringLiteral("@"), Font::text(13), Palette::inkMuted(), line), 0, Qt::AlignVCenter);
    m_field = new QLineEdit(line);
    m_field->setObjectName(QStringLiteral("handle"));
    m_field->setFrame(false);
    m_field->setPlaceholderText(QStringLiteral("dein Handle"));
    m_field->setFont(Font::text(13));
    m_field->setAccessibleName(QStringLiteral("Handle auf ") + kelvast::tasks::label(platform));
    m_field->setStyleSheet(
        QStringLiteral("QLineEdit { background: transparent; color: %1; }").arg(Palette::css(Palette::ink())));
    m_field->setMinimumWidth(160);
    row->addWidget(m_field, 1, Qt::AlignVCenter);
    m_remove = new LinkButton(QStringLiteral("Entfernen"), true, line);
    // Hidden, it keeps its place, so the row does not shift under the pointer.
    QSizePolicy keep = m_remove->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_remove->setSizePolicy(keep);
    row->addWidget(m_remove, 0, Qt::AlignVCenter);
    m_column->addWidget(line);
    new HoverTint(this, 6, false);

    m_autoSave = new AutoSave(
        m_field, [this] { saveHandle(); }, saveDelayMs);
    connect(m_field, &QLineEdit::textEdited, m_autoSave, &AutoSave::touch);
    // Return saves at once; the pause is ended first so that the same handle does not come up
    // again.
    connect(m_field, &QLineEdit::returnPressed, this, [this] {
        m_autoSave->cancel();
        saveHandle();
    });
    connect(m_remove, &QAbstractButton::clicked, this, &BrandPlatformRow::remove);

    const std::optional<QString> stored = storedHandle();
    m_field->setText(stored.value_or(QString()));
    // A handle from an older file that is not in normalised form is
    // rewritten after the pause.
    if (stored && BrandAccount::normalized(*stored) != *stored && !BrandAccount::normalized(*stored).isEmpty())
        m_autoSave->touch();
    // A row without a handle is there to be filled in, so its field asks for the focus.
    if (!stored)
        m_field->setFocus();
    showState();
}

BrandPlatformRow::~BrandPlatformRow()
{
    // A handle still waiting for its pause is saved while the field is here.
    delete m_autoSave;
    m_autoSave = nullptr;
}

// Reads the stored handle before and after the swap to see whether it changed. The field is
// overwritten only for a new stored handle that differs from the normalised field. A row's own
// save coming back therefore leaves text and cursor alone, and a handle still being typed survives
// changes to other parts of the brand.
void BrandPlatformRow::setBrand(const BrandProfile& brand)
{
    const std::optional<QString> before = storedHandle();
    m_brand = brand;
    const std::optional<QString> after = storedHandle();
    if (after && after != before && BrandAccount::normalized(m_field->text()) != *after) {
        m_autoSave->cancel();
        m_field->setText(*after);
    }
    showState();
}

// A row not yet saved offers its removal without the pointer over it.
bool BrandPlatformRow::showsRemove() const
{
    return m_hovering || !isSaved();
}

// Brings the button, the accessible name and the Instagram line in step with the row. It runs on
// each entering and leaving of the pointer as well as on a new brand, so it keeps an existing
// Instagram line and updates it rather than building it anew.
void BrandPlatformRow::showState()
{
    m_remove->setVisible(showsRemove());
    const std::optional<QString> stored = storedHandle();
    const QString label = kelvast::tasks::label(m_platform);
    setAccessibleName(label + QStringLiteral(" · ")
                      + (stored ? QStringLiteral("@") + *stored : QStringLiteral("ohne Handle")));
    // Only an Instagram row with a stored handle has the connection line; a pending one gets it
    // after its first save.
    const bool lineWanted = m_platform == Platform::instagram && stored.has_value();
    if (lineWanted && !m_instagram) {
        m_instagram = new InstagramConnectionLine(m_connections, m_brand, this);
        m_column->addWidget(m_instagram);
    } else if (!lineWanted && m_instagram) {
        delete m_instagram;
        // Null lets the line be built again if a handle is stored later.
        m_instagram = nullptr;
    } else if (m_instagram) {
        m_instagram->setBrand(m_brand);
    }
}

void BrandPlatformRow::saveHandle()
{
    const QString handle = BrandAccount::normalized(m_field->text());
    // For a pending row `storedHandle()` is none, which equals no text, so its first handle goes
    // through. An empty field stores nothing; taking a platform away is left to `remove`.
    if (!m_model || handle.isEmpty() || storedHandle() == handle)
        return;
    // Copied so that the function handed to the model holds plain values and does not depend on
    // the row still existing.
    const Platform platform = m_platform;
    m_model->changeBrand(m_brand.id, QStringLiteral("Handle ändern"),
                         [handle, platform](BrandProfile& b) { b.setHandle(handle, platform); });
}

void BrandPlatformRow::remove()
{
    // Comes first, because a handle still waiting would otherwise be saved later, at the latest
    // when the row is destroyed, and could bring the platform back.
    m_autoSave->cancel();
    if (!isSaved()) {
        if (m_editor)
            m_editor->clearPending();
        // By now `clearPending` has rebuilt the list and hidden this row; it is deleted only
        // later, so returning from here is still possible.
        return;
    }
    if (m_model)
        m_model->removePlatform(m_platform, m_brand.id);
}

void BrandPlatformRow::enterEvent(QEnterEvent* event)
{
    m_hovering = true;
    showState();
    QWidget::enterEvent(event);
}

void BrandPlatformRow::leaveEvent(QEvent* event)
{
    m_hovering = false;
    showState();
    QWidget::leaveEvent(event);
}

// Each row draws the line above itself; the editor's `bottomLine` closes the list below the last
// one.
void BrandPlatformRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(QRectF(0, 0, width(), 1), Palette::hairline());
}

// ---- BrandPlatformsEditor -------------------------------------------------------

BrandPlatformsEditor::BrandPlatformsEditor(BrandChangesModel* changes, InstagramConnectionModel* instagram,
                                           BrandProfile brand, QWidget* parent)
    : QWidget(parent), m_model(changes), m_instagram(instagram), m_brand(std::move(brand))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* top = new QHBoxLayout;
    top->addStretch(1);
    m_menu = new BrandMenu(this);
    m_add = new QToolButton(this);
    m_add->setObjectName(QStringLiteral("addPlatform"));
    m_add->setText(QStringLiteral("Plattform hinzufügen"));
    m_add->setIcon(Symbols::icon(QStringLiteral("plus"), Palette::accent(), 12));
    m_add->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_add->setFont(Font::text(12, Font::Weight::semibold));
    m_add->setAutoRaise(true);
    m_add->setCursor(Qt::PointingHandCursor);
    // A click opens the menu directly, as the button has no action of its own.
    m_add->setPopupMode(QToolButton::InstantPopup);
    m_add->setMenu(m_menu);
    m_add->setStyleSheet(
        QStringLiteral("QToolButton { color: %1; border: none; background: transparent; padding: 2px; }"
                       "QToolButton::menu-indicator { image: none; width: 0; }")
            .arg(Palette::css(Palette::accent())));
    top->addWidget(m_add);
    column->addLayout(top);

    // This text and `m_list` take turns: `rebuild` shows one and hides the other.
    m_empty = makeLabel(QStringLiteral("Noch keine Plattform."), Font::text(12), Palette::inkFaint(), this);
    column->addWidget(m_empty);
    m_list = new QWidget(this);
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(0);
    // Stays the last item of the layout, because `rebuild` inserts the rows in front of it.
    auto* bottom = new QFrame(m_list);
    bottom->setObjectName(QStringLiteral("bottomLine"));
    bottom->setFixedHeight(1);
    bottom->setStyleSheet(QStringLiteral("background: %1;").arg(Palette::css(Palette::hairline())));
    m_listLayout->addWidget(bottom);
    column->addWidget(m_list);
    column->addStretch(1);
    rebuild();
}

// Platforms of the family in the order of `allPlatforms`. `client` and `custom` are left out, so
// the menu has no entry for them.
QList<Platform> BrandPlatformsEditor::offered(PlatformFamily family)
{
    QList<Platform> platforms;
    for (Platform platform : kelvast::tasks::allPlatforms)
        if (platform != Platform::client && platform != Platform::custom && kelvast::tasks::family(platform) == family)
            platforms.append(platform);
    return platforms;
}

// The pending platform comes last and is not listed twice once the brand has it too.
QList<Platform> BrandPlatformsEditor::listed(const BrandProfile& brand, const std::optional<Platform>& pending)
{
    QList<Platform> platforms = brand.platforms();
    if (pending && !platforms.contains(*pending))
        platforms.append(*pending);
    return platforms;
}

void BrandPlatformsEditor::setBrand(const BrandProfile& brand)
{
    m_brand = brand;
    // Once stored, the platform is listed through the brand. If it stayed pending as well,
    // removing it from the brand later would leave its row standing as an unsaved one.
    if (m_pending && m_brand.platforms().contains(*m_pending))
        m_pending.reset();
    rebuild();
}

// Only one platform is pending at a time: choosing another replaces it, and `rebuild` drops the
// earlier row. A handle typed there and still waiting is saved when that row is destroyed.
void BrandPlatformsEditor::addPlatform(Platform platform)
{
    if (listed(m_brand, m_pending).contains(platform))
        return;
    m_pending = platform;
    rebuild();
    // Asked for again after `rebuild`, since a first row is made while the list is still hidden.
    if (BrandPlatformRow* added = row(platform))
        added->handleField()->setFocus();
}

void BrandPlatformsEditor::clearPending()
{
    if (!m_pending)
        return;
    m_pending.reset();
    rebuild();
}

BrandPlatformRow* BrandPlatformsEditor::row(Platform platform) const
{
    for (BrandPlatformRow* shown : m_rows)
        if (shown->platform() == platform)
            return shown;
    return nullptr;
}

// Matches the rows to the wanted platforms in two passes: the first sorts out rows whose platform
// is gone, the second walks the platforms in order, reusing or making a row for each. `m_rows`
// ends up in the same order as the list on screen.
void BrandPlatformsEditor::rebuild()
{
    const QList<Platform> platforms = listed(m_brand, m_pending);
    // Rows are kept by platform, so a pending row that is saved keeps its
    // row, its field and its focus.
    QList<BrandPlatformRow*> kept;
    for (BrandPlatformRow* shown : std::as_const(m_rows)) {
        if (platforms.contains(shown->platform()))
            kept.append(shown);
        else {
            // Later: the row may be the sender of the click that removed it.
            m_listLayout->removeWidget(shown);
            // Hidden at once, since `deleteLater` acts only when control is back in the event
            // loop.
            shown->hide();
            shown->deleteLater();
        }
    }
    m_rows.clear();
    for (qsizetype i = 0; i < platforms.size(); ++i) {
        const Platform platform = platforms[i];
        const auto found = std::find_if(kept.cbegin(), kept.cend(),
                                        [platform](BrandPlatformRow* r) { return r->platform() == platform; });
        BrandPlatformRow* shown = nullptr;
        if (found != kept.cend()) {
            shown = *found;
            shown->setBrand(m_brand);
        } else {
            shown = new BrandPlatformRow(m_model, m_instagram, m_brand, platform, this, m_list);
        }
        // Taking the row out and putting it in at i also moves kept rows. With rows A and C kept
        // and A, B, C wanted, B goes in at 1 and C is put back at 2, with the bottom line still
        // after them. For a new row the removal does nothing.
        m_listLayout->removeWidget(shown);
        m_listLayout->insertWidget(int(i), shown);
        m_rows.append(shown);
    }
    m_empty->setVisible(m_rows.isEmpty());
    m_list->setVisible(!m_rows.isEmpty());
    updateMenu();
}

// The entries are made on the first call, from the constructor, and kept; later calls only switch
// them on or off, so a platform already listed cannot be chosen again.
void BrandPlatformsEditor::updateMenu()
{
    const QList<Platform> platforms = listed(m_brand, m_pending);
    if (m_menu->isEmpty()) {
        for (PlatformFamily family : kelvast::tasks::allPlatformFamilies) {
            const QList<Platform> entries = offered(family);
            // A family with nothing to offer gets no section.
            if (entries.isEmpty())
                continue;
            m_menu->addSection(kelvast::tasks::label(family));
            for (Platform platform : entries) {
                QAction* action = m_menu->addAction(kelvast::tasks::label(platform));
                action->setObjectName(kelvast::tasks::toString(platform));
                // The number is read back below to tell which platform an entry stands for.
                action->setData(int(platform));
                connect(action, &QAction::triggered, this, [this, platform] { addPlatform(platform); });
            }
        }
    }
    for (QAction* action : m_menu->actions())
        if (!action->isSeparator())
            action->setEnabled(!platforms.contains(Platform(action->data().toInt())));
}

} // namespace quorvel
