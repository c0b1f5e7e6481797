/*
 * Shows what the post-preparation service already holds for one recording and lets the user start
 * a search for it. The recording's kind picks the branch: a video follows cover changes and gets
 * time rows, a photo follows proposal changes and gets crop chips. refreshSuggestion rebuilds the
 * upper area from nothing, while refreshAction only switches the button and spinner, which are
 * made once. A click just passes the request on; its progress and result come back through the
 * change connections. If either store is missing, the section is still built, but empty and with
 * its button disabled.
 */
#include "Quorvel/ImageInspector/PostPrepSection.h"

#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/EmptyLayout.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/StatusMark.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/PostPrep/PostPrepModel.h"
#include "Quorvel/PostPrep/PostPrepStart.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

namespace quorvel {

namespace detail_postprepsection {

constexpr int chipPaddingX = 8;
constexpr int chipPaddingY = 3;
constexpr int chipSpacing = 6;
constexpr int actionSpacing = 12;
constexpr double spinnerSide = 16;
constexpr double insideFillOpacity = 0.12;
// Has to match the prefix the service puts before a crop search in its working set, or a photo's
// running search goes unnoticed here.
const QString cropPrefix = QStringLiteral("crop:");

} // namespace detail_postprepsection

// The verdict is copied and the colours and tip are set once, so a changed proposal needs new
// chips; refreshSuggestion makes them.
CropChip::CropChip(const kelvast::CropSuggestion& crop, QWidget* parent)
    : QLabel(crop.format, parent), m_inside(crop.subjectInside)
{
    namespace detail = detail_postprepsection;
    setObjectName(QStringLiteral("CropChip"));
    // Without this QLabel guesses the format and could read the text as markup.
    setTextFormat(Qt::PlainText);
    setFont(Font::text(11, Font::Weight::semibold));
    setContentsMargins(detail::chipPaddingX, detail::chipPaddingY, detail::chipPaddingX, detail::chipPaddingY);
    setLabelColour(this, textColour());
    setToolTip(tip(m_inside));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QColor CropChip::fill() const
{
    return m_inside ? Palette::withOpacity(Palette::ok(), detail_postprepsection::insideFillOpacity) : Palette::rule();
}

QColor CropChip::textColour() const
{
    return m_inside ? Palette::ink() : Palette::inkMuted();
}

QString CropChip::tip(bool subjectInside)
{
    return subjectInside ? QStringLiteral("Motiv liegt im Ausschnitt") : QStringLiteral("Motiv wird angeschnitten");
}

void CropChip::paintEvent(QPaintEvent* event)
{
    {
        // The inner block ends this painter before QLabel opens its own on the same widget; two at
        // once are not allowed. The capsule comes first so that the text lies on top.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill());
        const QRectF area = QRectF(rect());
        const double radius = area.height() / 2;
        painter.drawRoundedRect(area, radius, radius);
    }
    QLabel::paintEvent(event);
}

QString PostPrepSection::key(const MediaItem& item)
{
    return item.ratingKey().value_or(QString());
}

// Looks for both forms whatever the kind of recording: key "a.jpg" counts as working through
// "a.jpg" as well as "crop:a.jpg".
bool PostPrepSection::isWorking(const QSet<QString>& working, const QString& key)
{
    return working.contains(key) || working.contains(detail_postprepsection::cropPrefix + key);
}

std::optional<QString> PostPrepSection::minutesSeconds(double seconds)
{
    // NaN has to be caught here, because both range comparisons below are false for it and it
    // would reach the cast.
    if (!std::isfinite(seconds))
        return std::nullopt;
    // Rounding comes before the split, so 59.6 becomes 60 and reads "1:00", never "0:60"; 125.4
    // gives "2:05".
    const double rounded = std::round(seconds);
    // 2^63 itself does not fit; everything below it (and down to -2^63) does.
    constexpr double limit = 9223372036854775808.0;
    // Converting a double outside the range of qint64 is undefined, so this test must stay ahead
    // of the cast.
    if (rounded >= limit || rounded < -limit)
        return std::nullopt;
    const qint64 whole = qint64(rounded);
    const qint64 minutes = whole / 60;
    const qint64 rest = whole % 60;
    char text[64];
    std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(minutes), static_cast<long long>(rest));
    return QString::fromLatin1(text);
}

PostPrepSection::PostPrepSection(PostPrepModel* posting, LibraryReadingsModel* library, MediaItem item, QWidget* parent)
    : InspectorSection(QStringLiteral("Posten vorbereiten"), nullptr, parent), m_posting(posting), m_library(library),
      m_item(std::move(item))
{
    namespace detail = detail_postprepsection;
    setObjectName(QStringLiteral("PostPrepSection"));
    // A container of its own lets refreshSuggestion clear everything in it without touching the
    // action row below.
    m_suggestion = new QWidget(this);
    m_suggestion->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_suggestionColumn = new QVBoxLayout(m_suggestion);
    m_suggestionColumn->setContentsMargins(0, 0, 0, 0);
    m_suggestionColumn->setSpacing(8);
    addContent(m_suggestion);

    auto* action = new QWidget(this);
    auto* row = new QHBoxLayout(action);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(detail::actionSpacing);
    // Reads m_item, since the parameter item has been moved from by now.
    m_button = new SecondaryButton(
        m_item.isVideo() ? QStringLiteral("Cover suchen") : QStringLiteral("Ausschnitte vorschlagen"), action);
    m_button->setObjectName(QStringLiteral("postPrepStart"));
    row->addWidget(m_button, 0, Qt::AlignVCenter);
    m_spinner = new ActivitySpinner(detail::spinnerSide, action);
    row->addWidget(m_spinner, 0, Qt::AlignVCenter);
    row->addStretch(1);
    addContent(action);
    connect(m_button, &QAbstractButton::clicked, this, &PostPrepSection::start);

    // Only the suggestion kind that this recording can show is followed. The folder matters too,
    // because the button depends on it.
    if (reaches()) {
        PostPrepModel& service = *posting;
        if (m_item.isVideo())
            service.connectCoverChanges(this, [this] { refreshSuggestion(); });
        else
            service.connectProposalChanges(this, [this] { refreshSuggestion(); });
        service.connectSearchChanges(this, [this] { refreshAction(); });
        library->connectFolderChanges(this, [this] { refreshAction(); });
    }
    // Both run without the stores as well and then leave an empty area and a disabled button.
    // refreshAction needs the button and spinner made above.
    refreshSuggestion();
    refreshAction();
}

// Every method that dereferences the stores asks this first.
bool PostPrepSection::reaches() const
{
    return m_posting && m_library;
}

bool PostPrepSection::isWorking() const
{
    return reaches() && isWorking(m_posting->working(), key(m_item));
}

// Refreshes nothing itself: the spinner appears once the service reports the search and
// refreshAction runs.
void PostPrepSection::start()
{
    if (!reaches())
        return;
    PostPrepStart::start(*m_posting, m_library->folder(), m_item);
}

void PostPrepSection::refreshSuggestion()
{
    namespace detail = detail_postprepsection;
    emptyLayout(m_suggestionColumn, HeldWidgets::deleted);
    // The old labels go with the emptied layout, so the pointers are cleared before any return;
    // hint() and note() would otherwise hand out deleted widgets.
    m_hint = nullptr;
    m_note = nullptr;
    if (!reaches())
        return;
    const PostPrepModel& service = *m_posting;
    const QString file = key(m_item);
    if (m_item.isVideo()) {
        // A time that cannot be written loses its row, yet the return still skips the hint, as a
        // suggestion exists. A coverSecond of 75 reads "bei 1:15".
        if (const std::optional<kelvast::CoverSuggestion> cover = service.coverSuggestion(file)) {
            if (const std::optional<QString> at = minutesSeconds(cover->coverSecond))
                m_suggestionColumn->addWidget(
                    new InfoRow(QStringLiteral("Cover"), QStringLiteral("bei ") + *at, false, m_suggestion));
            if (const std::optional<QString> from = minutesSeconds(cover->openingSecond))
                m_suggestionColumn->addWidget(
                    new InfoRow(QStringLiteral("Einstieg"), QStringLiteral("ab ") + *from, false, m_suggestion));
            return;
        }
        m_hint =
            makeLabel(QStringLiteral("Noch kein Cover-Vorschlag."), Font::text(12), Palette::inkMuted(), m_suggestion);
    } else {
        if (const std::optional<kelvast::CropProposal> proposal = service.cropProposal(file)) {
            auto* chips = new QWidget(m_suggestion);
            auto* chipRow = new QHBoxLayout(chips);
            chipRow->setContentsMargins(0, 0, 0, 0);
            chipRow->setSpacing(detail::chipSpacing);
            for (const kelvast::CropSuggestion& crop : proposal->crops)
                chipRow->addWidget(new CropChip(crop, chips), 0, Qt::AlignVCenter);
            chipRow->addStretch(1);
            m_suggestionColumn->addWidget(chips);
            m_note = makeLabel(QStringLiteral("Die Rahmen auf dem Vorschaubild sind nur Vorschläge."), Font::text(11),
                               Palette::inkMuted(), m_suggestion);
            m_note->setWordWrap(true);
            m_suggestionColumn->addWidget(m_note);
            return;
        }
        m_hint = makeLabel(QStringLiteral("Noch keine Ausschnitte vorgeschlagen."), Font::text(12), Palette::inkMuted(),
                           m_suggestion);
    }
    // Reached only without a suggestion, when one of the branches has set m_hint.
    m_hint->setWordWrap(true);
    m_suggestionColumn->addWidget(m_hint);
}

// The button needs a folder and no running search, which also blocks a second start; the spinner
// depends on the search alone.
void PostPrepSection::refreshAction()
{
    const bool working = isWorking();
    const bool hasLibrary = reaches() && m_library->folder().has_value();
    m_button->setEnabled(!working && hasLibrary);
    m_spinner->setVisible(working);
}

QStringList PostPrepSection::rowTexts() const
{
    QStringList texts;
    for (const InfoRow* row : m_suggestion->findChildren<InfoRow*>())
        texts << row->labelLabel()->text() + QStringLiteral(" | ") + row->valueLabel()->text();
    return texts;
}

// The chips sit one level down in their row widget; findChildren searches recursively and so finds
// them.
QList<CropChip*> PostPrepSection::chips() const
{
    return m_suggestion->findChildren<CropChip*>();
}

} // namespace quorvel
