/*
 * Shows a card report as a window-modal sheet and saves it as a text file. CardReportTableModel
 * turns the report into one flat list of lines: a callout for files that are only on the card, the
 * column titles, the files, and a note on skipped ones. CardReportRow words a file's cells, and
 * CardReportDelegate measures and paints a line by its kind. Painting and hover help both take
 * their cells from columns(), so they agree on where a cell lies. save() leaves its result in
 * m_problem or m_saved, and showFooter() draws the footer from them.
 */
#include "Quorvel/Cards/CardReportView.h"

#include "Quorvel/Components/KeyCommands.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Surface.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/Design/Text.h"
#include "core/GermanFormat.h"
#include "core/PosixError.h"
#include "glance/CardName.h"

#include <QAbstractItemView>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollBar>
#include <QToolTip>
#include <QVBoxLayout>

#include <memory>

namespace quorvel {

namespace detail_cardreportview {

using Outcome = kelvast::CardReport::Outcome;

// Measures in pixels. The padding is used by the table, the header and the footer alike, which
// keeps their left edges in line; the widths reach the titles, cells and help areas through
// columns(), so a change here moves them together.
constexpr int padding = 32;
constexpr int spacing = 12;
constexpr int sizeWidth = 76;
constexpr int checkedWidth = 136;
constexpr int markWidth = 68;
constexpr int skippedInHelp = 40;

const QString& dash()
{
    static const QString text = QStringLiteral("\u2013");
    return text;
}

// A dash means that nothing can be said: the place is not set up, or the report has no answer for
// this file. "fehlt" in the alert colour is kept for a definite no, so an absent value must not be
// turned into false on the way here.
CardReportRow::Mark presence(bool known, const std::optional<bool>& value)
{
    if (!known || !value)
        return {dash(), Palette::inkMuted()};
    if (*value)
        return {QStringLiteral("ja"), Palette::ok()};
    return {QStringLiteral("fehlt"), Palette::alert()};
}

QFont fileFont()
{
    return Font::text(13, Font::Weight::medium);
}
QFont outcomeFont()
{
    return Font::text(11);
}
QFont cellFont()
{
    return Font::text(12);
}
QFont headFont()
{
    return Font::text(12, Font::Weight::medium);
}

// Cuts the text to the width of `rect` before drawing, so it does not run into the next cell; a
// rect made negative by a narrow line counts as width 0. With Qt::ElideNone the text stays whole.
// The painter keeps the font and pen set here, which the save and restore in paint() undo.
void drawText(QPainter* painter, const QRect& rect, const QString& text, const QFont& font, const QColor& colour,
              Qt::TextElideMode elide, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop)
{
    painter->setFont(font);
    painter->setPen(colour);
    const QString shown = QFontMetrics(font).elidedText(text, elide, std::max(0, rect.width()));
    painter->drawText(rect, int(alignment) | Qt::TextSingleLine, shown);
}

/// The frame of the callout inside a line of the view.
QRect calloutFrame(const QRect& line)
{
    return QRect(line.left() + padding, line.top(), std::max(0, line.width() - 2 * padding), line.height());
}

/// One line, truncated in the middle when it does not fit; `text()` stays whole.
class MiddleElidedLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    // While word wrap is on, QLabel draws as usual; showFooter() switches it on for problems,
    // which may take two lines. Without it the text is drawn here as plain characters, so markup
    // in it would show as typed.
    void paintEvent(QPaintEvent* event) override
    {
        if (wordWrap()) {
            QLabel::paintEvent(event);
            return;
        }
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         fontMetrics().elidedText(text(), Qt::ElideMiddle, contentsRect().width()));
    }
};

class Footer : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(0, 0, width(), 1), Palette::hairline());
    }
};

} // namespace detail_cardreportview

// ---- one table line ---------------------------------------------------------

QString CardReportRow::fileLine() const
{
    return kelvast::CardReport::visible(row.cardPath);
}

QString CardReportRow::fileHelp() const
{
    // With a known library path the help tells where the copy lies, which the line itself does not
    // show. Otherwise it repeats the card path in full, as the drawn one may be cut in the middle.
    if (row.libraryPath)
        return QStringLiteral("In der Bibliothek: ") + kelvast::CardReport::visible(*row.libraryPath);
    return fileLine();
}

