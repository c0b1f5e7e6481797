/*
 * Shows the dialog that merges one adventure into another and moves between three faces: choosing
 * with the plan, running, and the result. The sheet holds the merge model and draws from it: user
 * actions call the model, the model's signals lead to `refresh`, and `refresh` sets visibility,
 * texts and enabled states before `fit` adapts the height. A chosen target goes through
 * `targetChosen` to the model, whose `targetChanged` starts planning through `planTarget`. The
 * plan card is costly to rebuild, so an empty `m_planCardKey` marks it as stale and the next
 * `refresh` fills it. Small helper widgets and a list model for the file rows come first, then the
 * sheet itself.
 */
#include "Quorvel/AdventurePage/AdventureMergeSheet.h"

#include "Quorvel/ContentPlan/AdventureModel.h"
#include "Quorvel/Design/AppLook.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/EmptyLayout.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/StatusMark.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/OrganizeStores/OrganizeCleanupLog.h"
#include "core/GermanFormat.h"
#include "core/RunDetached.h"
#include "platform/Clipboard.h"

#include <QAbstractListModel>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScreen>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel {

namespace detail_adventuremergesheet {

using kelvast::AdventureMerge::Plan;

/// "1 Datei"/"<n> Dateien" and the verb for one or more.
std::pair<QString, QString> files(qint64 count, const QString& one, const QString& more)
{
    // One file is spelled out with the singular verb; other counts, zero included, take the
    // plural: 0 gives "0 Dateien". Callers that need just the count text pass empty verbs and read
    // `first`.
    if (count == 1)
        return {QStringLiteral("1 Datei"), one};
    return {kelvast::GermanFormat::number(count) + QStringLiteral(" Dateien"), more};
}

// Skipping empty parts keeps stray separators out: an empty period and "1 Tag daneben" join to "1
// Tag daneben", without a leading " · ".
QString joinedNonEmpty(const QStringList& parts, const QString& separator)
{
    QStringList kept;
    for (const QString& part : parts)
        if (!part.isEmpty())
            kept << part;
    return kept.join(separator);
}

// The one font for measuring, shortening and drawing paths. `PathDelegate::rowHeight`, its `paint`
// and the result rows share it; a different font in one of them would make the widths and heights
// computed elsewhere wrong.
QFont pathFont()
{
    return Font::figures(11, Font::Weight::medium);
}

/// The file-by-file list of a plan: one row per move, double, clash and
/// stay, each made when it is shown.
class PlanRows : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    // Takes its own copy of the plan, so the rows do not depend on the model's plan object living
    // on. No plan becomes an empty one with zero rows. The reset brackets both members because the
    // title is part of the move rows' text.
    void setPlan(const std::optional<Plan>& plan, const QString& targetTitle)
    {
        beginResetModel();
        m_plan = plan.value_or(Plan{});
        m_title = targetTitle;
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = {}) const override
    {
        // The list is flat: a row has no children, so a valid parent answers 0.
        if (parent.isValid())
            return 0;
        return int(m_plan.moves.size() + m_plan.doubles.size() + m_plan.clashes.size() + m_plan.stays.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= rowCount())
            return {};
        // The four groups lie one after the other, and `row` is reduced by a group's size as the
        // conditions below fail. With 3 moves, 2 doubles and 1 clash, row 4 becomes 1 and reads
        // the second double; row 5 becomes 2, then 0, and reads the clash; row 6 ends as 0 and
        // reads the first stay. The order must match the sum in `rowCount`.
        qsizetype row = index.row();
        QString text;
        QColor colour = Palette::ink();
        if (row < m_plan.moves.size()) {
            const auto& move = m_plan.moves.at(row);
            text = move.from + QStringLiteral(" → ") + m_title + QLatin1Char('/') + move.to;
        } else if ((row -= m_plan.moves.size()) < m_plan.doubles.size()) {
            text = m_plan.doubles.at(row).from + QStringLiteral(" → Papierkorb, wenn gleich");
            colour = Palette::inkMuted();
        } else if ((row -= m_plan.doubles.size()) < m_plan.clashes.size()) {
            const auto& clash = m_plan.clashes.at(row);
            text = clash.from + QStringLiteral(" bleibt: ") + clash.to + QStringLiteral(" ist belegt");
            colour = Palette::alert();
        } else {
            row -= m_plan.clashes.size();
            text = m_plan.stays.at(row) + QStringLiteral(" bleibt: Verknüpfung oder Paket");
            colour = Palette::alert();
        }
        switch (role) {
        case Qt::DisplayRole:
        // The view shortens long paths in the middle, so the tooltip and the accessible text carry
        // the full text too.
        case Qt::ToolTipRole:
        case Qt::AccessibleTextRole:
            return text;
        case Qt::ForegroundRole:
            return colour;
        case Qt::FontRole:
            return pathFont();
        default:
            return {};
        }
    }

private:
    Plan m_plan;
    QString m_title;
};

/// One line per row in the path font, shortened in the middle.
class PathDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Used by both `sizeHint` here and the height of `PathList`, so the list's height matches a
    // whole number of its rows.
    static int rowHeight() { return QFontMetrics(pathFont()).height() + 3; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Font and pen are changed below; save and restore keep them from leaking into the next
        // item, which is drawn with the same painter.
        painter->save();
        if (option.state & QStyle::State_Selected)
            painter->fillRect(option.rect, Palette::withOpacity(Palette::accent(), 0.16));
        painter->setFont(pathFont());
        // The colour comes from the model's foreground role, which tells the kinds of row apart:
        // muted for doubles, alert for clashes and stays.
        painter->setPen(index.data(Qt::ForegroundRole).value<QColor>());
        const QFontMetrics metrics(pathFont());
        const QRect rect = option.rect.adjusted(0, 0, -2, 0);
        painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter,
                          metrics.elidedText(index.data().toString(), Qt::ElideMiddle, rect.width()));
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {100, rowHeight()}; }
};

