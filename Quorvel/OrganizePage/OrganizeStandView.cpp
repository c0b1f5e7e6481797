/*
 * Shows the state of an organized library as lines, a pill and a log, and offers the undo of the
 * last cleanup. The facts model reports changes by kind, and each kind refreshes just its own
 * part; the setters for the stand and the watching redraw what depends on them. The undo moves
 * through m_lastCleanup, m_undoing and m_undoMessage, and refreshUndo() derives the page bar
 * button from these three, so it has to be called after a change to them. The facts model may be
 * absent, in which case the view shows the stand alone.
 */
#include "Quorvel/OrganizePage/OrganizeStandView.h"

#include "Quorvel/Components/Headers.h"
#include "Quorvel/Components/PageBar.h"
#include "Quorvel/Components/PageBarEnvironment.h"
#include "Quorvel/Components/StatusPill.h"
#include "Quorvel/Design/EmptyLayout.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/OrganizeStores/OrganizeFollowUp.h"
#include "Quorvel/OrganizeViews/OrganizeHistoryLog.h"
#include "Quorvel/OrganizeViews/OrganizeStatusRow.h"
#include "Quorvel/VolumeMonitor/VolumeMonitor.h"
#include "core/RunDetached.h"

#include <QDir>
#include <QLabel>
#include <QVBoxLayout>

