/*
 * Builds one row for an item of an organize step and passes its path to the file manager. The row
 * is laid out once, in the constructor, from the item and an optional place; a part without data
 * is not created, so its accessor stays null. The reveal button joins the item's place and path
 * and hands the result to the OrganizeReveal functions. These call a process-wide replacement
 * function if one is set and the platform otherwise.
 */
#include "Quorvel/OrganizePage/OrganizeItemRow.h"

#include "Quorvel/Components/SymbolGlyph.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Text.h"
#include "core/GermanFormat.h"
#include "core/PlatformWords.h"
#include "platform/DesktopHandoff.h"
#include "platform/FileReveal.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QUrl>

namespace quorvel {

namespace OrganizeReveal {
namespace {
// A function-local static, built empty on first use. An empty std::function tests false, which is
// what makes reveal() fall through to the platform call.
Revealer& revealerSlot()
{
    static Revealer slot;
    return slot;
}
FolderOpener& openerSlot()
{
    static FolderOpener slot;
    return slot;
}
} // namespace

void reveal(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    if (revealerSlot()) {
        revealerSlot()(paths);
        return;
    }
    kelvast::platform::FileReveal::showItems(paths);
}

void openFolder(const QString& folder)
{
    if (folder.isEmpty())
        return;
    if (openerSlot()) {
        openerSlot()(folder);
        return;
    }
    kelvast::platform::DesktopHandoff::openOrTell(QUrl::fromLocalFile(folder));
}

void setRevealer(Revealer revealer)
{
    revealerSlot() = std::move(revealer);
}

void setFolderOpener(FolderOpener opener)
{
    openerSlot() = std::move(opener);
}

QString itemPath(const QString& place, const QString& path)
{
    // An item without a path stands for the place itself. Otherwise cleanPath removes doubled
    // slashes: "/Volumes/A/" and "b" join to "/Volumes/A//b" and come out as "/Volumes/A/b".
    if (path.isEmpty())
        return QDir::cleanPath(place);
    return QDir::cleanPath(place + QLatin1Char('/') + path);
}
} // namespace OrganizeReveal

namespace {
// The Ignored policy keeps a long text from widening the row: the layout may squeeze the label
// down to 40 pixels, and the tooltip still holds the full text.
QLabel* middleElided(const QString& text, const QFont& font, const QColor& colour, QWidget* parent)
{
    QLabel* label = makeLabel(text, font, colour, parent);
    label->setToolTip(text);
    label->setMinimumWidth(40);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}
} // namespace

OrganizeItemRow::OrganizeItemRow(kelvast::OrganizeStrategy::Step::Item item,
                                 std::optional<kelvast::OrganizePlace> place, QWidget* parent)
    : QWidget(parent), m_item(std::move(item))
{
    setObjectName(QStringLiteral("organizeItemRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 8, 0, 8);
    row->setSpacing(12);
    if (place) {
        m_place = makeLabel(place->name, Font::text(12, Font::Weight::medium), Palette::inkMuted(), this);
        m_place->setObjectName(QStringLiteral("itemPlace"));
        m_place->setFixedWidth(96);
        row->addWidget(m_place);
    }
    const QString shown = place ? place->display(m_item.path) : m_item.path;
    m_path = middleElided(shown, Font::figures(12, Font::Weight::medium), Palette::ink(), this);
    m_path->setObjectName(QStringLiteral("itemPath"));
    row->addWidget(m_path, 1);
    if (m_item.target) {
        row->addWidget(new SymbolGlyph(QStringLiteral("arrow.right"), 10, Palette::inkFaint(), QSize(12, 12), this));
        m_target = middleElided(*m_item.target, Font::figures(12, Font::Weight::semibold), Palette::accent(), this);
        m_target->setObjectName(QStringLiteral("itemTarget"));
        row->addWidget(m_target, 1);
    }
    row->addSpacing(8);
    // Zero bytes means no size label at all, not a "0".
    if (m_item.bytes >= 1) {
        m_size = makeLabel(kelvast::GermanFormat::bytes(m_item.bytes), Font::figures(12, Font::Weight::semibold),
                           Palette::ink(), this);
        m_size->setObjectName(QStringLiteral("itemSize"));
        row->addWidget(m_size);
    }
    // Tests the item's own folder, not the `place` argument, so the name column and this button
    // can appear independently of each other.
    if (!m_item.place.isEmpty()) {
        const QString title =
            QStringLiteral("Im ") + kelvast::PlatformWords::word(QStringLiteral("Finder")) + QStringLiteral(" zeigen");
        m_reveal = new ToolbarIconButton(QStringLiteral("magnifyingglass"), title, 26, this);
        m_reveal->setObjectName(QStringLiteral("itemReveal"));
        m_reveal->setTint(Palette::accent());
        m_reveal->setToolTip(title);
        m_reveal->setAccessibleName(title);
        connect(m_reveal, &QAbstractButton::clicked, this,
                [this] { OrganizeReveal::reveal({OrganizeReveal::itemPath(m_item.place, m_item.path)}); });
        row->addWidget(m_reveal);
    }
}

} // namespace quorvel
