/*
 * Builds the whole monitor page once, in the constructor, from a snapshot of fields; later only
 * the arrangement of the two middle panels changes, on resize. Static helpers derive the texts,
 * rows and trend points from the fields, and the build methods turn them into widgets and keep
 * pointers to them. A pointer stays null when its part has no data, and keyPressEvent relies on
 * that for the cleanup button. Clicks and menu entries run the owner's callbacks. The constructor
 * calls arrange() last, because it needs both panels to exist.
 */
#include "Quorvel/OrganizePage/OrganizeMonitor.h"

#include "Quorvel/Components/PageBar.h"
#include "Quorvel/Components/PageBarEnvironment.h"
#include "Quorvel/Components/StatusPill.h"
#include "Quorvel/Components/SymbolGlyph.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/OrganizePage/OrganizeCloudSection.h"
#include "Quorvel/OrganizePage/OrganizeGuideView.h"
#include "Quorvel/OrganizePage/OrganizeSummary.h"
#include "Quorvel/OrganizePage/OrganizeTrendLine.h"
#include "Quorvel/OrganizeViews/OrganizeHistoryLog.h"
#include "Quorvel/OrganizeViews/OrganizeStatusRow.h"
#include "Quorvel/Surfaces/DataTable.h"
#include "Quorvel/Surfaces/Panels.h"
#include "core/GermanFormat.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTimeZone>

