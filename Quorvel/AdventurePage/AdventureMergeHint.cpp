/*
 * Searches the library for one adventure that obviously belongs to this one and puts the best hit
 * as a question with two links. The constructor, setTrip and the library's trip changes lead to
 * recompute, which searches on the thread pool and stores its result in m_candidate back in this
 * object's callback. refresh then derives text and visibility from that candidate and the declined
 * folders in ViewChoices. Declining adds this folder to that shared text, and each hint refreshes
 * when the choice changes.
 */
#include "Quorvel/AdventurePage/AdventureMergeHint.h"

#include "Quorvel/ContentPlan/AdventureModel.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/Design/TextLines.h"
#include "Quorvel/LibraryStore/LibraryReadingsModel.h"
#include "Quorvel/WindowState/ViewChoices.h"
#include "core/RunDetached.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>

namespace quorvel {

QString AdventureMergeHint::dismissedKey()
{
    return ViewChoices::key(ViewChoices::Choice::mergeHintsDismissed);
}

// A similar name outranks the distance in days, and a missing gap does not equal 0, so it gives
// the plain name sentence. Without a similar name, a gap of 1 has its own wording and a gap of 3
// gives "3 Tage daneben."
QString AdventureMergeHint::reason(const kelvast::AdventureMerge::Candidate& candidate)
{
    if (candidate.similarName)
        return candidate.gap == 0 ? QStringLiteral("Ähnlicher Name, dieselben Tage.")
                                  : QStringLiteral("Ähnlicher Name.");
    if (!candidate.gap)
        return {};
    if (*candidate.gap == 1)
        return QStringLiteral("Einen Tag daneben.");
    return QString::number(*candidate.gap) + QStringLiteral(" Tage daneben.");
}

// Whole lines are compared, so a declined "Alpen 2" does not hide the hint for "Alpen". Empty
// lines are skipped, and an empty folder therefore never counts as declined.
bool AdventureMergeHint::isDismissed(const QString& dismissed, const QString& folder)
{
    return dismissed.split(QLatin1Char('\n'), Qt::SkipEmptyParts).contains(folder);
}

AdventureMergeHint::AdventureMergeHint(const AdventureFaces& faces, kelvast::Trip trip, QWidget* parent)
    : QWidget(parent), m_model(faces), m_trip(std::move(trip))
{
    setObjectName(QStringLiteral("adventureMergeHint"));
    setMaximumWidth(1440);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    // The question names the other adventure: a long name wraps into a
    // second line and is cut there with "…", so the hint never sets the
    // page's width. The symbol and the links keep to the first line.
    const QFont font = Font::text(13);
    const int firstLine = QFontMetrics(font).height();
    auto* symbol = new QLabel(this);
    symbol->setPixmap(Symbols::icon(QStringLiteral("arrow.triangle.merge"), Palette::inkMuted(), 14).pixmap(14, 14));
    symbol->setAccessibleName(QString());
    symbol->setFocusPolicy(Qt::NoFocus);
    symbol->setFixedHeight(firstLine);
    row->addWidget(symbol, 0, Qt::AlignTop);
    m_text = new ClampedText(QString(), font, Palette::ink(), 2, this);
    m_text->setObjectName(QStringLiteral("mergeHintText"));
    row->addWidget(m_text, 0, Qt::AlignTop);
    m_merge = new LinkButton(QStringLiteral("Zusammenführen …"), false, this);
    m_merge->setObjectName(QStringLiteral("mergeHintMerge"));
    row->addWidget(m_merge, 0, Qt::AlignTop);
    m_decline = new LinkButton(QStringLiteral("Nein"), false, this);
    m_decline->setObjectName(QStringLiteral("mergeHintDecline"));
    row->addWidget(m_decline, 0, Qt::AlignTop);
    row->addStretch(1);

    // The window model is looked up at the click, and without one the click does nothing.
    connect(m_merge, &QAbstractButton::clicked, this, [this] {
        if (AdventureWindowModel* window = m_model.window())
            window->setMergeSource(m_trip);
    });
    connect(m_decline, &QAbstractButton::clicked, this, &AdventureMergeHint::decline);
    if (LibraryReadingsModel* library = m_model.library())
        library->connectTripsChanges(this, [this] { recompute(); });
    ViewChoices::connectChanges(this, [this](ViewChoices::Choice choice) {
        if (choice == ViewChoices::Choice::mergeHintsDismissed)
            refresh();
    });
    // Hidden until a search delivers: recompute may return without a result, and an explicit hide
    // also keeps the widget out of sight when its parent is shown.
    setVisible(false);
    recompute();
}

void AdventureMergeHint::setTrip(const kelvast::Trip& trip)
{
    if (m_trip == trip)
        return;
    m_trip = trip;
    recompute();
}

void AdventureMergeHint::recompute()
{
    const LibraryReadingsModel* library = m_model.library();
    if (!library)
        return;
    const QList<kelvast::Trip> trips = library->trips();
    // With folder "Alpen" and 42 trips the key is "Alpen|42". A rescan that leaves both alone
    // starts no new search, even if other fields of the trip changed. Without a library the method
    // returned above, before storing a key, so a later call can still search.
    const QString key = m_trip.folder + QLatin1Char('|') + QString::number(trips.size());
    if (m_key == key)
        return;
    m_key = key;
    // An adventure that cannot merge keeps what it had.
    if (!kelvast::AdventureMerge::canMerge(m_trip)) {
        emit candidateComputed();
        return;
    }
    // Searches may end out of order: if request 2 starts while 1 still runs, the result of 1 finds
    // m_request at 2 and is dropped.
    const quint64 request = ++m_request;
    kelvast::runDetachedThen(
        this, kelvast::TaskPriority::userInitiated,
        [trip = m_trip, trips]() -> std::optional<kelvast::AdventureMerge::Candidate> {
            const QList<kelvast::AdventureMerge::Candidate> found =
                kelvast::AdventureMerge::candidates(trip, trips, kelvast::Calendar::system());
            // Only the first candidate is judged; a later one is not tried when the first is not
            // obvious.
            if (found.isEmpty() || !kelvast::AdventureMerge::isObvious(found.first(), trip))
                return std::nullopt;
            return found.first();
        },
        [this, request](const std::optional<kelvast::AdventureMerge::Candidate>& candidate) {
            if (request != m_request)
                return;
            m_candidate = candidate;
            refresh();
            emit candidateComputed();
        });
}

bool AdventureMergeHint::isShown() const
{
    if (!m_candidate)
        return false;
    return !isDismissed(ViewChoices::mergeHintsDismissed(), m_trip.folder);
}

QString AdventureMergeHint::text() const
{
    if (!m_candidate)
        return {};
    return QStringLiteral("Gehört das zu „") + m_candidate->title + QStringLiteral("“? ") + reason(*m_candidate);
}

void AdventureMergeHint::refresh()
{
    m_text->setText(text());
    setVisible(isShown());
}

void AdventureMergeHint::decline()
{
    const QString old = ViewChoices::mergeHintsDismissed();
    // A folder is added once, and the line feed goes only between entries: "A" becomes "A\nB",
    // while an empty text becomes just "B".
    if (!isDismissed(old, m_trip.folder))
        ViewChoices::setMergeHintsDismissed(old + (old.isEmpty() ? QString() : QStringLiteral("\n")) + m_trip.folder);
    refresh();
}

} // namespace quorvel
