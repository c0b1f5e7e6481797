/*
 * Lays out a portfolio page with four groups under a counting line, or an empty state in their
 * place when the portfolio has no entries. The constructor builds the widgets once; later changes
 * in the service and the model go through scheduleRefresh() to refresh(), which reads the
 * portfolio anew and fills, shows or hides the parts. Clicks travel the other way: handlers find
 * the path of the clicked row and call the service, leaving the rows to the next refresh. Model
 * and service may both be null, so their uses are guarded.
 */
#include "Quorvel/UnsplashStudio/UnsplashPortfolioView.h"

#include "Quorvel/AppBoot/PlaceLabel.h"
#include "Quorvel/Components/Headers.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/TextLines.h"
#include "Quorvel/UnsplashService/UnsplashService.h"
#include "Quorvel/UnsplashStudio/UnsplashCandidateList.h"
#include "Quorvel/UnsplashStudio/UnsplashPortfolioLists.h"
#include "Quorvel/UnsplashStudio/UnsplashPortfolioTrail.h"
#include "Quorvel/UnsplashViews/UnsplashMarkMenuItems.h"
#include "Quorvel/UnsplashViews/UnsplashTextFields.h"
#include "core/GermanFormat.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPalette>
#include <QPushButton>
#include <QTimeZone>
#include <QTimer>
#include <QVBoxLayout>