namespace quorvel {

using MonitorStep = kelvast::OrganizeStrategy::Step;

// `fields` is moved from in the initializer list, so everything below has to read m_fields.
OrganizeMonitor::OrganizeMonitor(Fields fields, QWidget* parent) : QWidget(parent), m_fields(std::move(fields))
{
    setObjectName(QStringLiteral("organizeMonitor"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(24);

    // This one list decides the count, the step titles and whether the button exists, so the three
    // always agree.
    const QList<MonitorStep> open = openSteps(m_fields.strategy);
    OrganizeSummary::Fields summary;
    summary.score = m_fields.strategy.score;
    summary.headline = headline(m_fields.strategy);
    summary.open = int(open.size());
    for (const MonitorStep& step : open)
        summary.steps.append(step.title);
    summary.checked = m_fields.survey.finished;
    summary.watches = m_fields.watches;
    summary.isMonitoring = true;
    if (!open.isEmpty()) {
        m_cleanUp = new PrimaryButton(QStringLiteral("Aufräumen …"));
        m_cleanUp->setObjectName(QStringLiteral("monitorCleanUp"));
        m_cleanUp->setToolTip(QStringLiteral("Eingabetaste"));
        // Calling an empty std::function throws, so this callback and those of the menu are tested
        // first; without one the click does nothing.
        connect(m_cleanUp, &QAbstractButton::clicked, this, [this] {
            if (m_fields.onCleanUp)
                m_fields.onCleanUp();
        });
        summary.action = m_cleanUp;
    }
    m_summary = new OrganizeSummary(summary, this);
    stack->addWidget(m_summary);

    if (m_fields.undoMessage) {
        auto* line = new QWidget(this);
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        row->addWidget(new SymbolGlyph(QStringLiteral("arrow.uturn.backward"), 12, Palette::ok(), QSize(16, 16), line));
        m_undo = makeLabel(*m_fields.undoMessage, Font::text(13, Font::Weight::semibold), Palette::ok(), line);
        m_undo->setObjectName(QStringLiteral("monitorUndoMessage"));
        m_undo->setWordWrap(true);
        row->addWidget(m_undo, 1);
        stack->addWidget(line);
    }

    auto* panels = new QWidget(this);
    m_panels = new QBoxLayout(QBoxLayout::LeftToRight, panels);
    m_panels->setContentsMargins(0, 0, 0, 0);
    m_panels->setSpacing(16);
    // The history has stretch 1 and the health panel 0, so spare width goes to the history.
    m_panels->addWidget(buildHistoryPanel(), 1, Qt::AlignTop);
    m_healthPanel = buildHealthPanel();
    m_panels->addWidget(m_healthPanel, 0, Qt::AlignTop);
    stack->addWidget(panels);

    if (m_fields.cloud.valid())
        stack->addWidget(new OrganizeCloudSection(m_fields.cloud, this));
    if (!m_fields.news.isEmpty())
        stack->addWidget(buildNews());
    m_log = new OrganizeHistoryLog(m_fields.history, OrganizeHistoryLog::defaultColumns(), this);
    stack->addWidget(m_log);
    // The guide starts shut here and opens when the user unfolds it.
    m_guide = new OrganizeGuideView(m_fields.guide, false, this);
    stack->addWidget(m_guide);
    stack->addStretch(1);

    buildMenu();
    arrange();
}

OrganizeMonitor::~OrganizeMonitor() = default;

// Fills either the trend with its count and dates or the placeholder, never both; the pointers of
// the other branch stay null.
QWidget* OrganizeMonitor::buildHistoryPanel()
{
    const QList<std::pair<QDateTime, int>> line = m_fields.history.line();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // A trend needs two points. This also guarantees that `shown` is not empty when its first and
    // last dates are read below.
    if (line.size() >= 2) {
        // Counts all checks, while the trend and its dates cover only the last 24. With 30 checks
        // the label says 30, but the first date is that of the 7th.
        m_count = makeLabel(kelvast::GermanFormat::number(line.size()) + QStringLiteral(" Prüfungen"),
                            Font::figures(12), Palette::inkMuted());
        m_count->setObjectName(QStringLiteral("monitorCheckCount"));
        const QList<std::pair<QDateTime, int>> shown = trendShown(line);
        QList<int> scores;
        for (const auto& point : shown)
            scores.append(point.second);
        m_trend = new OrganizeTrendLine(scores, content);
        m_trend->setAccessibleName(trendText(line));
        column->addWidget(m_trend);
        auto* dates = new QHBoxLayout;
        dates->setContentsMargins(0, 0, 0, 0);
        // Check times are shown as calendar days in the user's time zone, so a check shortly after
        // midnight gets the local date.
        const QTimeZone zone = QTimeZone::systemTimeZone();
        m_firstDate = makeLabel(kelvast::GermanFormat::dayMonth(shown.constFirst().first, zone),
                                Font::text(11, Font::Weight::semibold), Palette::inkFaint(), content);
        m_firstDate->setObjectName(QStringLiteral("trendFirstDate"));
        m_lastDate = makeLabel(kelvast::GermanFormat::dayMonth(shown.constLast().first, zone),
                               Font::text(11, Font::Weight::semibold), Palette::inkFaint(), content);
        m_lastDate->setObjectName(QStringLiteral("trendLastDate"));
        dates->addWidget(m_firstDate);
        dates->addStretch(1);
        dates->addWidget(m_lastDate);
        column->addLayout(dates);
    } else {
        m_placeholder = makeLabel(QStringLiteral("Nach der nächsten Prüfung steht hier, wie sich der Wert entwickelt."),
                                  Font::text(12), Palette::inkMuted(), content);
        m_placeholder->setObjectName(QStringLiteral("trendPlaceholder"));
        m_placeholder->setWordWrap(true);
        m_placeholder->setMinimumHeight(96);
        m_placeholder->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        column->addWidget(m_placeholder);
    }
    // m_count is still null here when the placeholder is shown.
    m_historyPanel = new PanelCard(QStringLiteral("Verlauf"), std::nullopt, content, m_count);
    m_historyPanel->setObjectName(QStringLiteral("monitorHistory"));
    return m_historyPanel;
}

// Turns each entry of healthRows() into a status row, in the same order. The titles differ from
// one another, so the object names "health:" plus title are unique within the panel.
QWidget* OrganizeMonitor::buildHealthPanel()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const QList<HealthRow> rows = healthRows(m_fields);
    for (qsizetype index = 0; index < rows.size(); ++index) {
        const HealthRow& row = rows.at(index);
        auto* line =
            new OrganizeStatusRow(row.title, row.value, row.ok, row.detail, index == rows.size() - 1, 84, content);
        line->setObjectName(QStringLiteral("health:") + row.title);
        m_health.append(line);
        column->addWidget(line);
    }
    auto* panel = new PanelCard(QStringLiteral("Gesundheit"), std::nullopt, content);
    panel->setObjectName(QStringLiteral("monitorHealth"));
    return panel;
}

QWidget* OrganizeMonitor::buildNews()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The folder column has no fixed width, unlike the other two. Together with the label's
    // Ignored policy below, a long folder name gives way instead of pushing the count and the pill
    // aside.
    const DataColumn folderColumn{QStringLiteral("ordner"), QString(), std::nullopt};
    const DataColumn addedColumn{QStringLiteral("neu"), QString(), 150.0};
    const DataColumn fitsColumn{QStringLiteral("passt"), QString(), 170.0, Qt::AlignRight | Qt::AlignVCenter};
    // Takes the first six entries of the list: of 9 news items, 6 get a row and the last 3 are not
    // shown. The explicit type is needed because newsRows is an int and size() a qsizetype.
    const qsizetype count = std::min<qsizetype>(newsRows, m_fields.news.size());
    for (qsizetype index = 0; index < count; ++index) {
        const kelvast::OrganizeHistory::News& news = m_fields.news.at(index);
        QLabel* folder = makeLabel(news.folder, Font::figures(12, Font::Weight::semibold), Palette::ink());
        folder->setToolTip(news.folder);
        folder->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        const QString added = addedText(news.added);
        QLabel* addedLabel = makeLabel(added, Font::figures(12), Palette::inkMuted());
        const QString pillText = news.fits ? QStringLiteral("passt") : QStringLiteral("liegt noch nicht richtig");
        auto* pill = new StatusPill(pillText, news.fits ? StatusPill::Style::ok : StatusPill::Style::warn);
        auto* row = new DataTableRow(int(index), {},
                                     {{folder, folderColumn}, {addedLabel, addedColumn}, {pill, fitsColumn}}, content);
        column->addWidget(row);
        // Records the same strings the widgets were given, so newsShown() matches the rows by
        // index.
        m_newsShown.append({news.folder, added, pillText});
    }
    m_newsPanel = new PanelCard(QStringLiteral("Neu seit der letzten Prüfung"), std::nullopt, content, nullptr, this);
    m_newsPanel->setObjectName(QStringLiteral("monitorNews"));
    return m_newsPanel;
}

void OrganizeMonitor::buildMenu()
{
    m_more = new PageBarButton(QStringLiteral("Mehr"));
    m_more->setObjectName(QStringLiteral("organizeMore"));
    m_more->setIcon(Symbols::icon(QStringLiteral("ellipsis"), Palette::inkMuted(), 16));
    m_more->setToolTip(QStringLiteral("Vorlage ändern, neu einrichten, letztes Aufräumen rückgängig"));
    // The button owns the menu, so the two go away together.
    m_menu = new QMenu(m_more);
    connect(m_menu->addAction(QStringLiteral("Vorlage ändern …")), &QAction::triggered, this, [this] {
        if (m_fields.onChangeTemplate)
            m_fields.onChangeTemplate();
    });
    connect(m_menu->addAction(QStringLiteral("Neu einrichten …")), &QAction::triggered, this, [this] {
        if (m_fields.onSetUpAgain)
            m_fields.onSetUpAgain();
    });
    // The undo entry is left out rather than disabled. Since the menu is built once, a change of
    // canUndo takes effect only with a new page.
    if (m_fields.canUndo) {
        m_menu->addSeparator();
        connect(m_menu->addAction(QStringLiteral("Letztes Aufräumen rückgängig")), &QAction::triggered, this, [this] {
            if (m_fields.onUndo)
                m_fields.onUndo();
        });
    }
    // Opens at the button's lower left corner. popup() returns at once, unlike exec(), so no
    // nested event loop runs inside the click.
    connect(m_more, &QAbstractButton::clicked, this,
            [this] { m_menu->popup(m_more->mapToGlobal(QPoint(0, m_more->height()))); });
    m_bar = new PageBarContribution(this);
    m_bar->addItem(QStringLiteral("mehr"), m_more);
}

// The layout's direction is the only record of the arrangement; arrange() sets it and no separate
// flag has to be kept in step.
bool OrganizeMonitor::sideBySide() const
{
    return m_panels->direction() == QBoxLayout::LeftToRight;
}

void OrganizeMonitor::arrange()
{
    // Side by side as soon as the history keeps a useful width beside the
    // health panel; else one below the other.
    const bool fits = width() >= healthWidth + 16 + 320;
    // The limit is 340 + 16 + 320 = 676 pixels: at 676 the panels stand side by side, at 675 they
    // stack. The 16 repeats the spacing set on m_panels in the constructor, so change both
    // together.
    m_panels->setDirection(fits ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    if (fits)
        m_healthPanel->setFixedWidth(healthWidth);
    else {
        // setFixedWidth() pins the minimum and the maximum alike. Both must be released here, or
        // the stacked panel would stay 340 pixels wide.
        m_healthPanel->setMinimumWidth(0);
        m_healthPanel->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    // Side by side, AlignTop lets each card keep its own height instead of stretching to the
    // taller one. Stacked, the alignment is cleared so that the cards fill their cells.
    for (int index = 0; index < m_panels->count(); ++index)
        m_panels->itemAt(index)->setAlignment(fits ? Qt::AlignTop : Qt::Alignment());
}

void OrganizeMonitor::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange();
}

// Return and Enter arrive here when the focused child did not take them. click() runs the same
// connection as the mouse. Without an open step, or with the button disabled, the key goes on to
// the base class.
void OrganizeMonitor::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_cleanUp && m_cleanUp->isEnabled()) {
        m_cleanUp->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

QList<MonitorStep> OrganizeMonitor::openSteps(const kelvast::OrganizeStrategy& strategy)
{
    QList<MonitorStep> open;
    for (const MonitorStep& step : strategy.steps) {
        // Habits are advice and never count as open. A strategy made up of habits alone therefore
        // gives an empty list and the page has no cleanup button.
        if (step.kind != MonitorStep::Kind::habit)
            open.append(step);
    }
    return open;
}

QString OrganizeMonitor::headline(const kelvast::OrganizeStrategy& strategy)
{
    // Both conditions are needed: 85 with one open step gives "Fast sauber.", while 84 with open
    // steps, or 95 with none, keeps the strategy's own headline.
    if (strategy.score >= 85 && !openSteps(strategy).isEmpty())
        return QStringLiteral("Fast sauber.");
    return strategy.headline;
}

// Gives two to four rows: watcher and drive always, backup and OneDrive only when they are set up.
// `ok` follows the same condition as the text beside it.
QList<OrganizeMonitor::HealthRow> OrganizeMonitor::healthRows(const Fields& fields)
{
    QList<HealthRow> rows;
    rows.append({QStringLiteral("Überwacher"),
                 fields.watches ? QStringLiteral("an, einmal die Woche") : QStringLiteral("aus"), fields.watches,
                 std::nullopt});
    const std::optional<QString>& primary = fields.strategy.primary;
    rows.append(
        {QStringLiteral("Platte"),
         primary ? QStringLiteral("„") + *primary + QStringLiteral("“ angesteckt") : QStringLiteral("nicht angesteckt"),
         primary.has_value(), std::nullopt});
    // The presence of `backup` decides whether there is a row, and its string becomes the detail;
    // backupOnline picks the text and the state.
    if (fields.backup)
        rows.append({QStringLiteral("Backup"),
                     fields.backupOnline ? QStringLiteral("nachgezogen") : QStringLiteral("nicht angesteckt"),
                     fields.backupOnline, *fields.backup});
    // Three open moves give "offene Umzüge: 3", not ok, with the reported problem as detail or,
    // without one, the note that the next sync catches up. With none open the row has no detail.
    if (fields.cloudConnected) {
        if (fields.cloudOpen == 0)
            rows.append({QStringLiteral("OneDrive"), QStringLiteral("nachgezogen"), true, std::nullopt});
        else
            rows.append({QStringLiteral("OneDrive"),
                         QStringLiteral("offene Umzüge: ") + QString::number(fields.cloudOpen), false,
                         fields.cloudProblem.value_or(QStringLiteral("zieht beim nächsten Abgleich nach"))});
    }
    return rows;
}

QString OrganizeMonitor::addedText(qint64 added)
{
    // Only exactly 1 takes the singular; 0 uses the plural form.
    if (added == 1)
        return QStringLiteral("1 neue Aufnahme");
    return kelvast::GermanFormat::number(added) + QStringLiteral(" neue Aufnahmen");
}

// Expects the full line, not the shortened one from trendShown(), so the spoken count equals the
// visible one. The empty case returns early because constLast() needs an element.
QString OrganizeMonitor::trendText(const QList<std::pair<QDateTime, int>>& line)
{
    if (line.isEmpty())
        return {};
    return QStringLiteral("Wert über ") + kelvast::GermanFormat::number(line.size())
        + QStringLiteral(" Prüfungen, zuletzt ") + QString::number(line.constLast().second)
        + QStringLiteral(" von 100");
}

// Keeps the end of the list, where trendText() also finds the latest check. With 30 points mid(6)
// returns indexes 6 to 29; up to 24 points come back unchanged.
QList<std::pair<QDateTime, int>> OrganizeMonitor::trendShown(const QList<std::pair<QDateTime, int>>& line)
{
    if (line.size() <= trendPoints)
        return line;
    return line.mid(line.size() - trendPoints);
}

} // namespace quorvel