QString CardReportRow::outcomeLine() const
{
    QString line = kelvast::cardreport::label(row.outcome);
    if (row.checksum)
        line += QStringLiteral(" \u00B7 Pr\u00FCfsumme ") + *row.checksum;
    return line;
}

QString CardReportRow::outcomeHelp() const
{
    // The drawn line is cut at its right end, where the checksum stands, so the help gives the
    // checksum alone and whole. A file without one gets its outcome label instead.
    if (row.checksum)
        return QStringLiteral("Pr\u00FCfsumme ") + *row.checksum;
    return kelvast::cardreport::label(row.outcome);
}

QColor CardReportRow::outcomeColour() const
{
    return kelvast::cardreport::isOnlyOnCard(row.outcome) ? Palette::alert() : Palette::inkMuted();
}

QString CardReportRow::sizeText() const
{
    return kelvast::GermanFormat::bytes(row.size);
}

QString CardReportRow::checkedText(const QTimeZone& zone) const
{
    return row.checkedAt ? kelvast::GermanFormat::dayTime(*row.checkedAt, zone) : detail_cardreportview::dash();
}

CardReportRow::Mark CardReportRow::libraryMark() const
{
    // Unlike the two other marks, this one is drawn from the outcome and not from a stored yes or
    // no. The last return takes whatever is neither verified nor unchecked, so an outcome added
    // later reads "fehlt" until it gets a case of its own.
    if (kelvast::cardreport::isVerified(row.outcome))
        return {QStringLiteral("gepr\u00FCft"), Palette::ok()};
    if (row.outcome == kelvast::CardReport::Outcome::unchecked)
        return {QStringLiteral("ungepr\u00FCft"), Palette::alert()};
    return {QStringLiteral("fehlt"), Palette::alert()};
}

CardReportRow::Mark CardReportRow::backupMark() const
{
    return detail_cardreportview::presence(hasBackup, row.inBackup);
}

CardReportRow::Mark CardReportRow::oneDriveMark() const
{
    return detail_cardreportview::presence(hasOneDrive, row.inOneDrive);
}

// The list has a single column, so a screen reader gets the whole line as one text. A backup or
// OneDrive that is not set up is left out here, where the drawn cell shows a dash; one that is set
// up but has no answer for the file is still read with its dash.
QString CardReportRow::accessibleLabel(const QTimeZone& zone) const
{
    QStringList parts{fileLine(), sizeText(), kelvast::cardreport::label(row.outcome)};
    if (row.checkedAt)
        parts << QStringLiteral("gepr\u00FCft ") + kelvast::GermanFormat::dayTime(*row.checkedAt, zone);
    parts << QStringLiteral("Bibliothek ") + libraryMark().text;
    if (hasBackup)
        parts << QStringLiteral("Backup ") + backupMark().text;
    if (hasOneDrive)
        parts << QStringLiteral("OneDrive ") + oneDriveMark().text;
    return parts.join(QStringLiteral(", "));
}

// ---- the lines of the table -------------------------------------------------

CardReportTableModel::CardReportTableModel(const kelvast::CardReport& report, QTimeZone zone, QObject* parent)
    : QAbstractListModel(parent), m_report(report), m_onlyOnCard(report.onlyOnCard()), m_zone(std::move(zone))
{
    m_calloutLines = m_onlyOnCard.isEmpty() ? 0 : int(m_onlyOnCard.size()) + 2;
    m_firstRow = m_calloutLines + 1;
}

int CardReportTableModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a line has no children, as Qt expects of a list model.
    if (parent.isValid())
        return 0;
    return m_firstRow + int(m_report.rows.size()) + (m_report.skipped.isEmpty() ? 0 : 1);
}

// Does not check the range: a line past the end comes out as a note, and a negative one can pass
// for part of the callout. Callers therefore need a line below rowCount(), and data() tests for it
// first.
CardReportTableModel::Kind CardReportTableModel::kind(int line) const
{
    if (line < m_calloutLines) {
        if (line == 0)
            return Kind::calloutTitle;
        return line == m_calloutLines - 1 ? Kind::calloutEnd : Kind::calloutLine;
    }
    if (line == m_calloutLines)
        return Kind::head;
    return line - m_firstRow < m_report.rows.size() ? Kind::row : Kind::note;
}