/// The list of path rows, at most 180 high; the selected rows' full texts
/// can be copied.
class PathList : public QListView {
public:
    explicit PathList(QWidget* parent) : QListView(parent)
    {
        // Lets the view measure one row and reuse the result, which suits a plan with many files;
        // it holds because the delegate gives the same size for each index.
        setUniformItemSizes(true);
        setSelectionMode(QAbstractItemView::ExtendedSelection);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setFrameShape(QFrame::NoFrame);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setContextMenuPolicy(Qt::ActionsContextMenu);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        QPalette colours = palette();
        // A clear base together with the viewport's disabled background fill lets the plan card's
        // paper show through.
        colours.setColor(QPalette::Base, Palette::clear());
        setPalette(colours);
        viewport()->setAutoFillBackground(false);
        auto* copy = new QAction(QStringLiteral("Kopieren"), this);
        copy->setShortcut(QKeySequence::Copy);
        // The copy shortcut acts just while the list has the focus, so it does not take the key
        // from other widgets in the window. The same action also supplies the context menu,
        // through the `ActionsContextMenu` policy above.
        copy->setShortcutContext(Qt::WidgetShortcut);
        connect(copy, &QAction::triggered, this, &PathList::copySelection);
        addAction(copy);
    }
    QSize sizeHint() const override
    {
        const int rows = model() ? model()->rowCount() : 0;
        // At a row height of 17, 5 rows need 5 × 17 + 2 = 87, while 11 rows would need 189 and are
        // held at 180 and scroll. Without rows the height is 2. `setShowsList` animates to this
        // value.
        return {QListView::sizeHint().width(), std::min(180, rows * PathDelegate::rowHeight() + 2)};
    }
    QString selectedText() const
    {
        QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList{};
        // The selection model does not promise rows in list order; sorting makes the copied lines
        // follow the list, whatever order they were selected in.
        std::sort(rows.begin(), rows.end(),
                  [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
        QStringList lines;
        for (const QModelIndex& row : std::as_const(rows))
            lines << row.data().toString();
        return lines.join(QLatin1Char('\n'));
    }

private:
    void copySelection()
    {
        const QString text = selectedText();
        // An empty selection leaves the clipboard as it was.
        if (!text.isEmpty())
            kelvast::platform::Clipboard::setText(text);
    }
};

/// The plan card's surface: a rounded rectangle with a red 1.5 border inside it.
class PlanCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(Palette::signal(), 1.5);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // The pen is 1.5 wide and centred on the outline, so insetting by half of it, 0.75, keeps
        // the whole border inside the widget instead of cutting it at the edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 12, 12);
    }
};

/// The red dot of a bullet: 5 by 5, on the text's first line, 2 up.
class BulletDot : public QWidget {
public:
    // The widget is as high as one text line and is aligned to the top of its row, so the dot
    // stays beside the first line when the text wraps.
    BulletDot(int lineHeight, QWidget* parent) : QWidget(parent) { setFixedSize(5, lineHeight); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::signal());
        // The offsets put the dot's centre 1 above the middle of the line: with a line height of
        // 16 the top is 8 - 2.5 - 2 + 1 = 4.5, so the dot spans 4.5 to 9.5.
        painter.drawEllipse(QRectF(0, height() / 2.0 - 2.5 - 2 + 1, 5, 5));
    }
};

// Word wrap gives the label a height that depends on its width, which is why `fit` asks the layout
// for its height at the sheet's width.
QLabel* wrapped(const QString& text, const QFont& font, const QColor& colour, QWidget* parent)
{
    QLabel* label = makeLabel(text, font, colour, parent);
    label->setWordWrap(true);
    return label;
}

} // namespace detail_adventuremergesheet

using namespace detail_adventuremergesheet;

