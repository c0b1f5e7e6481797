#include "Quorvel/Today/SyncDetailsSheet.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/Brand/Buttons.h"
#include "Quorvel/Brand/Font.h"
#include "Quorvel/Brand/Palette.h"
#include "Quorvel/Brand/Symbols.h"
#include "Quorvel/Brand/Text.h"
#include "Quorvel/Components/Headers.h"
#include "Quorvel/Components/StatusPill.h"
#include "Quorvel/Surfaces/Panels.h"
#include "Quorvel/Today/TodayView.h"
#include "core/GermanFormat.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel {

namespace detail_syncdetailssheet {

/// Text of a row drawn dimmed while its adventure is left out.
QColor rowColour(const QColor& colour, bool included)
{
    return included ? colour : Palette::withOpacity(colour, 0.6);
}

QLabel* symbolLabel(const QString& name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(Symbols::icon(name, Palette::inkMuted(), 13).pixmap(13, 13));
    label->setAccessibleName(QString());
    return label;
}

/// A place cell: the bar, or the detail (or "–") in muted grey.
QWidget* placeCellWidget(const SyncDetails::PlaceCell& cell, QWidget* parent)
{
    QWidget* shown = nullptr;
    if (cell.fraction) {
        auto* holder = new QWidget(parent);
        auto* layout = new QHBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new PlaceBar(*cell.fraction, std::nullopt, 56, holder));
        layout->addStretch();
        shown = holder;
    } else {
        auto* label = makeLabel(cell.text, Font::text(12), Palette::inkFaint(), parent);
        label->setWordWrap(false);
        shown = label;
    }
    shown->setAccessibleName(cell.accessibleName);
    return shown;
}

} // namespace detail_syncdetailssheet

using namespace detail_syncdetailssheet;

// ---- TripPlacesRow -----------------------------------------------------------

const QList<DataColumn>& TripPlacesRow::columns()
{
    static const QList<DataColumn> shared{
        {QString(), QString(), 22, Qt::AlignLeft | Qt::AlignVCenter},
        {QStringLiteral("Abenteuer"), QStringLiteral("Abenteuer"), std::nullopt, Qt::AlignLeft | Qt::AlignVCenter},
        {QStringLiteral("Größe"), QStringLiteral("Größe"), 80, Qt::AlignRight | Qt::AlignVCenter},
        {QStringLiteral("Backup"), QStringLiteral("Backup"), 120, Qt::AlignLeft | Qt::AlignVCenter},
        {QStringLiteral("OneDrive"), QStringLiteral("OneDrive"), 120, Qt::AlignLeft | Qt::AlignVCenter},
    };
    return shared;
}

namespace detail_syncdetailssheet {

struct TripCells {
    QCheckBox* check;
    QLabel* second;
    SyncDetails::PlaceCell backup;
    SyncDetails::PlaceCell oneDrive;
    QList<std::pair<QWidget*, DataColumn>> cells;
};

SyncDetails::PlaceCell placeOf(const QList<AppModel::Place>& places, const QString& name)
{
    for (const AppModel::Place& place : places)
        if (place.name == name)
            return SyncDetails::placeCell(name, true, place.fraction, place.detail);
    return SyncDetails::placeCell(name, false, std::nullopt, QString());
}

TripCells tripCells(AppModel* model, const kelvast::Trip& trip, bool included, const std::optional<QString>& cover)
{
    const QList<DataColumn>& columns = TripPlacesRow::columns();
    TripCells made;
    made.check = new QCheckBox;
    made.check->setChecked(included);
    made.check->setAccessibleName(trip.title + QStringLiteral(" sichern"));
    made.check->setToolTip(included ? QStringLiteral("Wird gesichert") : QStringLiteral("Wird nicht gesichert"));

    auto* adventure = new QWidget;
    auto* line = new QHBoxLayout(adventure);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    line->addWidget(todayCover(cover, 60, adventure));
    auto* title =
        makeLabel(trip.title, Font::text(13, Font::Weight::semibold), rowColour(Palette::ink(), included), adventure);
    title->setObjectName(QStringLiteral("title"));
    const QString period = trip.periodText().value_or(trip.folder);
    made.second = included
        ? makeLabel(period, Font::text(12), Palette::inkMuted(), adventure)
        : makeLabel(QStringLiteral("wird nicht gesichert"), Font::text(12), Palette::alert(), adventure);
    made.second->setObjectName(QStringLiteral("second"));
    line->addWidget(title);
    line->addWidget(made.second, 1);

    auto* size = makeLabel(kelvast::GermanFormat::bytes(trip.totalBytes()), Font::figures(12),
                           rowColour(Palette::inkMuted(), included));
    size->setObjectName(QStringLiteral("size"));

    const QList<AppModel::Place> places = model ? model->statusPlaces(trip) : QList<AppModel::Place>{};
    made.backup = placeOf(places, QStringLiteral("Backup"));
    made.oneDrive = placeOf(places, QStringLiteral("OneDrive"));
    made.cells = {{made.check, columns.at(0)},
                  {adventure, columns.at(1)},
                  {size, columns.at(2)},
                  {placeCellWidget(made.backup, nullptr), columns.at(3)},
                  {placeCellWidget(made.oneDrive, nullptr), columns.at(4)}};
    return made;
}

} // namespace detail_syncdetailssheet

