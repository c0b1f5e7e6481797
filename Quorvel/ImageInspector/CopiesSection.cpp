/*
 * Shows how often an item exists as a checked copy and where: a sentence with a mark, then one row
 * per place. facts() gathers the state from the model, the static functions turn it into wording,
 * colour and places without touching a widget, and refresh() puts the result on screen. It runs
 * once at the end of construction and again whenever the copies model or the disk monitor reports
 * a change. The sentence is set each time, while the rows are rebuilt only when the list of places
 * differs from the one last shown.
 */
#include "Quorvel/ImageInspector/CopiesSection.h"

#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/StatusMark.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/Design/TextLines.h"
#include "Quorvel/LibraryStore/LibraryLocation.h"
#include "Quorvel/LibraryStore/LibraryPagesModel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace quorvel {

namespace detail_copiessection {

// Wider than the least gap of 6 before the detail, so the rows' spacing keeps it.
constexpr int rowSpacing = 10;
constexpr double summaryMarkSize = 22;
constexpr double dotSize = 12;

// Hands back the row and, through the second argument, its layout. The parent owns the row and the
// row owns the layout, so callers delete neither; layout must point to a real variable.
QWidget* makeRow(QWidget* parent, QHBoxLayout** layout)
{
    auto* row = new QWidget(parent);
    row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    *layout = new QHBoxLayout(row);
    (*layout)->setContentsMargins(0, 0, 0, 0);
    (*layout)->setSpacing(rowSpacing);
    return row;
}

} // namespace detail_copiessection

QString CopiesSection::Place::shownDetail() const
{
    // A detail set in places() wins over the word for the state: an unplugged backup that was
    // never compared reads "nicht angesteckt", not "nicht verglichen".
    return detail ? *detail : stateWord(state);
}

// The order of the tests matters: without a path the count is not looked at, and a missing count
// is something other than zero. 0 and 1 both give "Gibt es nur einmal.", 3 gives "Liegt 3×
// geprüft."
QString CopiesSection::sentence(bool hasPath, std::optional<qint64> copies)
{
    if (!hasPath)
        return QStringLiteral("Liegt noch nicht in der Bibliothek.");
    if (!copies)
        return QStringLiteral("Noch nicht verglichen.");
    if (*copies <= 1)
        return QStringLiteral("Gibt es nur einmal.");
    return QStringLiteral("Liegt ") + QString::number(*copies) + QStringLiteral("× geprüft.");
}

bool CopiesSection::sentenceIsAlert(bool hasPath, std::optional<qint64> copies)
{
    // True for exactly the case in which sentence() says "Gibt es nur einmal."; the limit of 1 has
    // to change in both places together.
    return hasPath && copies && *copies <= 1;
}

QString CopiesSection::stateWord(const kelvast::StationState& state)
{
    // There is no default label, so compilers can warn when a new kind is not handled. Partial and
    // offline leave the switch and share the neutral wording below.
    switch (state.kind) {
    case kelvast::StationState::Kind::complete:
        return QStringLiteral("geprüft da");
    case kelvast::StationState::Kind::missing:
        return QStringLiteral("fehlt");
    case kelvast::StationState::Kind::partial:
    case kelvast::StationState::Kind::offline:
        break;
    }
    return QStringLiteral("nicht verglichen");
}

std::optional<QString> CopiesSection::locationName(const std::optional<QString>& folder)
{
    // An empty folder counts like none at all, so the row leaves out the location instead of
    // showing a blank one.
    if (!folder || folder->isEmpty())
        return std::nullopt;
    return LibraryLocation(*folder).driveLabel();
}

kelvast::StationState CopiesSection::presence(const std::optional<kelvast::Fingerprint>& fingerprint,
                                              const std::optional<QSet<kelvast::Fingerprint>>& contents)
{
    // With either side unknown nothing was compared, so the answer is offline and not missing. An
    // empty set is a known result: a fingerprint looked up in it gives missing, shown as "fehlt".
    if (!fingerprint || !contents)
        return kelvast::StationState::offline();
    return contents->contains(*fingerprint) ? kelvast::StationState::complete() : kelvast::StationState::missing();
}