// Builds the widgets of all three faces once; later changes just show, hide and refill them.
// Without the adventure face `m_library` is null and the merge model starts with an empty trip
// list. Signals are wired before the first fill at the end, and that last `refresh` brings the
// faces into their starting state.
AdventureMergeSheet::AdventureMergeSheet(const AdventureFaces& faces, LibraryMoveModel* run,
                                         const kelvast::Trip& source, QWidget* parent)
    : QDialog(parent), m_model(faces), m_library(faces.adventure ? faces.library : nullptr), m_run(run),
      m_merge(AdventureMergeModel::create(source, m_library ? m_library->trips() : QList<kelvast::Trip>{}))
{
    setObjectName(QStringLiteral("AdventureMergeSheet"));
    setWindowTitle(QStringLiteral("Mit Abenteuer zusammenführen"));
    setWindowModality(Qt::WindowModal);
    setFixedWidth(sheetWidth);
    Palette::fillWithPaper(this);

    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(24, 24, 24, 24);
    frame->setSpacing(18);

    // Header.
    auto* header = new QVBoxLayout;
    header->setSpacing(4);
    QLabel* title =
        makeLabel(QStringLiteral("Mit Abenteuer zusammenführen"), Font::text(17, 650.0), Palette::ink(), this);
    title->setObjectName(QStringLiteral("mergeTitle"));
    header->addWidget(title);
    m_subtitle = wrapped(QString(), Font::text(13), Palette::inkMuted(), this);
    m_subtitle->setObjectName(QStringLiteral("mergeSubtitle"));
    header->addWidget(m_subtitle);
    frame->addLayout(header);

    // Choosing, planning, planned: the target row, the reading row, the plan.
    m_choosingFace = new QWidget(this);
    auto* choosing = new QVBoxLayout(m_choosingFace);
    choosing->setContentsMargins(0, 0, 0, 0);
    choosing->setSpacing(14);
    auto* targetRow = new QHBoxLayout;
    targetRow->setSpacing(10);
    targetRow->addWidget(makeLabel(QStringLiteral("Nach"), Font::text(14), Palette::inkMuted(), m_choosingFace));
    m_picker = new QComboBox(m_choosingFace);
    m_picker->setObjectName(QStringLiteral("mergeTarget"));
    m_picker->setAccessibleName(QStringLiteral("Nach"));
    m_picker->setFont(Font::text(13));
    // `fillPicker` casts the picker's model back to `QStandardItemModel`, so the type set here and
    // that cast belong together.
    m_picker->setModel(new QStandardItemModel(m_picker));
    m_picker->setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
    m_picker->setMinimumContentsLength(24);
    targetRow->addWidget(m_picker, 1);
    choosing->addLayout(targetRow);

    m_planningRow = new QWidget(m_choosingFace);
    auto* planning = new QHBoxLayout(m_planningRow);
    planning->setContentsMargins(0, 0, 0, 0);
    planning->setSpacing(10);
    planning->addWidget(new ActivitySpinner(14, m_planningRow));
    planning->addWidget(
        makeLabel(QStringLiteral("Liest beide Ordner …"), Font::text(13), Palette::inkMuted(), m_planningRow));
    planning->addStretch(1);
    choosing->addWidget(m_planningRow);

    m_planBlock = new QWidget(m_choosingFace);
    auto* block = new QVBoxLayout(m_planBlock);
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(12);
    auto* card = new PlanCard(m_planBlock);
    card->setObjectName(QStringLiteral("mergePlanCard"));
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(14, 14, 14, 14);
    cardColumn->setSpacing(8);
    m_headline = wrapped(QString(), Font::text(15, Font::Weight::semibold), Palette::ink(), card);
    m_headline->setObjectName(QStringLiteral("mergeHeadline"));
    cardColumn->addWidget(m_headline);
    cardColumn->addWidget(
        wrapped(QStringLiteral("Nur verschieben, rückgängig in Ordnen."), Font::text(13), Palette::inkMuted(), card));
    m_bullets = new QWidget(card);
    m_bulletColumn = new QVBoxLayout(m_bullets);
    m_bulletColumn->setContentsMargins(0, 0, 0, 0);
    m_bulletColumn->setSpacing(4);
    cardColumn->addWidget(m_bullets);
    m_listToggle = new LinkButton(QString(), false, card);
    m_listToggle->setObjectName(QStringLiteral("mergeListToggle"));
    cardColumn->addWidget(m_listToggle, 0, Qt::AlignLeft);
    m_list = new PathList(card);
    m_list->setObjectName(QStringLiteral("mergeFileList"));
    // `fillPlanCard` casts this model back to `PlanRows`; a proxy model put in between would break
    // that cast.
    m_list->setModel(new PlanRows(m_list));
    m_list->setItemDelegate(new PathDelegate(m_list));
    // The list starts closed: height 0 is where the opening animation in `setShowsList` begins,
    // and hiding it also takes it out of the layout's spacing.
    m_list->setMaximumHeight(0);
    m_list->setVisible(false);
    cardColumn->addWidget(m_list);
    block->addWidget(card);
    m_busyWarning = wrapped(
        QStringLiteral("Erst wenn Quorvel nicht gerade kopiert oder hochlädt, etwa in der Pause des Nacht-Laufs."),
        Font::text(13, Font::Weight::semibold), Palette::alert(), m_planBlock);
    m_busyWarning->setObjectName(QStringLiteral("mergeBusyWarning"));
    block->addWidget(m_busyWarning);
    m_editorWarning = wrapped(QString(), Font::text(13, Font::Weight::semibold), Palette::alert(), m_planBlock);
    m_editorWarning->setObjectName(QStringLiteral("mergeEditorWarning"));
    block->addWidget(m_editorWarning);
    m_confirm = new QCheckBox(QStringLiteral("Ich habe es gelesen. Meine Fotos sind gesichert."), m_planBlock);
    m_confirm->setObjectName(QStringLiteral("mergeConfirmation"));
    m_confirm->setFont(Font::text(14));
    block->addWidget(m_confirm);
    choosing->addWidget(m_planBlock);
    frame->addWidget(m_choosingFace);

    // Running.
    m_runningFace = new QWidget(this);
    auto* running = new QHBoxLayout(m_runningFace);
    running->setContentsMargins(0, 0, 0, 0);
    running->setSpacing(10);
    running->addWidget(new ActivitySpinner(14, m_runningFace));
    // Equal-width digits come from the figures font.
    m_progress = makeLabel(QString(), Font::figures(13), Palette::inkMuted(), m_runningFace);
    m_progress->setObjectName(QStringLiteral("mergeProgress"));
    running->addWidget(m_progress);
    running->addStretch(1);
    frame->addWidget(m_runningFace);

    // Finished.
    m_resultFace = new QWidget(this);
    auto* result = new QVBoxLayout(m_resultFace);
    result->setContentsMargins(0, 0, 0, 0);
    result->setSpacing(8);
    m_result = wrapped(QString(), Font::text(15, Font::Weight::semibold), Palette::ink(), m_resultFace);
    m_result->setObjectName(QStringLiteral("mergeResult"));
    result->addWidget(m_result);
    m_leftRows = new QWidget(m_resultFace);
    m_leftColumn = new QVBoxLayout(m_leftRows);
    m_leftColumn->setContentsMargins(0, 0, 0, 0);
    m_leftColumn->setSpacing(3);
    m_leftTitle = wrapped(QString(), Font::text(13), Palette::alert(), m_leftRows);
    m_leftTitle->setObjectName(QStringLiteral("mergeLeft"));
    // The title shares its parent with the rows that `fillResult` adds below it, so code that
    // walks the labels there has to leave `m_leftTitle` out.
    m_leftColumn->addWidget(m_leftTitle);
    result->addWidget(m_leftRows);
    m_undone = wrapped(QString(), Font::text(12, Font::Weight::semibold), Palette::ok(), m_resultFace);
    m_undone->setObjectName(QStringLiteral("mergeUndone"));
    result->addWidget(m_undone);
    frame->addWidget(m_resultFace);

    // Footer.
    auto* footer = new QHBoxLayout;
    footer->setSpacing(12);
    m_cancel = new LinkButton(QStringLiteral("Abbrechen"), false, this);
    m_cancel->setObjectName(QStringLiteral("mergeCancel"));
    footer->addWidget(m_cancel);
    m_undo = new LinkButton(QStringLiteral("Rückgängig"), false, this);
    m_undo->setObjectName(QStringLiteral("mergeUndo"));
    m_undo->setToolTip(
        QStringLiteral("Holt alles zurück, solange der Papierkorb nicht geleert ist. Geht auch später in Ordnen."));
    footer->addWidget(m_undo);
    footer->addStretch(1);
    m_start = new PrimaryButton(QStringLiteral("Zusammenführen"), this);
    m_start->setObjectName(QStringLiteral("mergeStart"));
    footer->addWidget(m_start);
    m_done = new PrimaryButton(QStringLiteral("Fertig"), this);
    m_done->setObjectName(QStringLiteral("mergeDone"));
    footer->addWidget(m_done);
    frame->addLayout(footer);

    // Wiring.
    AdventureMergeModel* merge = m_merge.get();
    // `activated` reports choices made by the user. The index changes made by `fillPicker` and
    // `selectTarget` do not emit it, so refilling the picker cannot reset the target.
    connect(m_picker, qOverload<int>(&QComboBox::activated), this, &AdventureMergeSheet::targetChosen);
    connect(m_confirm, &QCheckBox::toggled, merge, &AdventureMergeModel::setConfirmed);
    connect(m_listToggle, &QAbstractButton::clicked, this, [this] { setShowsList(!m_showsList); });
    connect(m_cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(m_start, &QAbstractButton::clicked, this, [this] {
        // The button's enabled state dates from the last `refresh`, so the conditions are tested
        // again at the click.
        if (m_run && canStart())
            m_merge->start(*m_run);
    });
    connect(m_undo, &QAbstractButton::clicked, this, [this] {
        if (m_run)
            m_merge->undo(*m_run);
    });
    connect(m_done, &QAbstractButton::clicked, this, &AdventureMergeSheet::finishSheet);
    // The key is cleared before planning starts, because a stage change made by `makePlan` can
    // lead to `refresh` at once, and that call must already see the card as stale.
    connect(merge, &AdventureMergeModel::targetChanged, this, [this] {
        selectTarget();
        m_planCardKey.clear();
        planTarget();
        refresh();
    });
    connect(merge, &AdventureMergeModel::planChanged, this, [this] {
        m_planCardKey.clear();
        refresh();
    });
    // These four change what is shown but not the plan card's content, so they refresh without
    // clearing the key. Progress steps arrive as stage changes too, and rebuilding the bullets for
    // each of them would be wasted work.
    for (auto changed : {&AdventureMergeModel::stageChanged, &AdventureMergeModel::outcomeChanged,
                         &AdventureMergeModel::undoneChanged, &AdventureMergeModel::confirmedChanged})
        connect(merge, changed, this, &AdventureMergeSheet::refresh);
    connect(merge, &AdventureMergeModel::candidatesChanged, this, &AdventureMergeSheet::fillPicker);
    if (LibraryReadingsModel* library = m_library) {
        // A change of the trips can alter titles and periods, which appear both in the picker and
        // on the plan card, so both are filled again.
        library->connectTripsChanges(this, [this] {
            fillPicker();
            m_planCardKey.clear();
            refresh();
        });
    }
    if (m_run)
        m_run->connectFilesMovingChanges(this, [this] { refresh(); });

    // The editing programs cannot be observed here: they are read again
    // every 2 s while the sheet is open.
    m_editorTimer = new QTimer(this);
    m_editorTimer->setInterval(2000);
    connect(m_editorTimer, &QTimer::timeout, this, &AdventureMergeSheet::readEditors);
    m_editorTimer->start();
    m_readEditors = [] { return OrganizeCleanupLog::runningMediaEditors(); };

    // Title, period and counts of the source; a source without a period leaves no gap between the
    // separators.
    const QStringList subtitle{QStringLiteral("„") + source.title + QStringLiteral("“"),
                               source.periodText().value_or(QString()), source.countsText()};
    m_subtitle->setText(joinedNonEmpty(subtitle, QStringLiteral(" · ")));
    fillPicker();
    readEditors();
    planTarget();
    refresh();
}

AdventureMergeSheet::~AdventureMergeSheet() = default;

// Replaces how the running editors are found and reads at once instead of waiting for the timer.
// An empty function stops further reads; `m_editors` then keeps its last names, unless a read
// already under way still delivers.
void AdventureMergeSheet::setEditors(Editors editors)
{
    m_readEditors = std::move(editors);
    readEditors();
}

void AdventureMergeSheet::readEditors()
{
    if (!m_readEditors)
        return;
    // Reads may overlap, since the timer and `setEditors` both start them. Just the newest request
    // may write `m_editors`, so a slow older read cannot bring back names that are out of date.
    const quint64 request = ++m_editorRequest;
    kelvast::runDetachedThen(
        this, kelvast::TaskPriority::userInitiated, [read = m_readEditors] { return read(); },
        [this, request](const QStringList& names) {
            // An unchanged list returns early, which spares the sheet a refresh and a new layout
            // at each tick of the timer.
            if (request != m_editorRequest || names == m_editors)
                return;
            m_editors = names;
            refresh();
        });
}

// Says how near a candidate lies in time, for gaps of 0 to 7 days: 0 gives "gleiche Tage", 1 "1
// Tag daneben", 3 "3 Tage daneben". An unknown or negative gap, or one of 8 days and more, gives
// an empty text, which `joinedNonEmpty` then drops.
QString AdventureMergeSheet::gapText(const std::optional<qint64>& gap)
{
    if (!gap || *gap < 0 || *gap > 7)
        return {};
    if (*gap == 0)
        return QStringLiteral("gleiche Tage");
    if (*gap == 1)
        return QStringLiteral("1 Tag daneben");
    return QString::number(*gap) + QStringLiteral(" Tage daneben");
}

QString AdventureMergeSheet::showAllText(const kelvast::AdventureMerge::Plan& plan)
{
    const qint64 count = plan.moves.size() + plan.doubles.size() + plan.clashes.size();
    return QStringLiteral("Alle ") + files(count, {}, {}).first + QStringLiteral(" zeigen");
}

// Looks the title up afresh on each call, so a renamed trip shows its new name. It is empty
// without a library or a target, and when the target's trip is no longer in the library.
QString AdventureMergeSheet::targetTitle() const
{
    if (!m_model || !m_library || !m_merge->target())
        return {};
    const std::optional<kelvast::Trip> trip = m_library->trip(*m_merge->target());
    return trip ? trip->title : QString();
}

// Rebuilds the picker from the model's candidates: the "no target" entry, then the likely ones
// under "Vorschlag" and the rest under "Andere". If none is likely, a single group is headed
// "Abenteuer". Clearing the items loses the current index, so `selectTarget` restores it at the
// end.
void AdventureMergeSheet::fillPicker()
{
    auto* items = static_cast<QStandardItemModel*>(m_picker->model());
    items->clear();
    // This entry carries no folder under `UserRole`, which is how `targetChosen` recognises that
    // no target is wanted. It must stay at index 0, the fallback of `selectTarget`.
    auto* none = new QStandardItem(QStringLiteral("Abenteuer wählen …"));
    items->appendRow(none);
    const QList<AdventureMergeModel::Candidate>& candidates = m_merge->candidates();
    const auto heading = [items](const QString& text) {
        auto* item = new QStandardItem(text);
        // Without item flags a heading is neither selectable nor enabled, so the user cannot pick
        // it as a target.
        item->setFlags(Qt::NoItemFlags);
        QFont font = Font::text(11, Font::Weight::semibold);
        item->setFont(font);
        item->setForeground(Palette::inkMuted());
        items->appendRow(item);
    };
    const auto entry = [this, items](const AdventureMergeModel::Candidate& candidate) {
        QString period;
        if (m_model && m_library)
            if (const std::optional<kelvast::Trip> trip = m_library->trip(candidate.folder))
                period = trip->periodText().value_or(QString());
        const QString extra = joinedNonEmpty({period, gapText(candidate.gap)}, QStringLiteral(" · "));
        auto* item = new QStandardItem(candidate.title + (extra.isEmpty() ? QString() : QStringLiteral(" · ") + extra));
        // The folder identifies the target; titles may repeat, so choosing and finding again both
        // go through this role.
        item->setData(candidate.folder, Qt::UserRole);
        items->appendRow(item);
    };
    // The groups are tested first so that a heading is not added above an empty group. The
    // candidates keep the model's order within their group.
    const bool anyLikely = std::any_of(candidates.cbegin(), candidates.cend(),
                                       [](const AdventureMergeModel::Candidate& c) { return c.isLikely(); });
    if (anyLikely) {
        heading(QStringLiteral("Vorschlag"));
        for (const auto& candidate : candidates)
            if (candidate.isLikely())
                entry(candidate);
    }
    const bool anyOther = std::any_of(candidates.cbegin(), candidates.cend(),
                                      [](const AdventureMergeModel::Candidate& c) { return !c.isLikely(); });
    if (anyOther) {
        heading(anyLikely ? QStringLiteral("Andere") : QStringLiteral("Abenteuer"));
        for (const auto& candidate : candidates)
            if (!candidate.isLikely())
                entry(candidate);
    }
    selectTarget();
}

// Brings the picker in line with the model's target. `findData` answers -1 for a folder that is
// not listed, which becomes index 0, the entry without a target; the model's target itself is left
// alone.
void AdventureMergeSheet::selectTarget()
{
    int index = 0;
    if (const std::optional<QString>& target = m_merge->target()) {
        const int found = m_picker->findData(*target, Qt::UserRole);
        index = std::max(found, 0);
    }
    if (m_picker->currentIndex() != index)
        m_picker->setCurrentIndex(index);
}

// Passes the choice on to the model and does nothing else; planning and redrawing follow from the
// model's `targetChanged`.
void AdventureMergeSheet::targetChosen(int index)
{
    const QVariant folder = m_picker->itemData(index, Qt::UserRole);
    m_merge->setTarget(folder.isValid() ? std::optional(folder.toString()) : std::nullopt);
}

// Asks the model for a plan when there is a target and a library folder, and otherwise returns
// quietly. The result arrives later through `planChanged`.
void AdventureMergeSheet::planTarget()
{
    if (!m_model || !m_library || !m_merge->target())
        return;
    const std::optional<QString> library = m_library->folder();
    if (!library)
        return;
    const AdventureMergeModel::Stage::Case stage = m_merge->stage().which;
    // The target changes only before the run.
    if (stage == AdventureMergeModel::Stage::Case::running || stage == AdventureMergeModel::Stage::Case::finished)
        return;
    m_merge->makePlan(*library, m_library->trips());
}

// Without a move model there is nothing to ask, and the answer is no.
bool AdventureMergeSheet::isBusy() const
{
    return m_run && m_run->filesAreMoving();
}

// The single place for the start conditions: confirmed, stage `planned`, a plan with something in
// it, no editor running and no files moving. `refresh` uses it for the button and the click
// handler uses it again, so a new condition belongs here.
bool AdventureMergeSheet::canStart() const
{
    const AdventureMergeModel& merge = *m_merge;
    return merge.confirmed() && merge.stage().which == AdventureMergeModel::Stage::Case::planned && merge.plan()
        && !merge.plan()->isEmpty() && m_editors.isEmpty() && !isBusy();
}

// Opens or closes the file list with an animation of its maximum height. The early return keeps a
// repeated call with the same value from starting a second animation.
void AdventureMergeSheet::setShowsList(bool shows)
{
    if (m_showsList == shows)
        return;
    m_showsList = shows;
    refresh();
    // The list opens and closes with the quick spring (the 0.2 s ease under
    // reduce motion).
    if (shows)
        m_list->setVisible(true);
    QPropertyAnimation* moving =
        motionAnimation(m_list, "maximumHeight", shows ? m_list->sizeHint().height() : 0, Motion::quick);
    // The sheet grows and shrinks with the list.
    connect(moving, &QVariantAnimation::valueChanged, this, &AdventureMergeSheet::fit, Qt::UniqueConnection);
    connect(moving, &QAbstractAnimation::finished, this, &AdventureMergeSheet::listSettled, Qt::UniqueConnection);
}

void AdventureMergeSheet::listSettled()
{
    // Decides by the wanted state and not by which animation ended, so a list reopened while it
    // was closing is not hidden.
    if (!m_showsList)
        m_list->setVisible(false);
    fit();
}

// Reads the texts back from the labels on the card. The dots are plain widgets, not labels, so
// they do not show up here.
QStringList AdventureMergeSheet::bullets() const
{
    QStringList texts;
    for (const QLabel* label : m_bullets->findChildren<QLabel*>())
        texts << label->text();
    return texts;
}

QStringList AdventureMergeSheet::leftRows() const
{
    QStringList texts;
    for (const QLabel* label : m_leftRows->findChildren<QLabel*>())
        if (label != m_leftTitle)
            texts << label->toolTip();
    return texts;
}

// Rebuilds the card from the model's plan; `refresh` calls it when `m_planCardKey` is empty.
// Bullets for doubles, for files that stay and for several destinations appear just when the plan
// has them.
void AdventureMergeSheet::fillPlanCard()
{
    const std::optional<kelvast::AdventureMerge::Plan>& plan = m_merge->plan();
    const QString title = targetTitle();
    // Runs before the check for a plan, so that a withdrawn plan also empties the file list.
    static_cast<PlanRows*>(m_list->model())->setPlan(plan, title);
    if (!plan)
        return;
    m_headline->setText(plan->isEmpty() ? QStringLiteral("Nichts zu verschieben.") : m_merge->moveSentence(title));
    // The old bullets are deleted and not merely taken out of the layout; as children of
    // `m_bullets` they would otherwise still be found by `bullets()`.
    emptyLayout(m_bulletColumn, HeldWidgets::deleted);
    const QFont font = Font::text(13);
    const int lineHeight = QFontMetrics(font).height();
    const auto bullet = [this, &font, lineHeight](const QString& text) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(new BulletDot(lineHeight, m_bullets), 0, Qt::AlignTop);
        row->addWidget(wrapped(text, font, Palette::ink(), m_bullets), 1);
        m_bulletColumn->addLayout(row);
    };
    const QList<std::pair<QString, int>> destinations = m_merge->planDestinations();
    // With a single destination this breakdown would add nothing to the headline. With two, a line
    // reads for example "12 nach „Alpen/Sony A7“"; an empty folder name, the target's top level,
    // gives "Alpen" without a slash.
    if (destinations.size() >= 2)
        for (const auto& [folder, count] : destinations)
            bullet(kelvast::GermanFormat::number(count) + QStringLiteral(" nach „")
                   + joinedNonEmpty({title, folder}, QStringLiteral("/")) + QStringLiteral("“"));
    bullet(QStringLiteral("Nichts wird gelöscht oder überschrieben. Vor jedem Schritt prüft Quorvel noch einmal."));
    if (!plan->doubles.isEmpty()) {
        const auto [count, verb] = files(plan->doubles.size(), QStringLiteral("liegt"), QStringLiteral("liegen"));
        bullet(count + QLatin1Char(' ') + verb + QStringLiteral(" dort schon ")
               + QStringLiteral("unter demselben Namen: nur wenn der ganze Inhalt gleich ist, in den Papierkorb, sonst "
                                "bleibt sie."));
    }
    // Clashes and stays are counted together: 2 clashes and 1 stay give "3 Dateien bleiben
    // liegen". The line is left out at zero.
    if (const qint64 staying = plan->clashes.size() + plan->stays.size(); staying != 0) {
        const auto [count, verb] = files(staying, QStringLiteral("bleibt"), QStringLiteral("bleiben"));
        bullet(count + QLatin1Char(' ') + verb + QStringLiteral(" liegen: Der Name ist am Ziel belegt, ")
               + QStringLiteral("oder es ist eine Verknüpfung oder ein Paket."));
    }
    bullet(QStringLiteral("Ist „") + m_merge->source().title
           + QStringLiteral("“ danach leer, kommt der Ordner in den Papierkorb und das Abenteuer aus der Liste."));
    bullet(
        QStringLiteral("Bewertungen, Sammlungen und Aufträge folgen. Backup und OneDrive ziehen mit, nur verschoben."));
    // The animation sets the height just when the list is toggled. If a new plan arrives while the
    // list is open, the number of rows changes, and the old limit would cut the list or leave it
    // too tall.
    if (m_showsList)
        m_list->setMaximumHeight(m_list->sizeHint().height());
}