TripPlacesRow::TripPlacesRow(AppModel* model, const kelvast::Trip& trip, int index, const std::optional<QString>& cover,
                             QWidget* parent)
    : TripPlacesRow(model, trip, index, cover, tripCells(model, trip, model && model->isTripIncluded(trip), cover),
                    parent)
{}

TripPlacesRow::TripPlacesRow(AppModel* model, const kelvast::Trip& trip, int index, const std::optional<QString>&,
                             const detail_syncdetailssheet::TripCells& cells, QWidget* parent)
    : DataTableRow(index, {}, cells.cells, parent), m_model(model), m_trip(trip), m_included(cells.check->isChecked()),
      m_check(cells.check), m_second(cells.second), m_backup(cells.backup), m_oneDrive(cells.oneDrive)
{
    setAccessibleName(trip.title);
    connect(m_check, &QCheckBox::toggled, this, &TripPlacesRow::setIncluded);
}

void TripPlacesRow::setIncluded(bool on)
{
    if (m_model)
        m_model->setTripIncluded(m_trip, on);
}

QString TripPlacesRow::secondLine() const
{
    return m_second->text();
}

// ---- NextUploadsList ---------------------------------------------------------

NextUploadsList::NextUploadsList(const QList<kelvast::UploadPriority::Group>& groups, int limit, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    for (qsizetype i = 0; i < groups.size() && i < limit; ++i) {
        const kelvast::UploadPriority::Group& group = groups.at(i);
        m_lines.append(tierLabel(group) + QStringLiteral(" · ") + SyncDetails::amountText(group.files, group.bytes));
        column->addWidget(makeLabel(m_lines.last(), Font::text(12), Palette::inkMuted(), this));
    }
}

QString NextUploadsList::tierLabel(const kelvast::UploadPriority::Group& group)
{
    using Tier = kelvast::UploadPriority::Tier;
    switch (group.tier) {
    case Tier::dueSoon:
        return QStringLiteral("Für Aufträge mit nahem Termin");
    case Tier::edited:
        return QStringLiteral("Bearbeitet");
    case Tier::rated: {
        const qint64 stars = group.stars.value_or(0);
        return stars == 1 ? QStringLiteral("1 Stern") : QString::number(stars) + QStringLiteral(" Sterne");
    }
    case Tier::rest:
        return QStringLiteral("Rest");
    case Tier::rejected:
        break;
    }
    return QStringLiteral("Ausschuss, zuletzt");
}

QStringList NextUploadsList::lines() const
{
    return m_lines;
}

// ---- CloudOnlyRowView -----------------------------------------------------------

namespace detail_syncdetailssheet {

struct CloudOnlyCells {
    QLabel* amount;
    QAbstractButton* fetch;
    QList<std::pair<QWidget*, DataColumn>> cells;
};

CloudOnlyCells cloudOnlyCells(const SyncDetails::CloudOnlyRow& row, bool canFetch)
{
    const auto column = [](std::optional<double> width, Qt::Alignment alignment) {
        return DataColumn{QString(), QString(), width, alignment | Qt::AlignVCenter};
    };
    CloudOnlyCells made;
    auto* symbol = symbolLabel(QStringLiteral("cloud"), nullptr);
    auto* texts = new QWidget;
    auto* lines = new QVBoxLayout(texts);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(1);
    lines->addWidget(makeLabel(row.path, Font::text(13, Font::Weight::semibold), Palette::ink(), texts));
    if (row.status) {
        auto* status = makeLabel(*row.status, Font::text(12), Palette::inkMuted(), texts);
        status->setObjectName(QStringLiteral("status"));
        status->setMinimumWidth(0);
        status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        lines->addWidget(status);
    }
    made.amount = makeLabel(SyncDetails::amountText(row.files, row.bytes), Font::figures(12), Palette::inkMuted());
    made.amount->setWordWrap(false);
    made.fetch = new SecondaryButton(QStringLiteral("Holen"));
    made.fetch->setEnabled(canFetch);
    made.cells = {{symbol, column(22, Qt::AlignHCenter)},
                  {texts, column(std::nullopt, Qt::AlignLeft)},
                  {made.amount, column(made.amount->sizeHint().width(), Qt::AlignRight)},
                  {made.fetch, column(made.fetch->sizeHint().width(), Qt::AlignRight)}};
    return made;
}

} // namespace detail_syncdetailssheet