QList<CopiesSection::Place> CopiesSection::places(const Facts& facts)
{
    QList<Place> rows;
    // The library row is there in every case, and its state depends on the path alone. An
    // unplugged library changes the words beside the dot, not the dot.
    Place library{facts.hasPath ? kelvast::StationState::complete() : kelvast::StationState::offline(),
                  QStringLiteral("Bibliothek"), locationName(facts.libraryFolder), std::nullopt};
    // The missing path is tested first, so an item outside the library says so even while the
    // library disk is unplugged.
    if (!facts.hasPath)
        library.detail = QStringLiteral("nicht in der Bibliothek");
    else if (facts.libraryOffline)
        library.detail = QStringLiteral("nicht angesteckt");
    rows.append(library);
    // The row depends on a backup folder being set, not on its disk being there. When the disk is
    // away, the state still comes from the contents at hand and only the detail changes.
    if (facts.backupFolder) {
        Place backup{presence(facts.fingerprint, facts.backupContents), QStringLiteral("Backup"),
                     locationName(facts.backupFolder), std::nullopt};
        if (!facts.backupAvailable)
            backup.detail = QStringLiteral("nicht angesteckt");
        rows.append(backup);
    }
    // OneDrive has neither location nor detail, so its text is the plain state word, for example
    // "fehlt".
    if (facts.oneDriveConnected)
        rows.append(Place{presence(facts.fingerprint, facts.oneDriveContents), QStringLiteral("OneDrive"), std::nullopt,
                          std::nullopt});
    return rows;
}

CopiesSection::CopiesSection(const AccessRequestCommands& access, RecordingCopiesModel* copies, MediaItem item,
                             std::optional<kelvast::RelativePath> path, QWidget* parent)
    : InspectorSection(QStringLiteral("Kopien"), nullptr, parent), m_copies(copies), m_item(std::move(item)),
      m_path(std::move(path))
{
    namespace detail = detail_copiessection;
    setObjectName(QStringLiteral("CopiesSection"));
    QHBoxLayout* summary = nullptr;
    m_summary = detail::makeRow(this, &summary);
    m_mark = new StatusMark(MarkState::empty(), detail::summaryMarkSize, m_summary);
    summary->addWidget(m_mark, 0, Qt::AlignVCenter);
    m_sentence = makeLabel({}, Font::text(13, Font::Weight::semibold), Palette::ink(), m_summary);
    m_sentence->setWordWrap(true);
    m_sentence->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    summary->addWidget(m_sentence, 1, Qt::AlignVCenter);
    addContent(m_summary);

    auto* placesBox = new QWidget(this);
    placesBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_placesColumn = new QVBoxLayout(placesBox);
    m_placesColumn->setContentsMargins(0, 0, 0, 0);
    m_placesColumn->setSpacing(8);
    addContent(placesBox);

    // Without a model there is nothing to listen to; facts() then keeps its defaults and adds only
    // whether there is a path.
    if (copies)
        copies->connectCopiesChanges(this, [this] { refresh(); });
    // A backup disk plugged in or out.
    if (access.connectMonitorChanges)
        access.connectMonitorChanges(this, [this] { refresh(); });
    // Has to come last, as refresh() uses the mark, the sentence, the summary row and the places
    // column without checking them.
    refresh();
}

CopiesSection::Facts CopiesSection::facts() const
{
    Facts facts;
    facts.hasPath = m_path.has_value();
    // The cast assigns only the base part that comes from the model; fields that Facts adds itself
    // stay untouched. Assigning to the whole object would not work, as the model returns just the
    // base type.
    if (m_copies)
        static_cast<RecordingCopiesModel::Copies&>(facts) = m_copies->copiesOf(m_path);
    return facts;
}