// Counts from what the run actually did, not from the plan, so skipped files are not reported as
// moved. Without an outcome the text is empty.
QString AdventureMergeSheet::resultHeadline() const
{
    const std::optional<kelvast::OrganizeCleanup::Outcome>& outcome = m_merge->outcome();
    if (!outcome)
        return {};
    const std::optional<QString> library = m_model && m_library ? m_library->folder() : std::nullopt;
    // `cleanPath` on both sides makes "/Fotos/" and "/Fotos" compare equal. Without a library
    // folder no move is counted.
    const QString root = library ? QDir::cleanPath(*library) : QString();
    qint64 moved = 0;
    qint64 trashed = 0;
    for (const kelvast::OrganizeCleanup::Done& done : outcome->done) {
        // Just moves whose place is the library folder count as moved files; moves done in another
        // place are not added to the number the user sees.
        if (done.action.kind == kelvast::OrganizeCleanup::Action::Kind::move && library
            && QDir::cleanPath(done.action.place) == root)
            ++moved;
        else if (done.action.kind == kelvast::OrganizeCleanup::Action::Kind::trashDuplicate)
            ++trashed;
    }
    // If the target's trip cannot be looked up, its folder stands in for the title, so the
    // sentence still names a place.
    QString title = targetTitle();
    if (title.isEmpty())
        title = m_merge->target().value_or(QString());
    const auto [count, verb] = files(moved, QStringLiteral("liegt"), QStringLiteral("liegen"));
    QString text = count + QLatin1Char(' ') + verb + QStringLiteral(" jetzt in „") + title + QStringLiteral("“.");
    if (trashed >= 1)
        text += QLatin1Char(' ') + files(trashed, {}, {}).first + QStringLiteral(" gleich im Papierkorb.");
    return text;
}