namespace quorvel {

OrganizeStandView::OrganizeStandView(Sources sources, const kelvast::OrganizeStand& stand, bool watches,
                                     OrganizeCleanupLog::Access access, const std::optional<QString>& library,
                                     QWidget* parent)
    : QWidget(parent), m_sources(std::move(sources)), m_stand(stand), m_watches(watches), m_access(std::move(access)),
      m_library(library)
{
    setObjectName(QStringLiteral("organizeStand"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(24);

    m_pill = new StatusPill(QStringLiteral("Überwachung"), StatusPill::Style::running);
    m_pill->setObjectName(QStringLiteral("organizeStandPill"));
    column->addWidget(new SectionHeader(QStringLiteral("Stand"), std::nullopt, m_pill, this));

    m_rowsBlock = new QWidget(this);
    auto* block = new QVBoxLayout(m_rowsBlock);
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(0);
    // The lines have a layout of their own, so refreshRows() can empty it without deleting the
    // message label that sits below in the same block.
    m_rowsColumn = new QVBoxLayout;
    m_rowsColumn->setContentsMargins(0, 0, 0, 0);
    m_rowsColumn->setSpacing(0);
    block->addLayout(m_rowsColumn);
    // Stays hidden until an undo returns its sentence.
    m_message = makeLabel(QString(), Font::text(12, Font::Weight::semibold), Palette::ok(), m_rowsBlock);
    m_message->setObjectName(QStringLiteral("organizeUndoMessage"));
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    // 8 below the rows.
    m_message->setContentsMargins(0, 8, 0, 0);
    m_message->hide();
    block->addWidget(m_message);
    column->addWidget(m_rowsBlock);

    // Without a facts model the log starts with an empty history, and refreshLog() leaves it so.
    m_log = new OrganizeHistoryLog(m_sources.facts ? m_sources.facts->organizeHistory() : kelvast::OrganizeHistory(),
                                   OrganizeHistoryLog::defaultColumns(), this);
    column->addWidget(m_log);

    if (m_sources.facts)
        m_sources.facts->connectOrganizeChanges(this, [this](OrganizeChange change) {
            switch (change) {
            case OrganizeChange::checking:
                refreshPill();
                break;
            case OrganizeChange::history:
                refreshLog();
                break;
            case OrganizeChange::volumes:
                refreshRows();
                break;
            // Skipped while hidden, since showEvent() looks the cleanup up anyway, and during an
            // undo, so that this change does not swap the cleanup being taken back.
            case OrganizeChange::cleanups:
                // A run the last start found unfinished becomes undoable
                // once its journal is taken up.
                if (isVisible() && !m_undoing)
                    loadLastCleanup();
                break;
            }
        });
    // The model reports changes only, so the first state has to be drawn here. The undo button
    // waits for showEvent().
    refreshPill();
    refreshRows();
}

OrganizeStandView::~OrganizeStandView() = default;

void OrganizeStandView::setStand(const kelvast::OrganizeStand& stand)
{
    if (stand == m_stand)
        return;
    m_stand = stand;
    refreshRows();
}

void OrganizeStandView::setWatches(bool watches)
{
    if (watches == m_watches)
        return;
    // Both parts depend on it: the pill's text, and the hint under a drive that is not plugged in.
    m_watches = watches;
    refreshPill();
    refreshRows();
}

// Redraws nothing, because the library is read only when undo() passes it on.
void OrganizeStandView::setLibrary(const std::optional<QString>& library)
{
    m_library = library;
}

// Builds the lines from its arguments alone, in the order run, check, drive, leaving out what the
// stand does not have. A stand with a run and a root but no check gives two lines.
QList<OrganizeStandView::Row> OrganizeStandView::rows(const kelvast::OrganizeStand& stand, bool watches,
                                                      const QStringList& mountedPaths, const QTimeZone& timeZone)
{
    QList<Row> rows;
    if (stand.lastRun) {
        const kelvast::OrganizeHistory::Entry& run = *stand.lastRun;
        // A run counts as ok only if it skipped nothing, and a check below only if no step is
        // open: with 2 open steps the check line is shown as not ok.
        rows.append({QStringLiteral("Zuletzt aufgeräumt"), organizeDateText(run.date, timeZone), run.skipped == 0,
                     kelvast::OrganizeStand::steps(run)});
    }
    if (stand.lastCheck) {
        const kelvast::OrganizeHistory::Entry& check = *stand.lastCheck;
        rows.append({QStringLiteral("Zuletzt geprüft"), organizeDateText(check.date, timeZone), check.openSteps == 0,
                     check.summary()});
    }
    // Without a root there is no drive line. The "noch nicht" line stands in only when run and
    // check are missing too, so the list is never empty.
    if (!stand.root) {
        if (rows.isEmpty())
            rows.append({QStringLiteral("Zuletzt geprüft"), QStringLiteral("noch nicht"), false, std::nullopt});
        return rows;
    }
    // The name of the place if the stand has one, else the root path itself.
    const QString name = stand.place().value_or(*stand.root);
    // Plugged in only when a mounted volume is the root itself: the empty
    // mount-point folder an unplugged drive leaves behind is no volume.
    if (mountedPaths.contains(*stand.root))
        rows.append({QStringLiteral("Platte"), QStringLiteral("„") + name + QStringLiteral("“ angesteckt"), true,
                     std::nullopt});
    else
        rows.append({QStringLiteral("Platte"), QStringLiteral("„") + name + QStringLiteral("“ nicht angesteckt"), false,
                     watches ? std::optional<QString>(QStringLiteral("Ordnen prüft, sobald sie angesteckt ist"))
                             : std::nullopt});
    return rows;
}

QStringList OrganizeStandView::mountedPaths() const
{
    QStringList paths;
    if (m_sources.facts)
        for (const MountedVolume& volume : m_sources.facts->mountedVolumes())
            paths.append(QDir::cleanPath(volume.url));
    return paths;
}

QList<OrganizeStandView::Row> OrganizeStandView::rows() const
{
    return rows(m_stand, m_watches, mountedPaths());
}

std::optional<QString> OrganizeStandView::statePillText() const
{
    // A running check goes before the watching, and it is shown even when watching is off.
    if (m_sources.facts && m_sources.facts->isChecking())
        return QStringLiteral("Prüft gerade");
    if (m_watches)
        return QStringLiteral("Überwachung");
    return std::nullopt;
}

QList<OrganizeStatusRow*> OrganizeStandView::statusRows() const
{
    // Finds the lines by their parent: refreshRows() creates them as direct children of
    // m_rowsBlock. Giving them another parent would leave this list empty.
    return m_rowsBlock->findChildren<OrganizeStatusRow*>(QString(), Qt::FindDirectChildrenOnly);
}

QString OrganizeStandView::undoHelp()
{
    return QStringLiteral("Letztes Aufräumen rückgängig: holt aus dem Papierkorb zurück und verschiebt Ordner zurück, "
                          "solange der Papierkorb nicht geleert ist.");
}

void OrganizeStandView::refreshPill()
{
    const std::optional<QString> text = statePillText();
    // Without a text the pill keeps its old one and is only hidden.
    if (text)
        m_pill->setText(*text);
    m_pill->setVisible(text.has_value());
}

void OrganizeStandView::refreshRows()
{
    // The old lines are deleted and all are built anew, as their number can change with the stand.
    emptyLayout(m_rowsColumn, HeldWidgets::deleted);
    const QList<Row> shown = rows();
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const Row& row = shown[i];
        // The fifth argument marks the last line: of three lines, the one with index 2.
        m_rowsColumn->addWidget(new OrganizeStatusRow(row.title, row.value, row.ok, row.detail, i == shown.size() - 1,
                                                      titleWidth, m_rowsBlock));
    }
}

void OrganizeStandView::refreshLog()
{
    if (m_sources.facts)
        m_log->setHistory(m_sources.facts->organizeHistory());
}

void OrganizeStandView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Looked up at each showing, because cleanups reported while the view was hidden were passed
    // over.
    loadLastCleanup();
}

void OrganizeStandView::loadLastCleanup()
{
    m_lastCleanup = m_sources.facts ? m_sources.facts->lastCleanup() : std::nullopt;
    refreshUndo();
}

void OrganizeStandView::refreshUndo()
{
    // m_undoMessage is never reset, so once an undo has answered, the button stays away for the
    // life of this view, even if a later lookup finds another cleanup.
    const bool wanted = m_lastCleanup && !m_undoMessage;
    // Created only when missing, so repeated calls do not add a second button to the page bar.
    if (wanted && !m_undoItem) {
        auto* button = new PageBarButton(QStringLiteral("Rückgängig"));
        button->setObjectName(QStringLiteral("organizeUndo"));
        button->setIcon(Symbols::icon(QStringLiteral("arrow.uturn.backward"), Palette::inkMuted(), 16));
        button->setToolTip(undoHelp());
        connect(button, &QAbstractButton::clicked, this, &OrganizeStandView::undo);
        m_undoButton = button;
        m_undoItem = new PageBarContribution(this);
        m_undoItem->addItem(QStringLiteral("rueckgaengig"), button);
    } else if (!wanted && m_undoItem) {
        // The button goes with its contribution.
        delete m_undoItem;
        // A plain pointer, so it has to be cleared by hand or the next call would take the deleted
        // item for a live one. m_undoButton is a QPointer and clears itself.
        m_undoItem = nullptr;
    }
    // During an undo the button stays in place but disabled.
    if (m_undoButton)
        m_undoButton->setEnabled(!m_undoing);
}

void OrganizeStandView::undo()
{
    // Also stops a second call while the first undo is still running.
    if (!m_lastCleanup || m_undoing || !m_sources.facts)
        return;
    // Set before the undo starts, so refreshUndo() disables the button. The cleanup is still held
    // at this point, which keeps the button from being removed.
    m_undoing = true;
    refreshUndo();
    OrganizeFactsModel* facts = m_sources.facts.data();
    // The callback is not tied to the life of this view, so it must not capture this; the pointer
    // turns null when the view is destroyed.
    const QPointer<OrganizeStandView> view(this);
    // The undo goes on with the road as its context; the view hears of it
    // only while it still exists.
    kelvast::whenFinished(facts->organizeFactsObject(), facts->undoCleanup(*m_lastCleanup, m_access, m_library),
                          [view](const QFuture<std::optional<QString>>& done) {
                              if (!view)
                                  return;
                              view->m_undoing = false;
                              // result() may be read only when there is one. A canceled future or
                              // one without a result counts as no sentence.
                              const std::optional<QString> sentence =
                                  !done.isCanceled() && done.resultCount() > 0 ? done.result() : std::nullopt;
                              // Without a sentence the cleanup stays loaded, and refreshUndo()
                              // enables the button again for another try.
                              if (sentence) {
                                  view->m_undoMessage = sentence;
                                  view->m_lastCleanup.reset();
                                  view->m_message->setText(*sentence);
                                  view->m_message->show();
                              }
                              // Comes after all three fields are up to date: with a sentence it
                              // removes the button, without one it enables it.
                              view->refreshUndo();
                              // Sent last, when the view's state is complete. Nothing after it
                              // touches the view, so a slot may even destroy it.
                              if (sentence)
                                  emit view->undone(*sentence);
                          });
}

} // namespace quorvel
