/*
 * Shows the stored home time zone as a city with its short German zone name and lets the user
 * search for another one in a popover. Typing runs from the field through setQuery and fillList to
 * matches, which filters a zone list read from ICU once; a pick runs through choose into the
 * workflow store and back into the row. The pointers to popover, field and list are set while the
 * popover is open and cleared when it closes, so the methods test them first. The query outlives
 * the popover.
 */
#include "Quorvel/SettingsView/HomeTimeRow.h"

#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Popover.h"
#include "Quorvel/WorkflowStore/WorkflowStore.h"
#include "core/Unicode.h"

#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

#include <unicode/ucal.h>
#include <unicode/uenum.h>

#include <array>

namespace quorvel {

namespace detail_hometime {

// Both spellings are kept so that a search folds its query once and not every zone again at each
// keystroke.
struct Zone {
    QString identifier;
    /// Case-folded, for the search.
    QString folded;
};

/// ICU's location zones ("Europe/Berlin", "America/New_York"; no links, no
/// "UTC"), in its order, with a "/" and not under "Etc/"; read once.
const QList<Zone>& offeredZones()
{
    // The list is built at the first call and kept. If ICU cannot open the enumeration, it is
    // empty from then on and the search finds nothing.
    static const QList<Zone> zones = [] {
        QList<Zone> list;
        UErrorCode status = U_ZERO_ERROR;
        UEnumeration* all =
            ucal_openTimeZoneIDEnumeration(UCAL_ZONE_TYPE_CANONICAL_LOCATION, nullptr, nullptr, &status);
        if (U_FAILURE(status) || !all)
            return list;
        int32_t length = 0;
        // The returned text belongs to the enumeration and holds until the next step, so it is
        // copied into a QString with the length given. A null ends the loop.
        while (const UChar* id = uenum_unext(all, &length, &status)) {
            if (U_FAILURE(status))
                break;
            const QString identifier = QString::fromUtf16(reinterpret_cast<const char16_t*>(id), length);
            if (!identifier.contains(u'/') || identifier.startsWith(QStringLiteral("Etc/")))
                continue;
            list.append({identifier, kelvast::unicode::caseFold(identifier)});
        }
        // Reached after the normal end and after the break on an error alike, so the enumeration
        // is closed in both cases.
        uenum_close(all);
        return list;
    }();
    return zones;
}

/// The zone's short German standard name ("MEZ"); none when ICU does not
/// know the identifier (it then answers "Etc/Unknown").
std::optional<QString> shortStandardName(const QString& identifier)
{
    if (identifier.isEmpty())
        return std::nullopt; // an empty identifier would open the system's zone
    const std::u16string zone = identifier.toStdU16String();
    UErrorCode status = U_ZERO_ERROR;
    // The length is passed along, so ICU does not look for a closing zero.
    UCalendar* calendar =
        ucal_open(reinterpret_cast<const UChar*>(zone.data()), int32_t(zone.size()), "de_DE", UCAL_GREGORIAN, &status);
    if (U_FAILURE(status) || !calendar)
        return std::nullopt;
    // One buffer serves twice: first for the identifier ICU settled on, which is compared before
    // the name overwrites it. A text longer than 128 units sets an error status, and then there is
    // no name.
    std::array<UChar, 128> buffer{};
    const int32_t idLength = ucal_getTimeZoneID(calendar, buffer.data(), int32_t(buffer.size()), &status);
    std::optional<QString> name;
    if (U_SUCCESS(status)
        && QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer.data()), idLength)
            != QStringLiteral("Etc/Unknown")) {
        // The standard name does not depend on the date: „Europe/Berlin“ gives „MEZ“ in summer
        // too.
        const int32_t length = ucal_getTimeZoneDisplayName(calendar, UCAL_SHORT_STANDARD, "de_DE", buffer.data(),
                                                           int32_t(buffer.size()), &status);
        if (U_SUCCESS(status) && length > 0)
            name = QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer.data()), length);
    }
    ucal_close(calendar);
    return name;
}

} // namespace detail_hometime

// An empty query offers the European zones as a start. Otherwise the folded query may stand
// anywhere in the folded identifier: „BERL“ finds „Europe/Berlin“, and „europe/“ finds the whole
// continent up to the limit. The results keep ICU's order, so the limit cuts off the later ones.
QStringList HomeTimeRow::matches(const QString& query)
{
    const bool all = query.isEmpty();
    const QString folded = kelvast::unicode::caseFold(query);
    QStringList found;
    for (const detail_hometime::Zone& zone : detail_hometime::offeredZones()) {
        const bool keep = all ? zone.identifier.startsWith(QStringLiteral("Europe/")) : zone.folded.contains(folded);
        if (!keep)
            continue;
        found.append(zone.identifier);
        if (found.size() == maximumMatches)
            break;
    }
    return found;
}

QString HomeTimeRow::homeTimeLabel(const QString& identifier)
{
    // The last part is the city: „America/New_York“ splits into two parts and gives „New York“
    // once the underscore is replaced. An empty identifier has no parts and gives an empty label.
    const QStringList parts = identifier.split(u'/', Qt::SkipEmptyParts);
    QString city = parts.isEmpty() ? QString() : parts.last();
    city.replace(u'_', u' ');
    if (const std::optional<QString> name = detail_hometime::shortStandardName(identifier))
        return city + QStringLiteral(" (") + *name + QStringLiteral(")");
    return city;
}