// Fills the result face from the outcome and the plan. `refresh` calls it each time while the
// stage is `finished`, for example again after an undo, so it must replace its earlier rows and
// not add to them.
void AdventureMergeSheet::fillResult()
{
    m_result->setText(resultHeadline());
    for (QLabel* row : m_leftRows->findChildren<QLabel*>())
        if (row != m_leftTitle)
            delete row;
    const std::optional<kelvast::OrganizeCleanup::Outcome>& outcome = m_merge->outcome();
    const std::optional<kelvast::AdventureMerge::Plan>& plan = m_merge->plan();
    // Files skipped by the run plus those the plan had already left out: 2 skipped, 1 clash and 1
    // stay give 4. The whole block is hidden at zero.
    const qint64 left =
        (outcome ? outcome->skipped.size() : 0) + (plan ? plan->clashes.size() + plan->stays.size() : 0);
    m_leftRows->setVisible(left >= 1);
    if (left >= 1) {
        const auto [count, verb] = files(left, QStringLiteral("blieb"), QStringLiteral("blieben"));
        m_leftTitle->setText(count + QLatin1Char(' ') + verb + QStringLiteral(" liegen:"));
        QStringList rows;
        if (outcome)
            for (const auto& skipped : outcome->skipped.first(std::min<qsizetype>(8, outcome->skipped.size())))
                rows << skipped.action.path.section(QLatin1Char('/'), -1) + QStringLiteral(": ") + skipped.reason;
        if (plan)
            for (const auto& clash : plan->clashes.first(std::min<qsizetype>(8, plan->clashes.size())))
                rows << clash.from + QStringLiteral(": Name am Ziel belegt");
        const QFontMetrics metrics(pathFont());
        // The sheet's fixed width less the frame's left and right margins of 24 each.
        const int width = sheetWidth - 48;
        for (const QString& text : std::as_const(rows)) {
            QLabel* row =
                makeLabel(metrics.elidedText(text, Qt::ElideMiddle, width), pathFont(), Palette::alert(), m_leftRows);
            row->setToolTip(text);
            row->setTextInteractionFlags(Qt::TextSelectableByMouse);
            m_leftColumn->addWidget(row);
        }
    }
    m_undone->setText(m_merge->undone().value_or(QString()));
    m_undone->setVisible(m_merge->undone().has_value());
}