void CopiesSection::refresh()
{
    namespace detail = detail_copiessection;
    const Facts now = facts();
    // The count is capped at 1 << 20, that is 1048576, before it is narrowed to int; 5000000000
    // copies would not fit. The sentence below still gets the full number.
    m_mark->setState(now.hasPath && now.copies ? MarkState::copies(int(std::min<qint64>(*now.copies, 1 << 20)))
                                               : MarkState::empty());
    m_sentence->setText(sentence(now.hasPath, now.copies));
    setLabelColour(m_sentence, sentenceIsAlert(now.hasPath, now.copies) ? Palette::alert() : Palette::ink());
    // Mark, sentence, colour and spoken name are updated before the early return below, because
    // the count can change while the places stay the same.
    m_summary->setAccessibleName(m_sentence->text());

    const QList<Place> rows = places(now);
    // Equal places keep their widgets, which spares a rebuild on every signal. m_shown is empty
    // before the first run, so that one always builds the rows.
    if (m_shown && *m_shown == rows)
        return;
    m_shown = rows;
    // Deleting a widget also takes it out of its parent and its layout. The list has to be cleared
    // right after, or rowTexts() and rowStates() would follow dangling pointers.
    for (QWidget* row : std::as_const(m_rows))
        delete row;
    m_rows.clear();
    QWidget* box = m_placesColumn->parentWidget();
    for (const Place& place : rows) {
        QHBoxLayout* layout = nullptr;
        QWidget* row = detail::makeRow(box, &layout);
        row->setObjectName(QStringLiteral("copiesPlace"));
        auto* dot = new StationDot(place.state, detail::dotSize, row);
        layout->addWidget(dot, 0, Qt::AlignVCenter);
        QLabel* title = makeLabel(place.title, Font::text(12, Font::Weight::medium), Palette::ink(), row);
        title->setObjectName(QStringLiteral("placeTitle"));
        layout->addWidget(title, 0, Qt::AlignVCenter);
        // Collects the visible parts in reading order, so the row is announced as one phrase such
        // as "OneDrive, geprüft da"; a missing location leaves no gap.
        QStringList spoken{place.title};
        if (place.location) {
            // One line, cut with "…" where the row is too narrow.
            auto* location = new ClampedText(*place.location, Font::text(11), Palette::inkMuted(), 1, row);
            location->setObjectName(QStringLiteral("placeLocation"));
            location->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
            layout->addWidget(location, 1, Qt::AlignVCenter);
            spoken << *place.location;
        } else {
            // Takes the free width the location would have had, so the detail stays at the right
            // edge in both kinds of row.
            layout->addStretch(1);
        }
        QLabel* detailLabel = makeLabel(place.shownDetail(), Font::text(11), Palette::inkMuted(), row);
        detailLabel->setObjectName(QStringLiteral("placeDetail"));
        layout->addWidget(detailLabel, 0, Qt::AlignVCenter);
        spoken << place.shownDetail();
        row->setAccessibleName(spoken.join(QStringLiteral(", ")));
        m_placesColumn->addWidget(row);
        m_rows.append(row);
    }
}

// Reads what the widgets really show, not m_shown. The parts are found by the object names set in
// refresh(), so renaming one there silently drops it here. A row without a location gives two
// parts, as in "OneDrive | fehlt".
QStringList CopiesSection::rowTexts() const
{
    QStringList texts;
    for (const QWidget* row : m_rows) {
        QStringList parts;
        if (const auto* title = row->findChild<QLabel*>(QStringLiteral("placeTitle")))
            parts << title->text();
        if (const auto* location = row->findChild<ClampedText*>(QStringLiteral("placeLocation")))
            parts << location->text();
        if (const auto* detail = row->findChild<QLabel*>(QStringLiteral("placeDetail")))
            parts << detail->text();
        texts << parts.join(QStringLiteral(" | "));
    }
    return texts;
}

QList<kelvast::StationState> CopiesSection::rowStates() const
{
    QList<kelvast::StationState> states;
    // Each row holds one dot, so the states line up by index with the entries of rowTexts().
    for (const QWidget* row : m_rows)
        if (const auto* dot = row->findChild<StationDot*>())
            states << dot->state();
    return states;
}

} // namespace quorvel