QString HomeTimeRow::storedZone()
{
    return WorkflowStore::storedHomeTimeZone().value_or(defaultZone());
}

// The stored zone is read and labelled before the base class is built, so homeTimeLabel and
// storedZone must not touch members of the row.
HomeTimeRow::HomeTimeRow(QWidget* parent)
    : SettingsRowLayout({QStringLiteral("Heimatzeit"), homeTimeLabel(storedZone())}, std::nullopt,
                        new SettingsButton(QStringLiteral("Ändern …")), parent)
{
    setObjectName(QStringLiteral("HomeTimeRow"));
    // The cast relies on the button passed to the base class above; another kind of trailing
    // widget there needs a change here as well.
    m_change = static_cast<SettingsButton*>(trailing());
    connect(m_change, &QAbstractButton::clicked, this, &HomeTimeRow::pick);
    // Another place (a second window, the take-over of old settings) may
    // change the zone too; the row shows what is stored.
    WorkflowStore::connectHomeTimeZoneChanges(this, [this] { refresh(); });
}

void HomeTimeRow::refresh()
{
    setDetails({homeTimeLabel(storedZone())});
}

void HomeTimeRow::setQuery(const QString& query)
{
    if (query == m_query)
        return;
    // Stored before the field is set, because setText raises textChanged and calls this method
    // again. For „ber“ the inner call finds the same query and returns, and the list is filled
    // once.
    m_query = query;
    if (m_field && m_field->text() != query)
        m_field->setText(query);
    fillList();
}

void HomeTimeRow::pick()
{
    // A click while the popover is open does nothing; the closed handler clears the pointer and so
    // allows the next opening.
    if (m_popover)
        return;
    m_popover = new Popover(m_change);
    m_popover->setObjectName(QStringLiteral("homeTimePopover"));
    auto* content = new QWidget(m_popover);
    content->setFixedWidth(popoverWidth);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(popoverPadding, popoverPadding, popoverPadding, popoverPadding);
    column->setSpacing(popoverSpacing);

    m_field = new QLineEdit(content);
    m_field->setPlaceholderText(QStringLiteral("Stadt suchen"));
    m_field->setAccessibleName(QStringLiteral("Stadt suchen"));
    m_field->setClearButtonEnabled(true);
    // The query of the last opening is put back before textChanged is connected; the list for it
    // is filled by the direct call further down.
    m_field->setText(m_query);
    m_field->setFont(Font::text(13));
    connect(m_field, &QLineEdit::textChanged, this, &HomeTimeRow::setQuery);
    column->addWidget(m_field);

    m_list = new QListWidget(content);
    m_list->setObjectName(QStringLiteral("homeTimeMatches"));
    m_list->setAccessibleName(QStringLiteral("Städte"));
    m_list->setFixedHeight(listHeight);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setFont(Font::text(13));
    m_list->setUniformItemSizes(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette palette = m_list->palette();
    palette.setColor(QPalette::Base, Palette::paper());
    palette.setColor(QPalette::Text, Palette::ink());
    palette.setColor(QPalette::Highlight, Palette::accentTint());
    palette.setColor(QPalette::HighlightedText, Palette::ink());
    m_list->setPalette(palette);
    // The identifier is taken out of the item as a string of its own, so it stays valid in choose
    // even when the popover and its list go away.
    const auto chosen = [this](QListWidgetItem* item) {
        if (item)
            choose(item->data(Qt::UserRole).toString());
    };
    connect(m_list, &QListWidget::itemClicked, this, chosen);
    // Covers the keyboard as well as the mouse. Where one click also activates, choose may run
    // twice for the same item; it then stores the same zone again.
    connect(m_list, &QListWidget::itemActivated, this, chosen);
    column->addWidget(m_list);
    fillList();

    m_popover->contentLayout()->addWidget(content);
    // After this setQuery and fillList leave the widgets alone, and choose has no popover to
    // finish.
    connect(m_popover, &Popover::closed, this, [this] {
        m_popover = nullptr;
        m_field = nullptr;
        m_list = nullptr;
    });
    m_popover->present();
    m_field->setFocus();
}

void HomeTimeRow::fillList()
{
    if (!m_list)
        return;
    m_list->clear();
    for (const QString& identifier : matches(m_query)) {
        // Given the list as parent, the item is appended to it and owned by it, so the clear above
        // deletes the old items.
        auto* item = new QListWidgetItem(homeTimeLabel(identifier), m_list);
        // The label cannot be turned back into a zone: „New York“ lacks the continent and the
        // underscore. The identifier therefore travels with the item.
        item->setData(Qt::UserRole, identifier);
        item->setToolTip(identifier);
    }
}

void HomeTimeRow::choose(const QString& identifier)
{
    // Stored first, because refresh reads the zone back from the store and would otherwise show
    // the old one.
    WorkflowStore::setHomeTimeZone(identifier);
    refresh();
    if (m_popover)
        m_popover->finish();
}

} // namespace quorvel
