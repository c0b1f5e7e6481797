/*
 * Draws two tiles from a GlanceSnapshot: one for the state of the backup, one for whether a card
 * is free. Each constructor hands its data to SnapshotTile and then sets a spoken description from
 * the card trail. Small const methods derive the wording and state from `m_snapshot`, `m_now` and
 * `m_calendar`, and draw() asks them afresh on each call, so nothing derived is stored. Most of
 * the drawing measures its text with GlanceText::fit, sets the block against the bottom edge and
 * then paints it, so the style, width, line limit and scale given to fit() have to match those
 * given to `canvas.text`.
 */
#include "KelvastWidgets/CardGlanceViews.h"

#include "KelvastWidgets/GlanceBlocks.h"
#include "KelvastWidgets/GlanceTrailView.h"
#include "KelvastWidgets/Palette.h"
#include "core/GermanFormat.h"
#include "glance/CardName.h"
#include "glance/GlanceFormat.h"

#include <algorithm>
#include <cmath>

namespace kelvast {

BackupGlanceView::BackupGlanceView(GlanceSnapshot snapshot, QDateTime now, WidgetFamily family, Calendar calendar,
                                   RenderingMode mode, QWidget* parent)
    : SnapshotTile(std::move(snapshot), std::move(now), family, std::move(calendar), std::move(mode), parent)
{
    // Reads `m_snapshot` and not the parameter, which the initialiser list has already moved from.
    // Without a trail the description is a null string.
    describe(m_snapshot.cardTrail ? QStringLiteral("Weg: ") + m_snapshot.cardTrail->accessibilitySummary() : QString());
}

// A copy in the snapshot counts only while it is running at `m_now`. Headline, detail, safety
// mark, fraction and both layouts all ask here, so they switch together.
std::optional<GlanceCopy> BackupGlanceView::activeCopy() const
{
    if (m_snapshot.copy && m_snapshot.copy->isRunning(m_now))
        return m_snapshot.copy;
    return std::nullopt;
}

// A running copy overrides the stored safety: the mark shows `single` until the copy no longer
// counts as active.
GlanceSafety BackupGlanceView::markSafety() const
{
    return activeCopy() ? GlanceSafety::single : m_snapshot.backup.safety;
}

QString BackupGlanceView::headline() const
{
    const auto copy = activeCopy();
    if (!copy)
        return GermanText::breakable(m_snapshot.backup.title);
    // A generic card name would read badly in quotation marks, so the sentence falls back to "die
    // Karte".
    if (CardName::isGeneric(copy->cardName))
        return GermanText::breakable(QStringLiteral("Sichere die Karte …"));
    return GermanText::breakable(QStringLiteral("Sichere „") + CardName::display(copy->cardName)
                                 + QStringLiteral("“ …"));
}

// The first source that applies wins: progress of the running copy, then the age note, then the
// stored backup detail. An empty stored detail becomes nullopt, because the layouts test for a
// value, not for text, before they add a gap and a line.
std::optional<QString> BackupGlanceView::detail() const
{
    if (const auto copy = activeCopy())
        return GermanFormat::number(copy->doneFiles) + QStringLiteral(" von ") + GlanceFormat::files(copy->totalFiles)
            + QStringLiteral(" · ") + copy->destination;
    if (const auto note = m_snapshot.ageNote(m_now, m_calendar))
        return note;
    if (!m_snapshot.backup.detail.isEmpty())
        return m_snapshot.backup.detail;
    return std::nullopt;
}

// Returns 0 without a running copy, so percentageText() can be measured at any time; the layouts
// paint it only during a copy.
double BackupGlanceView::fraction() const
{
    const auto copy = activeCopy();
    return copy ? copy->fraction() : 0.0;
}

QString BackupGlanceView::percentageText() const
{
    const double percent = std::trunc(fraction() * 100);
    return QString::number(qint64(percent)) + QChar(0x202F) + QLatin1Char('%');
}

// Every family other than medium gets the small layout.
void BackupGlanceView::draw(GlanceCanvas& canvas, const QRectF& content) const
{
    if (family() == WidgetFamily::medium)
        drawMedium(canvas, content);
    else
        drawSmall(canvas, content);
}

// The mark sits top left, the trail top right, and headline, progress row and detail form one
// block at the bottom.
void BackupGlanceView::drawSmall(GlanceCanvas& canvas, const QRectF& content) const
{
    const GlanceMark mark{markSafety(), 36};
    mark.paint(canvas, content.topLeft());
    if (m_snapshot.cardTrail) {
        const QSizeF trail = GlanceTrailView::idealSize(*m_snapshot.cardTrail, GlanceTrailView::Size::small);
        GlanceTrailView::paint(canvas, QRectF(QPointF(content.right() - trail.width(), content.top()), trail),
                               *m_snapshot.cardTrail, GlanceTrailView::Size::small);
    }
    const double width = content.width();
    const TextStyle headlineStyle = textStyle(16, QFont::Black, true, -0.3);
    const TextStyle percentStyle = textStyle(11, QFont::DemiBold, false, 0, true);
    const TextStyle detailStyle = textStyle(11, QFont::Normal);
    const auto copy = activeCopy();
    const auto detailText = detail();
    // The content below the flexible space, measured from the bottom up.
    const GlanceText::Fitted headlineFit = GlanceText::fit(headline(), headlineStyle, width, 4, 0.85);
    const GlanceText::Fitted percentFit = GlanceText::fit(percentageText(), percentStyle, 0, 1);
    const GlanceText::Fitted detailFit =
        detailText ? GlanceText::fit(*detailText, detailStyle, width, 2, 0.8) : GlanceText::Fitted{};
    // Adds up the same gaps and row heights that the painting below steps through; change one and
    // the other must follow. With a headline of 38, a percentage of 13 and a detail of 26, the
    // block is 38 + (8 + 13) + (4 + 26) = 89 high.
    double height = headlineFit.size.height();
    if (copy)
        height += 8 + std::max(4.0, percentFit.size.height());
    if (detailText)
        height += 4 + detailFit.size.height();
    const double markBottom = content.top() + mark.frameSize().height();
    // A block of 89 above a bottom edge of 150 starts at 61. If the mark ended at 60, the start
    // would move down to 68, so that the text keeps 8 clear of the mark.
    double y = std::max(markBottom + 8, content.bottom() - height);
    y += canvas.text(QPointF(content.left(), y), headline(), headlineStyle, WidgetPalette::ink(), width, 4, 0.85)
             .height();
    if (copy) {
        y += 8;
        const double rowHeight = std::max(4.0, percentFit.size.height());
        // The track takes what the percentage leaves: a width of 126 and a number 28 wide give 126
        // - 6 - 28 = 92. The number then starts at 98 and ends flush right. The minimum of 4 keeps
        // the rectangle's width positive.
        const double trackWidth = std::max(4.0, width - 6 - percentFit.size.width());
        GlanceTrack{fraction(), 4}.paint(canvas, QRectF(content.left(), y, trackWidth, rowHeight));
        canvas.text(QPointF(content.left() + trackWidth + 6, y + (rowHeight - percentFit.size.height()) / 2),
                    percentageText(), percentStyle, WidgetPalette::accentInk(), 0, 1, 1.0, true);
        y += rowHeight;
    }
    if (detailText)
        canvas.text(QPointF(content.left(), y + 4), *detailText, detailStyle, WidgetPalette::inkSoft(), width, 2, 0.8);
}

// Mark, text column and percentage share the top; the bottom holds at most one of trail, progress
// track or release line.
void BackupGlanceView::drawMedium(GlanceCanvas& canvas, const QRectF& content) const
{
    const GlanceMark mark{markSafety(), 40};
    mark.paint(canvas, content.topLeft());
    const auto copy = activeCopy();
    const auto detailText = detail();
    const TextStyle percentStyle = textStyle(24, QFont::Bold, true, 0, true);
    const GlanceText::Fitted percentFit = GlanceText::fit(percentageText(), percentStyle, 0, 1);
    // The percentage keeps its width; the text column gives way.
    double columnWidth = content.width() - mark.size - 12 - 4;
    // Only a running copy costs the column this width. With a content width of 300 and a
    // percentage of 50, the column shrinks from 244 to 194.
    if (copy) {
        columnWidth -= percentFit.size.width();
        canvas.text(QPointF(content.right() - percentFit.size.width(), content.top()), percentageText(), percentStyle,
                    WidgetPalette::accentInk(), 0, 1, 1.0, true);
    }
    // Keeps the width positive when the percentage uses up a narrow tile.
    columnWidth = std::max(1.0, columnWidth);
    const double columnLeft = content.left() + mark.size + 12;
    double y = content.top();
    y += canvas
             .text(QPointF(columnLeft, y), headline(), textStyle(19, QFont::Black, true, -0.4), WidgetPalette::ink(),
                   columnWidth, copy ? 2 : 3, 0.85)
             .height();
    if (detailText)
        y += 4
            + canvas
                  .text(QPointF(columnLeft, y + 4), *detailText, textStyle(13, QFont::Normal), WidgetPalette::inkSoft(),
                        columnWidth, 2)
                  .height();
    // The text column may end above or below the mark; the lower of the two limits what follows.
    const double topBottom = std::max(y, content.top() + mark.frameSize().height());

    // The order sets the priority: a trail replaces the track even during a copy, which then shows
    // its progress through headline, detail and percentage alone.
    if (m_snapshot.cardTrail) {
        const QSizeF trail = GlanceTrailView::idealSize(*m_snapshot.cardTrail, GlanceTrailView::Size::medium);
        // A trail 30 high above a bottom edge of 140 starts at 110. Text ending at 110 pushes it
        // to 118.
        const double top = std::max(topBottom + 8, content.bottom() - trail.height());
        GlanceTrailView::paint(canvas, QRectF(content.left(), top, content.width(), trail.height()),
                               *m_snapshot.cardTrail, GlanceTrailView::Size::medium);
    } else if (copy) {
        GlanceTrack{fraction(), 6}.paint(
            canvas, QRectF(content.left(), std::max(topBottom + 8, content.bottom() - 6), content.width(), 6));
    } else if (m_snapshot.release) {
        const TextStyle labelStyle = textStyle(12, QFont::DemiBold);
        const QString text = CardName::subject(m_snapshot.release->cardName) + QStringLiteral(" frei seit ")
            + GlanceFormat::moment(m_snapshot.release->releasedAt, m_now, m_calendar);
        const double side = symbolSide(labelStyle.size);
        const GlanceText::Fitted fitted = GlanceText::fit(text, labelStyle, content.width() - side - 6, 1);
        // The taller of symbol and text sets the row height, and both are centred in it.
        const double rowHeight = std::max(side, fitted.size.height());
        const double top = std::max(topBottom + 8, content.bottom() - rowHeight);
        canvas.symbol(QRectF(content.left(), top + (rowHeight - side) / 2, side, side),
                      QStringLiteral("checkmark.seal.fill"), canvas.mode().accentContent(WidgetPalette::safeGreen()));
        canvas.text(QPointF(content.left() + side + 6, top + (rowHeight - fitted.size.height()) / 2), text, labelStyle,
                    WidgetPalette::ink(), content.width() - side - 6, 1);
    }
}

ReleaseGlanceView::ReleaseGlanceView(GlanceSnapshot snapshot, QDateTime now, WidgetFamily family, Calendar calendar,
                                     RenderingMode mode, QWidget* parent)
    : SnapshotTile(std::move(snapshot), std::move(now), family, std::move(calendar), std::move(mode), parent)
{
    const auto trail = openTrail();
    describe(trail ? QStringLiteral("Weg: ") + trail->accessibilitySummary() : QString());
}

// Built on the first call and kept until the program ends, so draw() can hold a pointer to it.
const GlanceTrail& ReleaseGlanceView::freedCardTrail()
{
    static const GlanceTrail trail{{{QStringLiteral("SD-Karte"), Trail::MarkState::done},
                                    {QStringLiteral("Bibliothek"), Trail::MarkState::done},
                                    {QStringLiteral("OneDrive"), Trail::MarkState::done}},
                                   QStringLiteral("frei")};
    return trail;
}

// A trail is open until its summit is reached; a finished one is treated like none.
std::optional<GlanceTrail> ReleaseGlanceView::openTrail() const
{
    if (m_snapshot.cardTrail && !m_snapshot.cardTrail->isSummitReached())
        return m_snapshot.cardTrail;
    return std::nullopt;
}

// An open trail hides the release, so the tile can't call a card free while another is still on
// its way.
std::optional<GlanceRelease> ReleaseGlanceView::shownRelease() const
{
    if (openTrail())
        return std::nullopt;
    return m_snapshot.release;
}

// Three states: an open trail, a release, or neither. Each sets text, style and line limit first;
// the shared measuring and painting comes after.
void ReleaseGlanceView::draw(GlanceCanvas& canvas, const QRectF& content) const
{
    const auto trail = openTrail();
    const auto release = shownRelease();
    const double iconSide = symbolSide(28);
    canvas.symbol(QRectF(content.topLeft(), QSizeF(iconSide, iconSide)),
                  release ? QStringLiteral("checkmark.seal.fill") : QStringLiteral("sdcard"),
                  canvas.mode().accentContent(release ? WidgetPalette::safeGreen() : WidgetPalette::inkSoft()));
    // Points into the local `trail` or at the static one, so `trail` must stay alive until
    // painting is done.
    const GlanceTrail* shownTrail = trail ? &*trail : release ? &freedCardTrail() : nullptr;
    if (shownTrail) {
        const QSizeF size = GlanceTrailView::idealSize(*shownTrail, GlanceTrailView::Size::small);
        GlanceTrailView::paint(canvas, QRectF(QPointF(content.right() - size.width(), content.top()), size),
                               *shownTrail, GlanceTrailView::Size::small);
    }
    const double width = content.width();
    QString message;
    TextStyle messageStyle = textStyle(16, QFont::Black, true);
    int messageLines = 2;
    QString second;
    TextStyle secondStyle = textStyle(12, QFont::Normal);
    int secondLines = 1;
    if (trail) {
        message = QStringLiteral("Die Karte ist noch nicht frei.");
        messageLines = 3;
        // Without a next mark `second` stays empty, and both its line and its gap drop out.
        if (const auto next = trail->next()) {
            second = QStringLiteral("Als Nächstes: ") + trail->marks[*next].title;
            secondStyle = textStyle(12, QFont::DemiBold);
        }
    } else if (release) {
        message = GermanText::breakable(CardName::subject(release->cardName) + QStringLiteral(" ist frei."));
        messageStyle = textStyle(17, QFont::Black, true, -0.3);
        second = GlanceFormat::files(release->files) + QStringLiteral(" · seit ")
            + GlanceFormat::moment(release->releasedAt, m_now, m_calendar);
        secondLines = 2;
    } else {
        message = QStringLiteral("Keine Karte frei.");
    }
    const GlanceText::Fitted messageFit = GlanceText::fit(message, messageStyle, width, messageLines, 0.85);
    const GlanceText::Fitted secondFit =
        second.isEmpty() ? GlanceText::Fitted{} : GlanceText::fit(second, secondStyle, width, secondLines);
    double height = messageFit.size.height();
    if (!second.isEmpty())
        height += 4 + secondFit.size.height();
    // An icon side of 34 below a top edge of 16 puts the earliest start at 16 + 34 + 4 + 6 = 60;
    // shorter text sinks to the bottom edge.
    double y = std::max(content.top() + iconSide + 4 + 6, content.bottom() - height);
    y += canvas.text(QPointF(content.left(), y), message, messageStyle, WidgetPalette::ink(), width, messageLines, 0.85)
             .height();
    if (!second.isEmpty())
        canvas.text(QPointF(content.left(), y + 4), second, secondStyle, WidgetPalette::inkSoft(), width, secondLines);
}

} // namespace kelvast
