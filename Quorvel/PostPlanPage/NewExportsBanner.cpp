/*
 * Finds the exported images that no post uses and keeps the banner in step with them. A change of
 * the ledger, of the assignments or of the open flag ends in refresh(), which asks entries() and
 * rewrites the texts and cells. The widgets come from build(), which refresh() calls once, so
 * their pointers are null until then. Folding takes a detour: toggle() only emits openRequested,
 * and the grid changes when the receiver answers with setOpen().
 */
#include "Quorvel/PostPlanPage/NewExportsBanner.h"

#include "Quorvel/Assignments/AssignmentReadingsModel.h"
#include "Quorvel/Components/StatusPill.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/FlowLayout.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/PostViews/ExportImage.h"
#include "core/GermanFormat.h"
#include "platform/Clipboard.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace quorvel {

using kelvast::tasks::ExportLedger;

NewExportsBanner::NewExportsBanner(const ContentPlanFaces& faces, PostExportsModel* exports, QWidget* parent)
    : QWidget(parent), m_model(faces), m_exports(exports)
{
    setObjectName(QStringLiteral("newExportsBanner"));
    // Both subscriptions are needed: a new export changes the ledger, while a post that takes up
    // an image changes the assignments, and either can alter what entries() returns.
    if (m_exports)
        m_exports->connectLedgerChanges(this, [this] { refresh(); });
    if (m_model.assignments())
        m_model.assignments()->connectEntryChanges(this, [this] { refresh(); });
    refresh();
}