CloudOnlyRowView::CloudOnlyRowView(AppModel* model, const SyncDetails::CloudOnlyRow& row, int index, bool canFetch,
                                   QWidget* parent)
    : CloudOnlyRowView(model, row, index, cloudOnlyCells(row, canFetch), parent)
{}

CloudOnlyRowView::CloudOnlyRowView(AppModel* model, const SyncDetails::CloudOnlyRow& row, int index,
                                   const detail_syncdetailssheet::CloudOnlyCells& cells, QWidget* parent)
    : DataTableRow(index, {}, cells.cells, parent), m_fetch(cells.fetch), m_amount(cells.amount)
{
    // Padded all round, not only at the sides as table rows are.
    layout()->setContentsMargins(8, 8, 8, 8);
    QPointer<AppModel> guarded(model);
    const QString folder = row.path;
    connect(m_fetch, &QAbstractButton::clicked, this, [guarded, folder] {
        if (guarded)
            guarded->fetchFromOneDrive(folder);
    });
}

QString CloudOnlyRowView::amount() const
{
    return m_amount->text();
}

// ---- SyncDetailsSheet --------------------------------------------------------------

SyncDetailsSheet::SyncDetailsSheet(AppModel* model, QWidget* parent)
    : QDialog(parent), m_model(model), m_refresh(new SyncDetailsRefresh(model, this))
{
    setWindowTitle(QStringLiteral("Wo deine Aufnahmen liegen"));
    setFixedSize(sheetWidth, sheetHeight);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_header = new QWidget(this);
    m_header->setFixedHeight(52);
    auto* header = new QHBoxLayout(m_header);
    header->setContentsMargins(24, 0, 24, 0);
    header->setSpacing(8);
    header->addWidget(symbolLabel(QStringLiteral("square.stack.3d.up"), m_header));
    auto* title = makeLabel(QStringLiteral("Wo deine Aufnahmen liegen"), Font::text(13, Font::Weight::semibold),
                            Palette::ink(), m_header);
    title->setAccessibleDescription(QStringLiteral("Überschrift"));
    header->addWidget(title);
    header->addStretch();
    column->addWidget(m_header);
    column->addWidget(todayHairline(this));

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->addWidget(m_scroll, 1);

    column->addWidget(todayHairline(this));
    auto* footer = new QWidget(this);
    footer->setFixedHeight(68);
    auto* footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(24, 0, 24, 0);
    footerRow->addStretch();
    auto* done = new PrimaryButton(QStringLiteral("Fertig"), footer);
    m_done = done;
    footerRow->addWidget(done);
    column->addWidget(footer);
    connect(done, &QAbstractButton::clicked, this, &QDialog::accept);

    if (model) {
        m_watch = new TodayWatch(model, this);
        connect(m_watch, &TodayWatch::changed, this, [this] {
            rebuild();
            m_refresh->follow();
        });
        connect(m_refresh, &SyncDetailsRefresh::refreshed, this, &SyncDetailsSheet::rebuild);
    }
    rebuild();
}