CardReportRow CardReportTableModel::tableRow(int line) const
{
    // Counts the rows built, although the method is const; painting, help and data() all add to
    // it. The line must be of kind row, since m_firstRow is taken off without a check.
    ++m_rowReads;
    return {m_report.rows.at(line - m_firstRow), m_report.backupName.has_value(), m_report.hasOneDrive};
}

const kelvast::CardReport::Row& CardReportTableModel::calloutRow(int line) const
{
    return m_onlyOnCard.at(line - 1);
}

QString CardReportTableModel::noteText() const
{
    const qsizetype count = m_report.skipped.size();
    if (count == 0)
        return {};
    if (count == 1)
        return QStringLiteral("Eine Verwaltungsdatei von Kamera oder Computer sichert Quorvel nicht. Sie steht im "
                              "gespeicherten Bericht.");
    return kelvast::GermanFormat::number(count)
        + QStringLiteral(" Verwaltungsdateien von Kamera oder Computer sichert Quorvel nicht. ")
        + QStringLiteral("Sie stehen im gespeicherten Bericht.");
}

QString CardReportTableModel::noteHelp() const
{
    // Limits the tooltip to the first 40 names, so a card with 55 skipped files leaves 15 out of
    // it. mid() copes with a shorter list by giving what there is.
    return m_report.displaySkipped().mid(0, detail_cardreportview::skippedInHelp).join(QLatin1Char('\n'));
}

Qt::ItemFlags CardReportTableModel::flags(const QModelIndex& index) const
{
    // Enabled but not selectable, in keeping with the view, which has selection switched off.
    return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}

QVariant CardReportTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const int line = index.row();
    const Kind which = kind(line);
    // Answered ahead of the switch, so lines with no text, such as the titles and the callout's
    // end, still give their kind. sizeHint() relies on that for their height.
    if (role == KindRole)
        return int(which);
    switch (which) {
    case Kind::calloutTitle:
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return QStringLiteral("Nur auf der Karte");
        return {};
    case Kind::calloutLine: {
        const auto& row = calloutRow(line);
        const QString path = kelvast::CardReport::visible(row.cardPath);
        const QString outcome = kelvast::cardreport::label(row.outcome);
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return path;
        if (role == Qt::AccessibleTextRole)
            return path + QStringLiteral(", ") + outcome;
        return {};
    }
    case Kind::calloutEnd:
    case Kind::head:
        return {};
    case Kind::row: {
        const CardReportRow row = tableRow(line);
        if (role == Qt::DisplayRole)
            return row.fileLine();
        if (role == Qt::ToolTipRole)
            return row.fileHelp();
        if (role == Qt::AccessibleTextRole)
            return row.accessibleLabel(m_zone);
        return {};
    }
    case Kind::note:
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return noteText();
        if (role == Qt::ToolTipRole)
            return noteHelp();
        return {};
    }
    return {};
}

// ---- painting ---------------------------------------------------------------

QList<std::pair<int, int>> CardReportDelegate::columns(int width)
{
    using namespace detail_cardreportview;
    // The fixed columns and five gaps take 76 + 136 + 3 * 68 + 5 * 12 = 476. At a width of 920 the
    // file column gets 920 - 64 - 476 = 380, the columns start at 32, 424, 512, 660, 740 and 820,
    // and the last one ends at 888, which leaves the right padding. Below 540 the file column is 0
    // and the others run past that padding.
    const int fixed = sizeWidth + checkedWidth + 3 * markWidth + 5 * spacing;
    int x = padding;
    const int file = std::max(0, width - 2 * padding - fixed);
    QList<std::pair<int, int>> result;
    for (int w : {file, sizeWidth, checkedWidth, markWidth, markWidth, markWidth}) {
        result.append({x, w});
        x += w + spacing;
    }
    return result;
}