void NewExportsBanner::build()
{
    // Made with the first new image; until then the banner is an empty widget.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    auto* pill = new StatusPill(QStringLiteral("Neu"), StatusPill::Style::hint, std::nullopt, false, this);
    row->addWidget(pill, 0, Qt::AlignVCenter);
    m_count = makeLabel(QString(), Font::text(14), Palette::ink(), this);
    m_count->setTextFormat(Qt::PlainText);
    row->addWidget(m_count, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addSpacing(8);
    // copySentence() can run before this button exists; m_copied remembers it, so a button built
    // later starts out as "Kopiert".
    m_copy =
        new SecondaryButton(m_copied ? QStringLiteral("Kopiert") : QStringLiteral("Satz für Claude kopieren"), this);
    m_copy->setToolTip(QStringLiteral("„") + sentence()
                       + QStringLiteral("“ – Claude plant dann über das MCP von Quorvel."));
    connect(m_copy, &QAbstractButton::clicked, this, &NewExportsBanner::copySentence);
    row->addWidget(m_copy, 0, Qt::AlignVCenter);
    m_fold = new LinkButton(QStringLiteral("Ansehen"), false, this);
    connect(m_fold, &QAbstractButton::clicked, this, &NewExportsBanner::toggle);
    row->addWidget(m_fold, 0, Qt::AlignVCenter);
    column->addLayout(row);

    m_grid = new QWidget(this);
    m_grid->setObjectName(QStringLiteral("newExportsGrid"));
    new FlowLayout(m_grid, 8);
    m_gridFade = new QGraphicsOpacityEffect(m_grid);
    m_gridFade->setOpacity(1.0);
    m_grid->setGraphicsEffect(m_gridFade);
    m_grid->hide();
    column->addWidget(m_grid);
    m_foldAnimation = new QVariantAnimation(this);
    connect(m_foldAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { m_gridFade->setOpacity(value.toDouble()); });
}

NewExportsBanner::~NewExportsBanner() = default;

// Exactly 1 takes the singular: 1 gives "1 neues Bild", while 0 and 2 both go on with "neue
// Bilder".
QString NewExportsBanner::countText(qint64 count)
{
    return kelvast::GermanFormat::number(count)
        + (count == 1 ? QStringLiteral(" neues Bild aus Lightroom, noch nicht geplant.")
                      : QStringLiteral(" neue Bilder aus Lightroom, noch nicht geplant."));
}

QList<ExportLedger::Entry> NewExportsBanner::entries() const
{
    if (!m_model || !m_exports)
        return {};
    // A ledger without postingSince yields nothing even if it holds entries, so the banner stays
    // hidden until that value is set.
    const ExportLedger ledger = m_exports->ledger();
    if (!ledger.postingSince || ledger.entries.isEmpty())
        return {};
    // The contents on the posts' pages, read in place (no copy of the posts).
    QSet<QString> used;
    for (const AssignmentEntry& entry : m_model.assignments()->entries())
        ExportLedger::addUsedContent(entry.assignment, used);
    return ledger.unplannedExcept(used).toList();
}

void NewExportsBanner::setOpen(bool open)
{
    // A repeated value spares the refresh. m_open has to be set before refresh(), which reads it
    // for the button's text and the grid.
    if (open == m_open)
        return;
    m_open = open;
    refresh();
}

void NewExportsBanner::toggle()
{
    // The setting is read at the tap: the quick spring, or the short
    // ease-in-out while motion is reduced.
    m_lastFoldReduced = ReduceMotion::isOn();
    const Curve curve = Motion::pick(Motion::quick);
    m_lastFoldMs = curve.durationMs;
    const bool open = !m_open;
    emit openRequested(open);
    // m_open is read again because the receiver may have called setOpen() while the signal was
    // being emitted. The grid fades from 0 to 1 only if that really unfolded it; folding, or a
    // request that nobody answered, runs no fade.
    if (open && m_open && m_foldAnimation)
        Motion::run(*m_foldAnimation, curve, 0.0, 1.0);
}

void NewExportsBanner::copySentence()
{
    kelvast::platform::Clipboard::setText(sentence());
    m_copied = true;
    if (m_copy) {
        m_copy->setText(QStringLiteral("Kopiert"));
        m_copy->updateGeometry();
    }
}

QList<QWidget*> NewExportsBanner::cells() const
{
    return m_cells;
}

void NewExportsBanner::refresh()
{
    const QList<ExportLedger::Entry> all = entries();
    // No new image: the banner takes no space, open or not.
    setVisible(!all.isEmpty());
    // Nothing to show and nothing built yet: stop before build(). Once the widgets exist, an empty
    // list goes on below, so that the count drops to 0 and the old cells are removed.
    if (all.isEmpty() && !m_count)
        return;
    if (!m_count)
        build();
    m_count->setText(countText(all.size()));
    m_fold->setText(m_open ? QStringLiteral("Ausblenden") : QStringLiteral("Ansehen"));
    m_fold->updateGeometry();
    const bool showsGrid = m_open && !all.isEmpty();
    // The count covers the whole list, the grid at most maxCells: with 75 new images the text says
    // 75 and 60 cells are built.
    if (showsGrid)
        rebuildCells(all.mid(0, maxCells));
    else
        rebuildCells({});
    m_grid->setVisible(showsGrid);
    if (!showsGrid)
        m_gridFade->setOpacity(1.0);
}

void NewExportsBanner::rebuildCells(const QList<ExportLedger::Entry>& shown)
{
    // The keys tell whether the same images are shown in the same order. The content hash is part
    // of them, so a file exported again under its old name with new content gets a new cell.
    QStringList hashes;
    hashes.reserve(shown.size());
    for (const ExportLedger::Entry& entry : shown)
        hashes.append(entry.ref.root + QLatin1Char('/') + entry.ref.path.string() + QLatin1Char('#')
                      + entry.ref.contentHash);
    // Equal lists keep their cells, so an unrelated change does not build the thumbnails again.
    // Folding passes an empty list, which differs from a filled one and so clears the grid.
    if (hashes == m_shownHashes)
        return;
    m_shownHashes = hashes;
    for (QWidget* cell : std::as_const(m_cells))
        delete cell;
    m_cells.clear();
    for (const ExportLedger::Entry& entry : shown) {
        auto* cell = new QWidget(m_grid);
        cell->setObjectName(QStringLiteral("newExportCell"));
        auto* stack = new QVBoxLayout(cell);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(4);
        auto* thumbnail = m_exports ? new ExportThumbnail(m_exports.data(), entry.ref, cellSide, cell)
                                    : new ExportThumbnail(ExportPreviewSource{}, entry.ref, cellSide, cell);
        stack->addWidget(thumbnail);
        auto* name = makeLabel(QString(), Font::text(11), Palette::inkMuted(), cell);
        name->setTextFormat(Qt::PlainText);
        const QString fileName = entry.ref.path.name();
        // Eliding in the middle keeps the start of the name and its extension readable within the
        // cell's 110 pixels; the tooltip and the accessible name carry the full name.
        name->setText(QFontMetrics(name->font()).elidedText(fileName, Qt::ElideMiddle, int(cellSide)));
        name->setToolTip(fileName);
        name->setAccessibleName(fileName);
        name->setFixedWidth(int(cellSide));
        stack->addWidget(name);
        auto* never = new LinkButton(QStringLiteral("Nicht posten"), false, cell);
        never->setFont(Font::text(11));
        // The lambda needs its own copy of the hash, because entry refers into the list passed in,
        // which need not exist any more at the time of a click.
        const QString hash = entry.ref.contentHash;
        connect(never, &QAbstractButton::clicked, this, [this, hash] {
            if (m_exports)
                m_exports->markNeverPost({hash});
        });
        stack->addWidget(never, 0, Qt::AlignLeft);
        m_grid->layout()->addWidget(cell);
        m_cells.append(cell);
    }
}

void NewExportsBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 16, 16);
    painter.fillPath(path, Palette::well());
}

} // namespace quorvel