// Derives the whole display from the model's state and can be called at any time on the GUI
// thread, as often as needed. New state belongs here and not in single signal handlers, so that
// the faces cannot drift apart.
void AdventureMergeSheet::refresh()
{
    using Case = AdventureMergeModel::Stage::Case;
    const AdventureMergeModel::Stage& stage = m_merge->stage();
    const bool running = stage.which == Case::running;
    const bool finished = stage.which == Case::finished;
    // Covers three stages: `choosing`, `planning` and `planned` share one face and differ in the
    // rows shown on it.
    const bool choosing = !running && !finished;
    m_choosingFace->setVisible(choosing);
    m_runningFace->setVisible(running);
    m_resultFace->setVisible(finished);

    const std::optional<kelvast::AdventureMerge::Plan>& plan = m_merge->plan();
    m_planningRow->setVisible(stage.which == Case::planning);
    const bool showsPlan = choosing && stage.which != Case::planning && plan.has_value();
    m_planBlock->setVisible(showsPlan);
    // The key works as a "filled" mark: its text has no further meaning, just empty or not.
    // Handlers that change the target, the plan or the trips clear it before they call `refresh`.
    if (m_planCardKey.isEmpty()) {
        fillPlanCard();
        m_planCardKey = QStringLiteral("filled");
    }
    if (plan)
        m_listToggle->setText(m_showsList ? QStringLiteral("Liste zuklappen") : showAllText(*plan));
    m_busyWarning->setVisible(isBusy());
    m_editorWarning->setText(QStringLiteral("Erst ") + m_editors.join(QStringLiteral(" und "))
                             + QStringLiteral(" beenden, sonst arbeitet das Programm gerade an diesen Dateien."));
    m_editorWarning->setVisible(!m_editors.isEmpty());
    m_confirm->setEnabled(plan && !plan->isEmpty());
    if (m_confirm->isChecked() != m_merge->confirmed()) {
        // `toggled` is wired to `setConfirmed`. Blocking it keeps this a one-way update from the
        // model to the box, for example when another target has cleared the confirmation.
        const QSignalBlocker quiet(m_confirm);
        m_confirm->setChecked(m_merge->confirmed());
    }

    if (running)
        m_progress->setText(kelvast::GermanFormat::number(stage.done) + QStringLiteral(" von ")
                            + kelvast::GermanFormat::number(stage.total) + QStringLiteral(" …"));
    if (finished)
        fillResult();

    const std::optional<kelvast::OrganizeCleanup::Outcome>& outcome = m_merge->outcome();
    m_cancel->setVisible(choosing);
    m_start->setVisible(choosing);
    m_start->setEnabled(canStart());
    // Undo is offered while the run has done at least one step and has not been taken back yet.
    m_undo->setVisible(finished && !m_merge->undone() && outcome && !outcome->done.isEmpty());
    m_done->setVisible(finished);
    fit();
}