namespace quorvel {

using kelvast::RelativePath;
using kelvast::unsplash::UnsplashPortfolio;
using kelvast::unsplash::UnsplashPortfolioEntry;
using kelvast::unsplash::UnsplashPortfolioState;

namespace {

/// A group of the page: its header over its rows, 10 apart.
QVBoxLayout* portfolioGroupColumn(QWidget* group)
{
    auto* column = new QVBoxLayout(group);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    return column;
}

} // namespace

UnsplashPortfolioView::UnsplashPortfolioView(UnsplashStudioModel* model, UnsplashService* unsplash, QWidget* parent)
    : QWidget(parent), m_model(model), m_unsplash(unsplash)
{
    setObjectName(QStringLiteral("UnsplashPortfolioView"));
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    // The detail text is provisional: refresh() sets the fitting one before it shows this part.
    m_empty = new EmptyState(QStringLiteral("Noch nichts für Unsplash markiert."), emptyDetail(true), std::nullopt,
                             nullptr, this);
    page->addWidget(m_empty);

    m_content = new QWidget(this);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(22);
    page->addWidget(m_content);
    page->addStretch(1);

    m_trail = new UnsplashPortfolioTrail(m_content);
    column->addWidget(m_trail);

    const QString site = host();

    // Candidates.
    m_candidatesGroup = new QWidget(m_content);
    auto* candidates = portfolioGroupColumn(m_candidatesGroup);
    m_prepare = new PrimaryButton(prepareTitle(0), m_candidatesGroup);
    m_prepare->setToolTip(QStringLiteral("Geprüfte Kopien in einen Ordner, den du wählst, danach öffnet ") + site
                          + QStringLiteral(" zum Einreichen"));
    connect(m_prepare, &QAbstractButton::clicked, this, &UnsplashPortfolioView::prepareReady);
    // The empty string, unlike the std::nullopt given to the prepared and submitted headers, is a
    // detail that refresh() fills in later through detailLabel().
    m_candidatesHeader = new SectionHeader(QStringLiteral("Kandidaten"), QString(), m_prepare, m_candidatesGroup);
    candidates->addWidget(m_candidatesHeader);
    m_candidates = new UnsplashCandidateList(m_model, m_unsplash, m_candidatesGroup);
    // The card is not taken out here; the list gets its entries from refresh().
    connect(m_candidates, &UnsplashCandidateList::removeRequested, this, [this](const RelativePath& path) {
        if (m_unsplash)
            m_unsplash->unmark({path.string()});
    });
    candidates->addWidget(m_candidates);
    column->addWidget(m_candidatesGroup);

    // Prepared.
    m_preparedGroup = new QWidget(m_content);
    auto* prepared = portfolioGroupColumn(m_preparedGroup);
    auto* preparedControls = new QWidget(m_preparedGroup);
    auto* controls = new QHBoxLayout(preparedControls);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(10);
    m_site = new LinkButton(site + QStringLiteral(" öffnen"), false, preparedControls);
    connect(m_site, &QAbstractButton::clicked, this, [this] {
        if (m_unsplash)
            m_unsplash->openSubmitPage();
    });
    controls->addWidget(m_site, 0, Qt::AlignVCenter);
    m_allSubmitted = new SecondaryButton(QStringLiteral("Alle eingereicht"), preparedControls);
    connect(m_allSubmitted, &QAbstractButton::clicked, this, [this] {
        if (!m_unsplash)
            return;
        // The paths come from the service at the moment of the click, because the rows on show can
        // lag behind by one scheduled refresh. They are collected completely before
        // markSubmitted() changes anything.
        QList<RelativePath> paths;
        for (const UnsplashPortfolioEntry& entry : m_unsplash->portfolio().entriesIn(UnsplashPortfolioState::prepared))
            paths.append(entry.path);
        m_unsplash->markSubmitted(paths);
    });
    controls->addWidget(m_allSubmitted, 0, Qt::AlignVCenter);
    prepared->addWidget(
        new SectionHeader(QStringLiteral("Bereitgestellt"), std::nullopt, preparedControls, m_preparedGroup));
    m_prepared = new UnsplashPortfolioRowList(QStringLiteral("Bereitgestellt"), m_preparedGroup);
    connect(m_prepared, &UnsplashPortfolioRowList::buttonClicked, this, &UnsplashPortfolioView::submitPrepared);
    prepared->addWidget(m_prepared);
    column->addWidget(m_preparedGroup);

    // Submitted.
    m_submittedGroup = new QWidget(m_content);
    auto* submitted = portfolioGroupColumn(m_submittedGroup);
    submitted->addWidget(new SectionHeader(QStringLiteral("Eingereicht"), std::nullopt, nullptr, m_submittedGroup));
    // No click is connected, since submittedRows() leaves its rows at Button::none.
    m_submitted = new UnsplashPortfolioRowList(QStringLiteral("Eingereicht"), m_submittedGroup);
    submitted->addWidget(m_submitted);
    column->addWidget(m_submittedGroup);

    // Online.
    m_onlineGroup = new QWidget(m_content);
    auto* online = portfolioGroupColumn(m_onlineGroup);
    m_onlineHeader = new SectionHeader(QStringLiteral("Online"), QString(), nullptr, m_onlineGroup);
    online->addWidget(m_onlineHeader);
    m_online = new UnsplashPortfolioRowList(QStringLiteral("Online"), m_onlineGroup);
    connect(m_online, &UnsplashPortfolioRowList::buttonClicked, this, &UnsplashPortfolioView::askToSend);
    online->addWidget(m_online);
    m_onlineNote =
        new QLabel(QStringLiteral("Zahlen und Texte der Online-Fotos stehen unter „Deine Fotos“."), m_onlineGroup);
    m_onlineNote->setTextFormat(Qt::PlainText);
    m_onlineNote->setFont(Font::text(12));
    QPalette notePalette = m_onlineNote->palette();
    notePalette.setColor(QPalette::WindowText, Palette::inkMuted());
    m_onlineNote->setPalette(notePalette);
    online->addWidget(m_onlineNote);
    column->addWidget(m_onlineGroup);

    if (m_unsplash) {
        // The loop deduces one pointer type from the braces, so a signal added here needs the same
        // signature as the others; one with other parameters needs its own connect().
        for (auto changed :
             {&UnsplashService::portfolioChanged, &UnsplashService::tokenChanged, &UnsplashService::measuringChanged,
              &UnsplashService::measuredPixelsChanged, &UnsplashService::inUseChanged})
            connect(m_unsplash, changed, this, &UnsplashPortfolioView::scheduleRefresh);
    }
    if (m_model) {
        m_model->connectLibraryFolderChanges(this, [this] { scheduleRefresh(); });
        m_model->connectAdventureChanges(this, [this] { scheduleRefresh(); });
        m_model->connectWorkSetupChanges(this, [this] { scheduleRefresh(); });
    }
    // The first fill runs directly and last: it touches all the parts built above, and the page
    // has its content before the event loop gets to run.
    refresh();
}

// The child widgets are destroyed by the base class after this body, when the view's own members
// are already gone, so anything that could still call back has to be cut off here. A refresh
// scheduled by the flush below does not run any more, because its timer is bound to this view.
UnsplashPortfolioView::~UnsplashPortfolioView()
{
    // What the cards still wait to store goes now, while the page hears it;
    // then the page stops listening before its parts go.
    m_candidates->flushSaves();
    if (m_unsplash)
        QObject::disconnect(m_unsplash, nullptr, this, nullptr);
    if (m_model)
        m_model->disconnectLibraryChanges(this);
    // The confirmation belongs to the page; closing it with the page sends nothing.
    if (m_confirmation) {
        // Cutting the connection first keeps the finished handler from running while the view is
        // being destroyed.
        m_confirmation->disconnect(this);
        delete m_confirmation;
    }
}

QString UnsplashPortfolioView::host()
{
    return UnsplashService::webHost();
}

QString UnsplashPortfolioView::checkedLine(qsizetype ready, qsizetype all)
{
    // Two ready out of five give "2 von 5 geprüft". Zero of zero would also read as all checked,
    // but refresh() hides the group when it has no candidates.
    if (ready == all)
        return QStringLiteral("Alle geprüft");
    return QString::number(ready) + QStringLiteral(" von ") + QString::number(all) + QStringLiteral(" geprüft");
}

QString UnsplashPortfolioView::prepareTitle(qsizetype ready)
{
    // Zero takes the plural, "0 Fotos bereitstellen …"; refresh() disables the button in that
    // case.
    return ready == 1 ? QStringLiteral("1 Foto bereitstellen …")
                      : QString::number(ready) + QStringLiteral(" Fotos bereitstellen …");
}

QString UnsplashPortfolioView::onlineLine(qsizetype online)
{
    return online == 1 ? QStringLiteral("1 Foto auf deinem Profil")
                       : QString::number(online) + QStringLiteral(" Fotos auf deinem Profil");
}

void UnsplashPortfolioView::scheduleRefresh()
{
    // Several changes in one turn of the event loop end in a single refresh: the first sets the
    // flag and starts the timer, the others return here.
    if (m_refreshScheduled)
        return;
    m_refreshScheduled = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the call, so that a change arriving during refresh() schedules another
        // pass instead of being lost.
        m_refreshScheduled = false;
        refresh();
    });
}