// Lines differ in height by kind, so the view must not be set to uniform item sizes. The cell and
// text offsets in paint() count on these heights.
QSize CardReportDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    using Kind = CardReportTableModel::Kind;
    int height = CardReportTableModel::rowHeight;
    switch (Kind(index.data(CardReportTableModel::KindRole).toInt())) {
    case Kind::calloutTitle:
        height = CardReportTableModel::calloutTitleHeight;
        break;
    case Kind::calloutLine:
        height = CardReportTableModel::calloutLineHeight;
        break;
    case Kind::calloutEnd:
        height = CardReportTableModel::calloutEndHeight;
        break;
    case Kind::head:
        height = CardReportTableModel::headHeight;
        break;
    case Kind::row:
        height = CardReportTableModel::rowHeight;
        break;
    case Kind::note:
        height = CardReportTableModel::noteHeight;
        break;
    }
    return QSize(option.rect.width(), height);
}

void CardReportDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    using namespace detail_cardreportview;
    using Kind = CardReportTableModel::Kind;
    // Painting needs rows and callout entries that no role hands out, so the view has to show this
    // model directly; behind a proxy model the cast gives null and nothing is drawn.
    const auto* model = qobject_cast<const CardReportTableModel*>(index.model());
    if (!model)
        return;
    const QRect r = option.rect;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The whole line is filled with paper first, because the callout covers just its frame and
    // leaves the margins beside it open.
    painter->fillRect(r, Palette::paper());
    const QRect frame = calloutFrame(r);
    const QRect inner = frame.adjusted(16, 0, -16, 0);
    switch (model->kind(index.row())) {
    case Kind::calloutTitle: {
        painter->save();
        painter->setClipRect(frame);
        // The shape reaches 24 below the line while the clip ends at the frame, so its lower
        // rounded corners are cut off. What remains is a top with round corners and straight
        // sides, which the next callout line continues.
        painter->fillPath(roundedShape(QRectF(frame.adjusted(0, 0, 0, 24)), 12), Palette::well());
        painter->restore();
        drawText(painter, QRect(inner.left(), r.top() + 16, inner.width(), 22), QStringLiteral("Nur auf der Karte"),
                 Font::text(17, 600.0), Palette::ink(), Qt::ElideRight);
        break;
    }
    case Kind::calloutLine: {
        painter->fillRect(frame, Palette::well());
        const auto& row = model->calloutRow(index.row());
        const QString outcome = kelvast::cardreport::label(row.outcome);
        // Hides the function outcomeFont() within this case: the callout sets its outcome at size
        // 13, the file rows at 11. The width has to be measured with the font that is drawn, or
        // the space kept for it would be wrong.
        const QFont outcomeFont = Font::text(13);
        const int outcomeWidth = QFontMetrics(outcomeFont).horizontalAdvance(outcome);
        const QRect text(inner.left(), r.top() + 2, inner.width(), 20);
        // The path gives way to the outcome: with 824 inside the frame and an outcome 100 wide,
        // the path gets 824 - 100 - 12 = 712 and is cut in the middle, while the outcome is drawn
        // whole at the right edge.
        drawText(painter, text.adjusted(0, 0, -(outcomeWidth + spacing), 0), kelvast::CardReport::visible(row.cardPath),
                 fileFont(), Palette::ink(), Qt::ElideMiddle);
        drawText(painter, text, outcome, outcomeFont, Palette::alert(), Qt::ElideNone, Qt::AlignRight | Qt::AlignTop);
        break;
    }
    case Kind::calloutEnd: {
        // The lowest 24 of the line stay paper, as the gap between the callout and the titles. The
        // shape starts 24 above the line, so its upper corners fall outside the clip and the lower
        // ones close the box.
        const QRect body = frame.adjusted(0, 0, 0, -24);
        painter->save();
        painter->setClipRect(body);
        painter->fillPath(roundedShape(QRectF(body.adjusted(0, -24, 0, 0)), 12), Palette::well());
        painter->restore();
        break;
    }
    case Kind::head: {
        // The titles follow the order of columns() and are picked by the same index, so a new
        // column needs an entry in both. Index 1, the size, is set to the right like the figures
        // below it.
        static const QStringList titles{
            QStringLiteral("Datei auf der Karte"), QStringLiteral("Gr\u00F6\u00DFe"), QStringLiteral("Gepr\u00FCft"),
            QStringLiteral("Bibliothek"),          QStringLiteral("Backup"),          QStringLiteral("OneDrive")};
        const auto cols = columns(r.width());
        for (int i = 0; i < cols.size(); ++i) {
            const QRect cell(r.left() + cols[i].first, r.top(), cols[i].second, 16);
            drawText(painter, cell, titles[i], headFont(), Palette::inkMuted(), Qt::ElideRight,
                     (i == 1 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        }
        painter->fillRect(QRect(r.left() + padding, r.bottom(), r.width() - 2 * padding, 1), Palette::hairline());
        break;
    }
    case Kind::row: {
        const CardReportRow row = model->tableRow(index.row());
        const auto cols = columns(r.width());
        // The file name takes 8 to 25 from the top of the line and the outcome 27 to 41, being
        // moved down by 19. helpAt() splits the line between the two, so its numbers must change
        // along with these.
        const int top = r.top() + 8;
        auto cell = [&](int i, int height = 17) {
            return QRect(r.left() + cols[i].first, top, cols[i].second, height);
        };
        drawText(painter, cell(0), row.fileLine(), fileFont(), Palette::ink(), Qt::ElideMiddle);
        drawText(painter, cell(0, 14).translated(0, 19), row.outcomeLine(), outcomeFont(), row.outcomeColour(),
                 Qt::ElideRight);
        drawText(painter, cell(1), row.sizeText(), cellFont(), Palette::ink(), Qt::ElideRight,
                 Qt::AlignRight | Qt::AlignTop);
        drawText(painter, cell(2), row.checkedText(model->zone()), cellFont(), Palette::ink(), Qt::ElideRight);
        // In the order of the last three titles, as the loop places them in columns 3 to 5.
        const CardReportRow::Mark marks[] = {row.libraryMark(), row.backupMark(), row.oneDriveMark()};
        for (int i = 0; i < 3; ++i)
            drawText(painter, cell(3 + i), marks[i].text, cellFont(), marks[i].colour, Qt::ElideRight);
        // bottom() is the last pixel row inside the line, so the hairline is not painted over by
        // the next line's paper.
        painter->fillRect(QRect(r.left() + padding, r.bottom(), r.width() - 2 * padding, 1), Palette::hairline());
        break;
    }
    case Kind::note:
        drawText(painter, QRect(r.left() + padding, r.top() + 16, r.width() - 2 * padding, 18), model->noteText(),
                 cellFont(), Palette::inkMuted(), Qt::ElideRight);
        break;
    }
    painter->restore();
}

QString CardReportDelegate::helpAt(const QModelIndex& index, const QRect& rect, const QPoint& point)
{
    using Kind = CardReportTableModel::Kind;
    const auto* model = qobject_cast<const CardReportTableModel*>(index.model());
    if (!model)
        return {};
    switch (model->kind(index.row())) {
    case Kind::row: {
        const auto cols = columns(rect.width());
        const int x = point.x() - rect.left();
        // Help belongs to the file column alone. At a width of 920 that is x from 32 up to and
        // including 411; the gap after it and the other cells give none.
        if (x < cols[0].first || x >= cols[0].first + cols[0].second)
            return {};
        const CardReportRow row = model->tableRow(index.row());
        // 8 + 17 + 1 = 26 falls between the two texts: y from 0 to 25 explains the file, 26 and
        // more the outcome.
        return point.y() - rect.top() < 8 + 17 + 1 ? row.fileHelp() : row.outcomeHelp();
    }
    case Kind::calloutLine:
    case Kind::note:
        return index.data(Qt::ToolTipRole).toString();
    default:
        return {};
    }
}

bool CardReportDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                   const QModelIndex& index)
{
    if (!event || !view || event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString help = helpAt(index, option.rect, event->pos());
    // An earlier tooltip is taken down, and true is returned so that Qt's own handling does not
    // follow; that would show the line's tooltip text over the other cells as well.
    if (help.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    // With the line's rect the tooltip disappears once the mouse leaves this line.
    QToolTip::showText(event->globalPos(), help, view->viewport(), option.rect);
    return true;
}

// ---- the sheet --------------------------------------------------------------

CardReportView::Environment CardReportView::Environment::standard()
{
    Environment environment;
    environment.choosePath = [](QWidget* parent, const QString& title,
                                const QString& proposed) -> std::optional<QString> {
        // On the heap and watched: pulling the card closes the card's sheet,
        // and with it this report and the dialog over it, while the dialog runs.
        const QPointer<QFileDialog> dialog = new QFileDialog(parent, title);
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->setNameFilter(QStringLiteral("Textdatei (*.txt)"));
        // Added when the name is typed without an ending: "Bericht" becomes "Bericht.txt".
        dialog->setDefaultSuffix(QStringLiteral("txt"));
        dialog->selectFile(proposed);
        const int result = dialog->exec();
        if (!dialog)
            return std::nullopt;
        // Owned from here on, so every return below deletes the dialog. It may be taken over only
        // after the null test, because a closed parent has already deleted it.
        const std::unique_ptr<QFileDialog> done(dialog.data());
        if (result != QDialog::Accepted)
            return std::nullopt;
        const QStringList chosen = done->selectedFiles();
        if (chosen.isEmpty() || chosen.first().isEmpty())
            return std::nullopt;
        return chosen.first();
    };
    environment.timeZone = [] { return QTimeZone::systemTimeZone(); };
    return environment;
}

// The parameters are moved into the members first, so the body must read m_report and not
// `report`. m_zone is worked out from m_environment, which therefore has to stay declared before
// it in the class. An Environment without a timeZone function falls back to the system's zone.
CardReportView::CardReportView(kelvast::CardReport report, QWidget* parent, Environment environment)
    : QDialog(parent), m_report(std::move(report)), m_environment(std::move(environment)),
      m_zone(m_environment.timeZone ? m_environment.timeZone() : QTimeZone::systemTimeZone())
{
    using namespace detail_cardreportview;
    setWindowModality(Qt::WindowModal);
    setWindowTitle(QStringLiteral("Sicherungsbericht"));
    setFixedSize(940, 640);
    Palette::fillWithPaper(this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(padding, 28, padding, 20);
    headerColumn->setSpacing(8);
    m_kicker = makeLabel(QStringLiteral("Sicherungsbericht \u00B7 ") + kelvast::CardName::quoted(m_report.cardName),
                         Font::text(13, Font::Weight::semibold), Palette::inkMuted(), header);
    m_summary = makeLabel(m_report.summary(), kerned(Font::text(19, 600.0), -0.4), Palette::ink(), header);
    m_summary->setWordWrap(true);
    const QString free = m_report.releasedAt ? QStringLiteral("Die Karte ist frei seit ")
            + kelvast::GermanFormat::dayTime(*m_report.releasedAt, m_zone) + QLatin1Char('.')
                                             : QStringLiteral("Die Karte ist noch nicht frei.");
    m_free = makeLabel(free, Font::text(14), Palette::ink(), header);
    m_method = makeLabel(kelvast::CardReport::method(), Font::text(13), Palette::inkMuted(), header);
    m_method->setWordWrap(true);
    for (QLabel* label : {m_kicker, m_summary, m_free, m_method})
        headerColumn->addWidget(label);
    column->addWidget(header);

    m_model = new CardReportTableModel(m_report, m_zone, this);
    m_table = new QListView(this);
    m_table->setModel(m_model);
    // The view does not take ownership of a delegate, so the table is given as its parent and
    // deletes it.
    m_table->setItemDelegate(new CardReportDelegate(m_table));
    m_table->setFrameShape(QFrame::NoFrame);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setFocusPolicy(Qt::NoFocus);
    // The bar is shown even when the lines fit, so the width left for the columns does not depend
    // on the number of files.
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->setMouseTracking(true);
    // Lays out 500 lines at a time and returns to the event loop in between, so a card with many
    // files does not block the sheet as it opens; 2000 lines take four batches.
    m_table->setLayoutMode(QListView::Batched);
    m_table->setBatchSize(500);
    m_table->setAccessibleName(QStringLiteral("Dateien der Karte"));
    // The delegate paints just the lines; below the last one the viewport's own paper shows.
    m_table->viewport()->setAutoFillBackground(true);
    Palette::fillWithPaper(m_table->viewport());
    column->addWidget(m_table, 1);

    auto* footer = new Footer(this);
    auto* footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(padding, 16, padding, 16);
    footerRow->setSpacing(16);
    m_footerIcon = new QLabel(footer);
    m_footerIcon->setPixmap(
        Symbols::icon(QStringLiteral("exclamationmark.triangle.fill"), Palette::alert(), 14).pixmap(14, 14));
    m_footerIcon->hide();
    m_footer = new MiddleElidedLabel(footer);
    // A file name may contain characters that look like markup, which QLabel would otherwise
    // detect and format.
    m_footer->setTextFormat(Qt::PlainText);
    m_footer->setFont(Font::text(13));
    m_footer->setMinimumWidth(0);
    // Ignored keeps the text's own width out of the layout. A long file name or error then
    // shortens within the space left, and the buttons keep their place in the sheet of fixed
    // width.
    m_footer->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* done = new SecondaryButton(QStringLiteral("Fertig"), footer);
    // The shortcut comes before the dialog's own handling of Escape, so the key ends the sheet
    // with accept, just as a click does, and not with reject.
    done->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(done, &QAbstractButton::clicked, this, &QDialog::accept);
    m_done = done;
    auto* saveButton = new PrimaryButton(KeyCommands::saveReport().title, footer);
    saveButton->setShortcut(KeyCommands::saveReport().keys);
    saveButton->setToolTip(
        KeyCommands::withKeys(QStringLiteral("Bericht als Textdatei sichern"), KeyCommands::saveReport()));
    connect(saveButton, &QAbstractButton::clicked, this, &CardReportView::save);
    m_saveButton = saveButton;
    footerRow->addWidget(m_footerIcon, 0, Qt::AlignVCenter);
    footerRow->addWidget(m_footer, 1);
    footerRow->addWidget(done);
    footerRow->addWidget(saveButton);
    column->addWidget(footer);
    // Neither a problem nor a saved name is set yet, so this puts the footer in its empty state.
    showFooter();
}

CardReportView::~CardReportView() = default;

QString CardReportView::footerText() const
{
    if (m_problem)
        return *m_problem;
    if (m_saved)
        return QStringLiteral("Gespeichert als \u201E") + *m_saved + QStringLiteral("\u201C.");
    return {};
}

// Sets every property in both branches, because the label is reused: after a failed save followed
// by a good one, word wrap and the height limit have to be lifted again. The tooltip and the
// accessible name get the whole text, whatever the label has to cut.
void CardReportView::showFooter()
{
    const QString text = footerText();
    m_footerIcon->setVisible(m_problem.has_value());
    setLabelColour(m_footer, m_problem ? Palette::alert() : Palette::inkMuted());
    if (m_problem) {
        // At most two lines.
        m_footer->setWordWrap(true);
        // A problem longer than this is cut off at the bottom; with a line spacing of 16 the limit
        // is 32.
        m_footer->setMaximumHeight(QFontMetrics(m_footer->font()).lineSpacing() * 2);
        m_footer->setText(text);
    } else {
        m_footer->setWordWrap(false);
        m_footer->setMaximumHeight(QWIDGETSIZE_MAX);
        m_footer->setText(text);
    }
    m_footer->setToolTip(text);
    m_footer->setAccessibleName(text);
}

// A cancelled chooser leaves the footer as it was, including the word on an earlier save. After an
// attempt, exactly one of m_problem and m_saved is set: saveAs gives 0 for success, and any other
// number becomes the text of the problem.
void CardReportView::save()
{
    if (!m_environment.choosePath)
        return;
    // The chooser may run an event loop in which the card's sheet, and this
    // report with it, is closed: nothing of this object is used once it is gone.
    const auto choosePath = m_environment.choosePath;
    // The chooser runs from a local copy, since the member would be destroyed along with the view
    // while its code is still running. `self` turns null in that case and has to be tested before
    // m_report, m_zone or the footer is touched.
    const QPointer<CardReportView> self(this);
    const std::optional<QString> chosen =
        choosePath(this, QStringLiteral("Sicherungsbericht speichern"), m_report.fileName(m_zone));
    if (!self || !chosen || chosen->isEmpty())
        return;
    // The report's text replaces a file at the chosen path atomically.
    if (const int error = m_report.saveAs(*chosen, m_zone))
        m_problem = QStringLiteral("Der Bericht lie\u00DF sich nicht speichern: ") + kelvast::posix::germanText(error);
    else
        m_problem.reset();
    if (m_problem)
        m_saved.reset();
    else
        m_saved = QFileInfo(*chosen).fileName();
    showFooter();
}

} // namespace quorvel