// Sets the height the layout needs at the fixed width and moves the sheet if its size changed. It
// is called from `refresh`, from the list's animation and from `event`.
void AdventureMergeSheet::fit()
{
    // The sheet's height follows its content at its fixed width (not capped
    // to a part of the screen, as adjustSize would). Rows made just now (the
    // plan card's bullets, the result's rows) lay out first, and a new width
    // may wrap their lines anew: a few passes until the height stands.
    const QSize before = size();
    QLayout* frame = layout();
    for (int pass = 0; pass < 3; ++pass) {
        // Delivers the pending layout requests of all widgets now, before the height is read;
        // otherwise rows made just before would still be missing from it. The sheet's own request
        // can arrive here as well and passes through `event`.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        frame->activate();
        const int height =
            frame->hasHeightForWidth() ? frame->totalHeightForWidth(sheetWidth) : frame->totalSizeHint().height();
        // The height is not set below the layout's minimum, even if the height computed for this
        // width is smaller.
        const QSize wanted(sheetWidth, std::max(height, frame->totalMinimumSize().height()));
        // The height has settled, so the remaining passes are not needed.
        if (wanted == size())
            break;
        resize(wanted);
    }
    // With an unchanged size the position is left alone, so a sheet the user has dragged aside is
    // not pulled back by each refresh.
    if (size() == before)
        return;
    // A shown sheet stays centred on its window as it grows and shrinks
    // between its faces.
    if (isVisible() && parentWidget()) {
        const QWidget* window = parentWidget()->window();
        const QScreen* screen = window->screen();
        move(AppLook::sheetPosition(window->frameGeometry(), size(), screen ? screen->availableGeometry() : QRect()));
    }
}