QString UnsplashPortfolioView::emptyDetail(bool offered)
{
    const QString rest = QStringLiteral(
        "Quorvel prüft Auflösung und Format, du hakst Personen, Marken und Lizenz ab, dann liegt eine Kopie bereit.");
    // The grid's menu has no "Hinzufügen zu …"; the entry stands in it
    // directly. Without Unsplash in use and without stock work the menus
    // offer no entry at all, and the general pane has no Unsplash row: the
    // username in the advanced pane's row brings the entry.
    if (offered)
        return QStringLiteral("Am Bild unter „Hinzufügen zu …“, an einer Auswahl im Raster im Kontextmenü: „Für "
                              "Unsplash“. ")
            + rest;
    return QStringLiteral("Trag in den Einstellungen unter Erweitert › Unsplash deinen Benutzernamen ein, dann steht "
                          "am Bild unter „Hinzufügen zu …“ und im Kontextmenü des Rasters „Für Unsplash“. ")
        + rest;
}

void UnsplashPortfolioView::refresh()
{
    // A copy, so the whole pass works on one state of the portfolio even if a call below leads to
    // a change in the service.
    const UnsplashPortfolio portfolio = m_unsplash ? m_unsplash->portfolio() : UnsplashPortfolio();
    const std::optional<QString> folder = m_model ? m_model->libraryFolder() : std::nullopt;
    // Compared before m_folder is overwritten, and m_folder is set before any rows are built,
    // because rowOf() takes the folder from it.
    const bool folderChanged = folder != m_folder;
    m_folder = folder;
    if (portfolio.entries.isEmpty()) {
        m_content->hide();
        m_empty->detailText()->setText(
            emptyDetail(m_unsplash && m_model && UnsplashMarkMenuItems::offered(*m_unsplash, m_model->workSetup())));
        m_empty->show();
        // The cards are cleared here as well because m_folder has already been updated: a later
        // pass would no longer see a folder change and would keep cards from the old library. The
        // trail and the row lists keep their last content, hidden inside m_content, until the next
        // pass with entries replaces it.
        if (m_candidates->count() > 0)
            m_candidates->setEntries({});
        return;
    }
    m_empty->hide();
    m_content->show();
    m_trail->setPortfolio(portfolio);

    // Candidates.
    const QList<UnsplashPortfolioEntry> candidates = portfolio.entriesIn(UnsplashPortfolioState::candidate);
    m_candidatesGroup->setVisible(!candidates.isEmpty());
    if (folderChanged && m_candidates->count() > 0)
        m_candidates->setEntries({}); // the pictures belong to the old library
    // Also called with an empty list, so that the hidden group does not hold on to cards of photos
    // that have moved on to another stage.
    m_candidates->setEntries(candidates);
    m_candidates->refreshCards();
    // The service decides which candidates are ready, while the total comes from the portfolio
    // copy. The header and the button use the same ready count, so they do not contradict each
    // other within a pass.
    const qsizetype ready = m_unsplash ? m_unsplash->readyCandidates().size() : 0;
    if (QLabel* detail = m_candidatesHeader->detailLabel())
        detail->setText(checkedLine(ready, candidates.size()));
    m_prepare->setText(prepareTitle(ready));
    m_prepare->setEnabled(ready > 0);
    // The title's width changes with the number, so the layout has to ask for the button's size
    // again.
    m_prepare->updateGeometry();

    // Prepared.
    const QList<UnsplashPortfolioEntry> prepared = portfolio.entriesIn(UnsplashPortfolioState::prepared);
    m_preparedGroup->setVisible(!prepared.isEmpty());
    // With one prepared photo the button in its row does the same job.
    m_allSubmitted->setVisible(prepared.size() >= 2);
    m_prepared->rowsModel()->setRows(preparedRows(prepared));

    // Submitted.
    const QList<UnsplashPortfolioEntry> submitted = portfolio.entriesIn(UnsplashPortfolioState::submitted);
    m_submittedGroup->setVisible(!submitted.isEmpty());
    m_submitted->rowsModel()->setRows(submittedRows(submitted));

    // Online.
    const QList<UnsplashPortfolioEntry> online = portfolio.entriesIn(UnsplashPortfolioState::online);
    m_onlineGroup->setVisible(!online.isEmpty());
    if (QLabel* detail = m_onlineHeader->detailLabel())
        detail->setText(onlineLine(online.size()));
    // The header counts all online photos, the list holds just those with text waiting. Five
    // online with two pending give "5 Fotos auf deinem Profil" over two rows; with none pending
    // the note takes the list's place.
    const QList<UnsplashPortfolioRow> pending = onlineRows(online);
    m_online->rowsModel()->setRows(pending);
    m_online->setVisible(!pending.isEmpty());
    m_onlineNote->setVisible(pending.isEmpty());
}