void SyncDetailsSheet::keyPressEvent(QKeyEvent* event)
{
    // Return is the default action "Fertig".
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        m_done->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void SyncDetailsSheet::addRows(qsizetype count)
{
    const std::shared_ptr<PendingRows> pending = m_pending;
    if (!pending || !pending->table)
        return;
    auto* rows = static_cast<QVBoxLayout*>(pending->table->layout());
    const qsizetype end = std::min(pending->trips.size(), pending->next + count);
    for (; pending->next < end; ++pending->next) {
        const kelvast::Trip& trip = pending->trips.at(pending->next);
        std::optional<QString> cover;
        if (const std::optional<kelvast::LibraryFile> file = pending->arranged.cover(trip); file && pending->folder)
            cover = *pending->folder + QLatin1Char('/') + file->path.string();
        rows->addWidget(new TripPlacesRow(m_model, trip, int(pending->next), cover, pending->table));
    }
    if (pending->next < pending->trips.size())
        QTimer::singleShot(0, this, [this, pending] {
            if (pending == m_pending)
                addRows(batchRows);
        });
}

bool SyncDetailsSheet::isComplete() const
{
    return !m_pending || m_pending->next >= m_pending->trips.size();
}

void SyncDetailsSheet::rebuild()
{
    ++m_rebuilds;
    m_pending.reset();
    // The header's pill.
    const SyncDetails::Pill pill = m_model ? SyncDetails::pill(m_model->protection().status()) : SyncDetails::Pill{};
    const StatusPill::Style style = pill.kind == SyncDetails::Pill::Kind::singleCopies ? StatusPill::Style::warn
        : pill.kind == SyncDetails::Pill::Kind::safe                                   ? StatusPill::Style::ok
                                                                                       : StatusPill::Style::neutral;
    const std::optional<QString> symbol =
        pill.kind == SyncDetails::Pill::Kind::safe ? std::optional<QString>(QStringLiteral("checkmark")) : std::nullopt;
    auto* header = static_cast<QHBoxLayout*>(m_header->layout());
    if (!m_pill || m_pill->style() != style || m_pill->symbol() != symbol) {
        delete m_pill;
        m_pill = new StatusPill(pill.text, style, symbol, false, m_header);
        m_pill->setObjectName(QStringLiteral("copyState"));
        header->insertWidget(2, m_pill);
    } else {
        m_pill->setText(pill.text);
    }

    // The sections, built anew.
    auto* content = new QWidget;
    auto* sections = new QVBoxLayout(content);
    sections->setContentsMargins(24, 24, 24, 24);
    sections->setSpacing(32);
    m_nextUploads = nullptr;
    if (m_model) {
        LibraryStore& library = m_model->library();
        const QList<kelvast::Trip>& trips = library.trips();
        if (!trips.isEmpty()) {
            auto* table = new QWidget(content);
            table->setObjectName(QStringLiteral("adventures"));
            auto* rows = new QVBoxLayout(table);
            rows->setContentsMargins(0, 0, 0, 0);
            rows->setSpacing(0);
            rows->addWidget(new DataTableHeader(TripPlacesRow::columns(), table));
            m_pending = std::make_shared<PendingRows>();
            m_pending->table = table;
            m_pending->trips = trips;
            // The covers of the arranged library are the arrangement's own;
            // arranging the whole library (groups, sorting) is not needed for them.
            m_pending->arranged.covers = library.arrangement().covers;
            m_pending->folder = library.folder();
            // The rows a sheet shows first come at once, the others in
            // batches on the following turns of the event loop.
            addRows(firstRows);
            sections->addWidget(table);
        }
        const QList<kelvast::UploadPriority::Group> groups = m_model->protection().uploadGroups();
        if (!groups.isEmpty()) {
            auto* section = new QWidget(content);
            section->setObjectName(QStringLiteral("nextUploads"));
            auto* layout = new QVBoxLayout(section);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(8);
            layout->addWidget(
                new SectionHeader(QStringLiteral("Als Nächstes nach OneDrive"), std::nullopt, nullptr, section));
            m_nextUploads = new NextUploadsList(groups, 6, section);
            layout->addWidget(m_nextUploads);
            sections->addWidget(section);
        }
        const QList<SyncDetails::CloudOnlyRow> cloudOnly = m_model->cloudOnlyRows();
        if (!cloudOnly.isEmpty()) {
            auto* section = new QWidget(content);
            section->setObjectName(QStringLiteral("cloudOnly"));
            auto* layout = new QVBoxLayout(section);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(8);
            layout->addWidget(new SectionHeader(QStringLiteral("Nur in OneDrive"), std::nullopt, nullptr, section));
            auto* list = new QVBoxLayout;
            list->setSpacing(0);
            list->addWidget(todayHairline(section));
            const bool idle = m_model->protection().phase() == Protection::Phase::idle;
            for (qsizetype i = 0; i < cloudOnly.size(); ++i)
                list->addWidget(new CloudOnlyRowView(m_model, cloudOnly.at(i), int(i), idle, section));
            layout->addLayout(list);
            sections->addWidget(section);
        }
    }
    sections->addStretch();
    Palette::fillWithPaper(content);
    m_content = content;
    m_scroll->setWidget(content);
}

QList<TripPlacesRow*> SyncDetailsSheet::tripRows() const
{
    return m_content ? m_content->findChildren<TripPlacesRow*>() : QList<TripPlacesRow*>{};
}

QList<CloudOnlyRowView*> SyncDetailsSheet::cloudOnlyRows() const
{
    return m_content ? m_content->findChildren<CloudOnlyRowView*>() : QList<CloudOnlyRowView*>{};
}

void SyncDetailsSheet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_refresh->start();
}

void SyncDetailsSheet::hideEvent(QHideEvent* event)
{
    m_refresh->stop();
    QDialog::hideEvent(event);
}

void SyncDetailsSheet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::paper());
}

} // namespace quorvel