bool AdventureMergeSheet::event(QEvent* event)
{
    const bool handled = QDialog::event(event);
    // A row shown or rewrapped later (after the event loop turned) still
    // gives the sheet its height.
    if (event->type() == QEvent::LayoutRequest && !m_fitting) {
        // `fit` itself delivers layout requests, which come back to this method. The mark lets the
        // nested ones pass without calling `fit` again, which would otherwise recurse.
        m_fitting = true;
        fit();
        m_fitting = false;
    }
    return handled;
}

// Closes the sheet after the result and asks the sidebar to select the target, where the files now
// are. After an undo they are back in place, so the selection stays as it was.
void AdventureMergeSheet::finishSheet()
{
    if (SelectionRequestModel* selection = m_model.selection(); selection && !m_merge->undone() && m_merge->target())
        selection->setRequestedSelection(SidebarSelection::trip(*m_merge->target()));
    accept();
}

void AdventureMergeSheet::paintEvent(QPaintEvent*)
{
    // On paper, whatever palette the presenter gives the dialog.
    QPainter painter(this);
    painter.fillRect(rect(), Palette::paper());
}

void AdventureMergeSheet::keyPressEvent(QKeyEvent* event)
{
    using Case = AdventureMergeModel::Stage::Case;
    const Case stage = m_merge->stage().which;
    // `QDialog` would answer Escape by rejecting the dialog, which would close the sheet in the
    // middle of a run. In the other stages the key goes on to `QDialog`.
    if (event->key() == Qt::Key_Escape && stage == Case::running) {
        // No cancel action while the run goes.
        event->accept();
        return;
    }
    // Return without modifiers is consumed in each stage, so `QDialog` does not press a default
    // button and the merge cannot be started by an accidental key press. On the result face it
    // does the same as the "Fertig" button.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        if (stage == Case::finished)
            finishSheet();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace quorvel