UnsplashPortfolioRow UnsplashPortfolioView::rowOf(const UnsplashPortfolioEntry& entry, const QString& detail) const
{
    UnsplashPortfolioRow row;
    row.path = entry.path;
    // The description wins the title and pushes the file name into the details. With a
    // description, a.jpg and a detail X, the second line reads "a.jpg · X"; without a description,
    // a.jpg is the title and the second line is just X.
    const QString text = descriptionText(entry.metadata);
    QStringList details;
    if (text.isEmpty()) {
        row.title = entry.path.name();
    } else {
        row.title = text;
        details.append(entry.path.name());
    }
    // An empty detail is left out, otherwise the join would leave a separator with nothing behind
    // it.
    if (!detail.isEmpty())
        details.append(detail);
    row.detail = details.join(QStringLiteral(" · "));
    // The path is relative to the library, so without a folder, or when url() yields nothing, the
    // file stays empty.
    if (m_folder)
        row.file = entry.path.url(*m_folder).value_or(QString());
    return row;
}

QList<UnsplashPortfolioRow> UnsplashPortfolioView::preparedRows(const QList<UnsplashPortfolioEntry>& entries) const
{
    const QString help = QStringLiteral("Bei ") + host() + QStringLiteral(" hochgeladen");
    QList<UnsplashPortfolioRow> rows;
    rows.reserve(entries.size());
    for (const UnsplashPortfolioEntry& entry : entries) {
        QString detail;
        // QFileInfo::path() drops the file name: for "/Bilder/Export/a.jpg" the label is made from
        // "/Bilder/Export". An entry without a known copy gets no detail.
        if (entry.preparedFile)
            detail = QStringLiteral("Kopie: ") + placeLabel(QFileInfo(*entry.preparedFile).path());
        UnsplashPortfolioRow row = rowOf(entry, detail);
        row.button = UnsplashPortfolioRow::Button::link;
        row.buttonText = QStringLiteral("Eingereicht");
        row.buttonHelp = help;
        rows.append(row);
    }
    return rows;
}

QList<UnsplashPortfolioRow> UnsplashPortfolioView::submittedRows(const QList<UnsplashPortfolioEntry>& entries) const
{
    // The same moment can fall on different days in different zones, so the date is given in the
    // user's zone, looked up once for the whole list.
    const QTimeZone zone = QTimeZone::systemTimeZone();
    QList<UnsplashPortfolioRow> rows;
    rows.reserve(entries.size());
    for (const UnsplashPortfolioEntry& entry : entries) {
        const QString detail = entry.submittedAt
            ? QStringLiteral("Eingereicht am ") + kelvast::GermanFormat::dayMonth(*entry.submittedAt, zone)
            : QString();
        rows.append(rowOf(entry, detail));
    }
    return rows;
}

QList<UnsplashPortfolioRow> UnsplashPortfolioView::onlineRows(const QList<UnsplashPortfolioEntry>& entries) const
{
    // Sending needs a token that allows writing photos. Without it the row still appears, so the
    // waiting text stays visible, but its button is disabled.
    const bool canWrite =
        m_unsplash && m_unsplash->token() && m_unsplash->token()->allows(kelvast::unsplash::UnsplashScope::writePhotos);
    const QString help = m_unsplash && m_unsplash->isSignedIn()
        ? QStringLiteral("Fragt vorher nach")
        : QStringLiteral("Dafür mit Unsplash anmelden (Einstellungen › Allgemein)");
    QList<UnsplashPortfolioRow> rows;
    for (const UnsplashPortfolioEntry& entry : entries) {
        // Skipping entries means that a row number is not an index into `entries`: if only the
        // third photo is pending, it becomes row 0. Click handlers must therefore look the path up
        // in the model's rows, as askToSend() does.
        if (!entry.hasPendingMetadata())
            continue;
        UnsplashPortfolioRow row = rowOf(entry, QStringLiteral("Beschreibung, Ort und Stichworte liegen bereit"));
        row.button = UnsplashPortfolioRow::Button::secondary;
        row.buttonText = QStringLiteral("Text an Unsplash schicken …");
        row.buttonHelp = help;
        row.buttonEnabled = canWrite;
        rows.append(row);
    }
    return rows;
}

void UnsplashPortfolioView::prepareReady()
{
    if (!m_unsplash)
        return;
    // What is still being typed goes into the portfolio first.
    m_candidates->flushSaves();
    // The ready candidates are asked for after the flush, so the choice rests on the texts as just
    // stored and not on the number last shown on the button.
    m_unsplash->prepare(m_unsplash->readyCandidates());
}

void UnsplashPortfolioView::submitPrepared(int row)
{
    const QList<UnsplashPortfolioRow>& rows = m_prepared->rowsModel()->rows();
    // The number comes from a signal, so it is checked against the rows the model holds now.
    if (!m_unsplash || row < 0 || row >= rows.size())
        return;
    // The path is copied into a new list, so it stays valid even if the call leads to the model's
    // rows being replaced.
    m_unsplash->markSubmitted({rows[row].path});
}

void UnsplashPortfolioView::askToSend(int row)
{
    const QList<UnsplashPortfolioRow>& rows = m_online->rowsModel()->rows();
    // While a confirmation is open, further clicks are ignored; m_sending has room for one entry
    // only.
    if (!m_unsplash || row < 0 || row >= rows.size() || m_confirmation)
        return;
    // The entry is looked up afresh, because the photo may have left the portfolio since the rows
    // were built; then no question appears. Keeping it in m_sending makes the answer independent
    // of row numbers, which a refresh can shift while the box is open.
    m_sending = m_unsplash->portfolio().entry(rows[row].path);
    if (!m_sending)
        return;
    auto* box = new QMessageBox(this);
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(QMessageBox::Question);
    box->setTextFormat(Qt::PlainText);
    box->setText(QStringLiteral("Text an Unsplash schicken?"));
    // The file name is outside text: plain text only.
    box->setInformativeText(QStringLiteral("Beschreibung, Ort und Stichworte von „") + m_sending->path.name()
                            + QStringLiteral("“ ändern sich auf ") + host() + QStringLiteral(". ")
                            + QStringLiteral("Was dort schon steht, wird ersetzt."));
    // Qt creates this label when it receives a non-empty informative text, so the search must
    // follow setInformativeText(). It relies on Qt's internal object name; if the label is not
    // found, the step is skipped.
    if (auto* informative = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        informative->setTextFormat(Qt::PlainText);
    QPushButton* send = box->addButton(QStringLiteral("An Unsplash schicken"), QMessageBox::AcceptRole);
    box->addButton(QMessageBox::Cancel);
    // Return confirms the sending, Escape leads to the cancel button.
    box->setDefaultButton(send);
    box->setAttribute(Qt::WA_DeleteOnClose);
    m_confirmation = box;
    // The answer arrives here because open() returns at once. Any way of closing other than the
    // send button leaves `confirmed` false.
    connect(box, &QMessageBox::finished, this, [this, box, send] {
        const std::optional<UnsplashPortfolioEntry> entry = m_sending;
        const bool confirmed = box->clickedButton() == send;
        // Both members are cleared before sendText(), so the page is ready for a new question
        // whatever the call sets off. Clearing m_confirmation also keeps the destructor away from
        // a box that deletes itself on closing.
        m_sending.reset();
        m_confirmation = nullptr;
        if (confirmed && entry && m_unsplash)
            m_unsplash->sendText(entry->path);
    });
    box->open();
}

} // namespace quorvel
