/*
 * Lets the user pick where work recordings are saved: the work account's OneDrive or a SharePoint
 * library, plus a folder. The members hold the choice, and driveName(), drive() and isAnswered()
 * derive the rest from it. A change to the place, library or folder goes through changed(), which
 * updates the trail, lists folders for a new drive and ends in refresh(), which brings the
 * existing controls in line. Searches and listings run through workTargetRequest() and write their
 * answers back on the GUI thread, each after checking that it is still wanted. finish() hands the
 * choice to the targets model.
 */
#include "Quorvel/SetupSheets/AccountSheets.h"

#include "KelvastCloud/OneDriveService.h"
#include "Quorvel/Components/SiteSearchBox.h"
#include "Quorvel/Components/SymbolGlyph.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/EmptyLayout.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/QuickChip.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/StepperSheet/ChoiceCards.h"
#include "Quorvel/StepperSheet/RangeInputs.h"
#include "Quorvel/StepperSheet/SheetLookUp.h"
#include "Quorvel/StepperSheet/StepperSheet.h"
#include "Quorvel/Team/WorkAccountModel.h"
#include "Quorvel/WorkCloud/CloudTargetsModel.h"
#include "Quorvel/WorkCloud/OneDriveModel.h"
#include "core/ErrorMessage.h"
#include "core/RunDetached.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel {

namespace detail_worktargetsheet {

/// A Graph request of the sheet: `done` follows on the GUI thread with the
/// model as context, and only while the sheet is still there and the
/// request still wanted.
template <typename T, typename Work, typename Done>
void workTargetRequest(SetupModel* model, QPointer<WorkTargetSheet> sheet, std::stop_token stop, Work work, Done done)
{
    // Without a model there is no context object to deliver the answer to, so the request is
    // dropped and done never runs.
    if (!model)
        return;
    sheetLookUp<T>(model->setupModelObject(), stop, std::move(work),
                   [sheet, stop, done = std::move(done)](const LookUpAnswer<T>& answer) mutable {
                       // Checked when the answer arrives, not when the request starts. The done
                       // callbacks rely on it: they use their sheet pointer without testing it
                       // again.
                       if (!sheet || stop.stop_requested())
                           return;
                       done(answer);
                   });
}

QVBoxLayout* workTargetColumn(QWidget* widget, int spacing)
{
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

/// The textual form of a drive, the key of the folder listing.
QString workTargetDriveKey(const std::optional<kelvast::DriveLocation>& drive)
{
    // No drive has a key of its own, the empty one. m_listedDrive starts without any value, which
    // differs even from that, so the first changed() always goes through listFolders().
    if (!drive)
        return QString();
    // The prefix keeps library ids apart from the fixed word: a library with the id "personal"
    // becomes "drive:personal".
    return drive->kind() == kelvast::DriveLocation::Kind::personal ? QStringLiteral("personal")
                                                                   : QStringLiteral("drive:") + drive->id();
}

} // namespace detail_worktargetsheet

using namespace detail_worktargetsheet;

WorkTargetSheet::WorkTargetSheet(const SetupFaces& faces, std::function<void()> dismiss, QWidget* parent)
    : QWidget(parent), m_model(faces), m_dismiss(std::move(dismiss))
{
    setObjectName(QStringLiteral("WorkTargetSheet"));
    setWindowTitle(QStringLiteral("Arbeit"));

    // Opening: from the stored target, else the personal default folder.
    if (m_model) {
        const std::optional<kelvast::CloudTarget> target =
            m_model.cloudTargets() ? m_model.cloudTargets()->workTarget() : std::nullopt;
        if (target) {
            m_folder = target->folder;
            // A stored target on the personal drive sets just the folder and leaves the place at
            // its initial value. A stored library also sets the place and its id, though no site
            // or library list is loaded yet.
            if (target->drive.kind() == kelvast::DriveLocation::Kind::drive) {
                m_place = Place::sharePoint;
                m_libraryID = target->drive.id();
                // Kept whole for driveName(), which has no loaded library to take a name from
                // until a search has run.
                m_stored = *target;
            }
        } else if (OneDriveModel* oneDrive = m_model.oneDrive()) {
            // The default folder applies only when no target is stored; a stored folder is never
            // replaced by it.
            m_folder = oneDrive->oneDriveReading().defaultFolder;
        }
    }

    kelvast::StepTrail trail({{folderStep(), QStringLiteral("Ordner"), QStringLiteral("Wohin sichert Arbeit?"), false}},
                             QStringLiteral("Fertig"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The frame calls makeContent() while it is being constructed, so that first pass runs with
    // m_stepper still null.
    m_stepper = new StepperSheet(
        QStringLiteral("Arbeit"), trail, QStringLiteral("Als Ziel nehmen"), QStringLiteral("Passt das so?"), width,
        height, [this](const std::optional<kelvast::StepTrail::Step>& step) { return makeContent(step); }, this);
    m_stepper->setCanCancel(true);
    layout->addWidget(m_stepper);
    connect(m_stepper, &StepperSheet::cancelRequested, this, [this] {
        if (m_dismiss)
            m_dismiss();
    });
    connect(m_stepper, &StepperSheet::finishRequested, this, &WorkTargetSheet::finish);
    // Comes last because it reads the frame's trail. It marks the step answered if the opening
    // values already suffice and starts the first folder listing.
    changed();
}

WorkTargetSheet::~WorkTargetSheet()
{
    // Ends a listing still under way. The site and library requests have no stop source here;
    // their answers are dropped because the sheet pointer is null by then.
    m_listingStop.request_stop();
}

// ---- the shown controls --------------------------------------------------------------

QuickChip* WorkTargetSheet::oneDriveChip() const
{
    // Null while the summary is shown, as are the other step controls below, because makeContent()
    // clears them before each new body. summaryCard() is the reverse and is null on the step.
    return m_oneDriveChip;
}

QuickChip* WorkTargetSheet::sharePointChip() const
{
    return m_sharePointChip;
}

QLineEdit* WorkTargetSheet::queryField() const
{
    return m_queryField;
}

SecondaryButton* WorkTargetSheet::searchButton() const
{
    return m_searchButton;
}

QWidget* WorkTargetSheet::sharePointBox() const
{
    return m_sharePointBox;
}

SuggestionChips* WorkTargetSheet::siteChips() const
{
    return m_siteChips;
}

SuggestionChips* WorkTargetSheet::libraryChips() const
{
    return m_libraryChips;
}

QWidget* WorkTargetSheet::folderBox() const
{
    return m_folderBox;
}

SuggestionChips* WorkTargetSheet::folderChips() const
{
    return m_folderChips;
}

QLineEdit* WorkTargetSheet::folderField() const
{
    return m_folderField;
}

SummaryCard* WorkTargetSheet::summaryCard() const
{
    return m_summary;
}

// ---- derived values -------------------------------------------------------------------

std::optional<kelvast::CloudAccount> WorkTargetSheet::workAccount() const
{
    WorkAccountModel* account = m_model.workAccount();
    return account ? account->workAccount().account : std::nullopt;
}

std::shared_ptr<const kelvast::OneDriveClient> WorkTargetSheet::client(const kelvast::DriveLocation& drive) const
{
    WorkAccountModel* account = m_model.workAccount();
    // Null without an account model. Callers then skip their request without a message.
    return account ? account->workDriveClient(drive) : nullptr;
}

std::optional<kelvast::DriveLocation> WorkTargetSheet::drive() const
{
    if (m_place == Place::oneDrive)
        return kelvast::DriveLocation::personal();
    // SharePoint without a library gives no drive, which leaves the step unanswered and hides the
    // folder part.
    if (m_libraryID)
        return kelvast::DriveLocation::drive(*m_libraryID);
    return std::nullopt;
}

QString WorkTargetSheet::driveName() const
{
    if (m_place == Place::oneDrive)
        return QStringLiteral("OneDrive");
    // Joins the names that the loaded lists can supply. Site "Vertrieb" with library "Dokumente"
    // gives "Vertrieb · Dokumente"; if only the library is found, its name stands alone.
    QStringList names;
    for (const kelvast::SharePointSite& site : m_sites)
        if (m_siteID && site.id == *m_siteID) {
            names.append(site.name);
            break;
        }
    bool libraryNamed = false;
    for (const kelvast::DriveSummary& library : m_libraries)
        if (m_libraryID && library.id == *m_libraryID) {
            names.append(library.name);
            libraryNamed = true;
            break;
        }
    // The stored library, not found again: its stored name stands, so storing
    // once more without a new search keeps it.
    if (!libraryNamed && m_stored && m_libraryID && *m_libraryID == m_stored->drive.id())
        return m_stored->driveName;
    return names.join(QStringLiteral(" · "));
}

bool WorkTargetSheet::isAnswered() const
{
    // The folder counts only if cleanFolder() accepts it, so a drive alone does not answer the
    // step.
    return drive().has_value() && kelvast::CloudTarget::cleanFolder(m_folder).has_value();
}

QStringList WorkTargetSheet::folderChoices() const
{
    QStringList names = m_rootFolders;
    if (OneDriveModel* oneDrive = m_model.oneDrive())
        names.append(oneDrive->oneDriveReading().defaultFolder);
    // std::unique drops neighbouring duplicates only, so the list is sorted first. Folders
    // "Kelvast" and "Berichte" with the default "Kelvast" become "Berichte", "Kelvast".
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

// ---- what the controls do --------------------------------------------------------------

void WorkTargetSheet::setPlace(Place place)
{
    m_place = place;
    // The library id is kept when the place switches to OneDrive, so switching back finds the same
    // library. The drive does change, and with it the folder listing.
    changed();
}

void WorkTargetSheet::setQuery(const QString& query)
{
    m_query = query;
    // The comparison leaves the field alone when the text came from it, which keeps the cursor
    // where the user is typing.
    if (m_queryField && m_queryField->text() != query)
        m_queryField->setText(query);
    refresh();
}

void WorkTargetSheet::search()
{
    if (m_query.isEmpty())
        return;
    // Sites are looked for before any library is chosen, so the client for the personal drive
    // serves here and in loadLibraries().
    const std::shared_ptr<const kelvast::OneDriveClient> graph = client(kelvast::DriveLocation::personal());
    if (!graph)
        return;
    // Only the newest search's answer counts; an older one arriving late is dropped.
    const quint64 run = ++m_searchRun;
    // The work gets copies of the text and the client and never the sheet, which may be gone while
    // the request runs.
    const QString text = m_query;
    QPointer<WorkTargetSheet> self(this);
    // A default stop token never reports a stop, so the run number does the sorting out. If search
    // 1 answers after search 2 has started, 1 != 2 and its answer is dropped.
    workTargetRequest<QList<kelvast::SharePointSite>>(
        m_model, self, std::stop_token(),
        [graph, text](std::stop_token stop) { return graph->searchSites(text, stop); },
        [self, run](const LookUpAnswer<QList<kelvast::SharePointSite>>& found) {
            if (run != self->m_searchRun)
                return;
            if (!found.value) {
                // A failed search leaves the sites found before in place and only sets the
                // message.
                self->setProblem(QStringLiteral("Suche nicht möglich: ") + found.error);
                return;
            }
            self->m_sites = *found.value;
            self->setProblem(self->m_sites.isEmpty()
                                 ? std::optional<QString>(QStringLiteral("Kein SharePoint-Bereich gefunden."))
                                 : std::nullopt);
        });
}

void WorkTargetSheet::chooseSite(const QString& name)
{
    std::optional<QString> chosen;
    for (const kelvast::SharePointSite& site : std::as_const(m_sites))
        if (site.name == name) {
            chosen = site.id;
            break;
        }
    // Compared before m_siteID is overwritten. Choosing the same site again loads nothing; a name
    // that is not in the list clears the choice and loads nothing either.
    const bool other = chosen != m_siteID;
    m_siteID = chosen;
    if (other && m_siteID)
        loadLibraries();
    refresh();
}

void WorkTargetSheet::loadLibraries()
{
    const std::shared_ptr<const kelvast::OneDriveClient> graph = client(kelvast::DriveLocation::personal());
    if (!graph || !m_siteID)
        return;
    // The copy stays in the callback to be compared with the site chosen when the answer arrives.
    const QString site = *m_siteID;
    QPointer<WorkTargetSheet> self(this);
    workTargetRequest<QList<kelvast::DriveSummary>>(
        m_model, self, std::stop_token(), [graph, site](std::stop_token stop) { return graph->libraries(site, stop); },
        [self, site](const LookUpAnswer<QList<kelvast::DriveSummary>>& found) {
            // The libraries of a site no longer chosen would name a library
            // the sheet does not show: dropped.
            if (self->m_siteID != site)
                return;
            if (!found.value) {
                self->setProblem(QStringLiteral("Bibliotheken nicht lesbar: ") + found.error);
                return;
            }
            self->m_libraries = *found.value;
            // Preselects the first library so that a site with a single one needs no further
            // choice. An empty list leaves no drive, and changed() then takes the step's answer
            // back.
            self->m_libraryID =
                self->m_libraries.isEmpty() ? std::nullopt : std::optional<QString>(self->m_libraries.first().id);
            self->changed();
        });
}

void WorkTargetSheet::chooseLibrary(const QString& name)
{
    // A name that is not in the list keeps the library chosen so far, unlike chooseSite(), which
    // clears its choice.
    for (const kelvast::DriveSummary& library : std::as_const(m_libraries))
        if (library.name == name) {
            m_libraryID = library.id;
            break;
        }
    changed();
}

void WorkTargetSheet::setFolder(const QString& folder)
{
    m_folder = folder;
    // A folder chosen by chip has to be written into the field; one typed there already matches
    // and is left alone.
    if (m_folderField && m_folderField->text() != folder)
        m_folderField->setText(folder);
    changed();
}

void WorkTargetSheet::finish()
{
    const std::optional<kelvast::CloudAccount> account = workAccount();
    const std::optional<kelvast::DriveLocation> where = drive();
    // Without an account or a drive nothing is stored and the sheet stays open.
    if (!account || !where)
        return;
    if (CloudTargetsModel* targets = m_model.cloudTargets())
        targets->chooseWorkTarget(account->id, *where, m_folder, driveName());
    if (m_dismiss)
        m_dismiss();
}

// ---- answer and look-ups ---------------------------------------------------------------

void WorkTargetSheet::changed()
{
    // Works on a copy and sets it only if the answer changed, so typing further letters into a
    // valid folder does not hand the frame a new trail each time.
    kelvast::StepTrail next = m_stepper->trail();
    next.answer(folderStep(), isAnswered());
    if (!(next == m_stepper->trail()))
        m_stepper->setTrail(next);
    // The key limits listings to real changes of drive. Going from OneDrive to library "b1" turns
    // "personal" into "drive:b1" and lists again; editing the folder leaves the key as it is.
    const QString key = workTargetDriveKey(drive());
    if (key != m_listedDrive)
        listFolders();
    refresh();
}

void WorkTargetSheet::setProblem(const std::optional<QString>& problem)
{
    // An empty optional takes the message away, as a search with results does.
    m_problem = problem;
    refresh();
}

void WorkTargetSheet::listFolders()
{
    // A change of drive ends the listing of the one before.
    m_listingStop.request_stop();
    // A stop source cannot be reset once stopped, so the next listing needs a new one; with the
    // old one its answer would be dropped on arrival.
    m_listingStop = std::stop_source();
    const std::optional<kelvast::DriveLocation> where = drive();
    // Recorded before the early returns below. Without a drive or a client, changed() therefore
    // does not come back here until the drive changes.
    m_listedDrive = workTargetDriveKey(where);
    if (!where)
        return;
    const std::shared_ptr<const kelvast::OneDriveClient> graph = client(*where);
    if (!graph)
        return;
    const QString key = *m_listedDrive;
    QPointer<WorkTargetSheet> self(this);
    workTargetRequest<QStringList>(
        m_model, self, m_listingStop.get_token(),
        [graph](std::stop_token stop) { return graph->folders(QString(), stop); },
        [self, key](const LookUpAnswer<QStringList>& found) {
            // A second check beside the stop token: the folders are taken only if their drive is
            // still the listed one.
            if (self->m_listedDrive != key)
                return;
            if (!found.value) {
                self->setProblem(QStringLiteral("Ordner nicht lesbar: ") + found.error);
                return;
            }
            QStringList shown;
            // Names that begin with a dot are not offered: ".archiv" is left out, "Archiv" stays.
            // Such a folder can still be typed.
            for (const QString& name : *found.value)
                if (!name.startsWith(QLatin1Char('.')))
                    shown.append(name);
            self->m_rootFolders = shown;
            // The list only offers choices and changes neither the drive nor the answer, so
            // refresh() is enough and changed() is not needed.
            self->refresh();
        });
}

// ---- the controls ----------------------------------------------------------------------

QWidget* WorkTargetSheet::makeContent(const std::optional<kelvast::StepTrail::Step>& step)
{
    // The body shown before goes; its controls are not followed any more.
    m_oneDriveChip = m_sharePointChip = nullptr;
    m_sharePointBox = m_folderBox = nullptr;
    m_queryField = m_folderField = nullptr;
    m_searchButton = nullptr;
    m_chipsLayout = m_folderChipsLayout = nullptr;
    m_siteChips = m_libraryChips = m_folderChips = nullptr;
    m_summary = nullptr;
    // Clearing these makes refresh() fill the new, empty layouts. The site list built there always
    // holds its separators and so differs from an empty one; with the old values kept, equal lists
    // would leave the new page without chips.
    m_shownChips.clear();
    m_shownFolders.clear();
    QWidget* content = step ? makeStep() : makeSummary();
    // Runs after the controls are built, because it sets their visibility and enabled state and
    // adds the chips.
    refresh();
    return content;
}

QWidget* WorkTargetSheet::makeStep()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("workTargetStep"));
    QVBoxLayout* layout = workTargetColumn(page, 18);

    auto* places = new QHBoxLayout;
    places->setSpacing(8);
    auto* oneDrive =
        new QuickChip(QStringLiteral("OneDrive des Arbeitskontos"), m_place == Place::oneDrive, true, page);
    auto* sharePoint = new QuickChip(QStringLiteral("SharePoint"), m_place == Place::sharePoint, true, page);
    connect(oneDrive, &QAbstractButton::clicked, this, [this] { setPlace(Place::oneDrive); });
    connect(sharePoint, &QAbstractButton::clicked, this, [this] { setPlace(Place::sharePoint); });
    places->addWidget(oneDrive, 0, Qt::AlignVCenter);
    places->addWidget(sharePoint, 0, Qt::AlignVCenter);
    places->addStretch(1);
    layout->addLayout(places);
    m_oneDriveChip = oneDrive;
    m_sharePointChip = sharePoint;

    // The box is built for OneDrive too and only hidden by refresh(), so a change of place needs
    // no new page.
    const SiteSearchBox sites = makeSiteSearchBox(m_query, 18, 18, page);
    sites.box->setObjectName(QStringLiteral("sharePoint"));
    connect(sites.query, &QLineEdit::textEdited, this, &WorkTargetSheet::setQuery);
    connect(sites.query, &QLineEdit::returnPressed, this, &WorkTargetSheet::search);
    connect(sites.searchButton, &QAbstractButton::clicked, this, &WorkTargetSheet::search);
    layout->addWidget(sites.box);
    m_sharePointBox = sites.box;
    m_queryField = sites.query;
    m_searchButton = sites.searchButton;
    m_chipsLayout = sites.results;

    auto* folderBox = new QWidget(page);
    folderBox->setObjectName(QStringLiteral("folderPart"));
    QVBoxLayout* folderLayout = workTargetColumn(folderBox, 8);
    folderLayout->addWidget(makeLabel(QStringLiteral("In welchen Ordner?"), Font::text(13, Font::Weight::semibold),
                                      Palette::inkMuted(), folderBox));
    auto* folderChips = new QVBoxLayout;
    folderChips->setSpacing(0);
    folderLayout->addLayout(folderChips);
    auto* ownRow = new QHBoxLayout;
    ownRow->setSpacing(10);
    ownRow->addWidget(
        new SymbolGlyph(QStringLiteral("folder.badge.plus"), 15, Palette::ink(), QSize(20, 20), folderBox), 0,
        Qt::AlignVCenter);
    auto* own = new QLineEdit(m_folder, folderBox);
    own->setObjectName(QStringLiteral("folder"));
    own->setPlaceholderText(QStringLiteral("Eigener Ordner, z. B. Morvane/Kelvast"));
    own->setMaximumWidth(320);
    own->setMinimumWidth(240);
    own->setFont(Font::text(13));
    // textEdited fires for the user's typing and not for setText(), so setFolder() can write into
    // the field without being called again.
    connect(own, &QLineEdit::textEdited, this, &WorkTargetSheet::setFolder);
    ownRow->addWidget(own, 0, Qt::AlignVCenter);
    ownRow->addStretch(1);
    folderLayout->addLayout(ownRow);
    layout->addWidget(folderBox);
    m_folderBox = folderBox;
    m_folderChipsLayout = folderChips;
    m_folderField = own;

    layout->addStretch(1);
    return page;
}

QWidget* WorkTargetSheet::makeSummary()
{
    const std::optional<kelvast::CloudAccount> account = workAccount();
    const std::optional<QString> cleaned = kelvast::CloudTarget::cleanFolder(m_folder);
    // The last value of a row is the step its edit jumps to: both choices lead back to step 0, and
    // the fixed statement has no step.
    QList<SummaryCard::Row> rows{
        {QStringLiteral("Ort"), driveName(), 0},
        {QStringLiteral("Ordner"), cleaned.value_or(QStringLiteral("–")), 0},
        {QStringLiteral("Quorvel"), QStringLiteral("legt nur Fehlendes an, löscht und überschreibt nie"), std::nullopt},
    };
    // An account without an address gets no second line instead of an empty one.
    const std::optional<QString> line =
        account && !account->email.isEmpty() ? std::optional<QString>(account->email) : std::nullopt;
    auto* card = new SummaryCard(QStringLiteral("Arbeit"), line, QStringLiteral("building.2"), rows, [this](int step) {
        // Back to the step: the smooth spring, at once under reduced motion.
        m_stepper->setNextTransition(ReduceMotion::isOn() ? Curve{0, {}}
                                                          : Curve{Motion::smooth.durationMs(), Motion::smooth.curve()});
        // The transition applies to the next move, so it has to be set before the jump.
        m_stepper->jump(step);
    });
    card->setObjectName(QStringLiteral("workTargetSummary"));
    m_summary = card;
    return card;
}

void WorkTargetSheet::refresh()
{
    // The frame asks for its first body while it is being made.
    if (m_stepper)
        m_stepper->setProblem(m_problem);
    // The controls are tested one by one because the summary has none of them and this also runs
    // while it is shown.
    if (m_oneDriveChip)
        m_oneDriveChip->setSelected(m_place == Place::oneDrive);
    if (m_sharePointChip)
        m_sharePointChip->setSelected(m_place == Place::sharePoint);
    if (m_sharePointBox)
        m_sharePointBox->setVisible(m_place == Place::sharePoint);
    if (m_searchButton)
        m_searchButton->setEnabled(!m_query.isEmpty());
    if (m_chipsLayout) {
        // A flat list of everything the chips show, with bars between its parts. One site "s1"
        // chosen and one library "d1" chosen gives s1, its name, |, s1, |, d1, its name, |, d1; a
        // change to any entry rebuilds the chips.
        QStringList shown;
        for (const kelvast::SharePointSite& site : std::as_const(m_sites))
            shown << site.id << site.name;
        shown << QStringLiteral("|") << m_siteID.value_or(QString()) << QStringLiteral("|");
        for (const kelvast::DriveSummary& library : std::as_const(m_libraries))
            shown << library.id << library.name;
        shown << QStringLiteral("|") << m_libraryID.value_or(QString());
        if (shown != m_shownChips) {
            m_shownChips = shown;
            // The old chips are deleted later, since this can run inside the click of the very
            // chip being removed: chooseSite() ends here.
            emptyLayout(m_chipsLayout, HeldWidgets::deletedLater);
            if (!m_sites.isEmpty()) {
                auto* chips = SuggestionChips::naming(
                    m_sites, m_siteID, [this](const QString& name) { chooseSite(name); }, m_sharePointBox);
                chips->setObjectName(QStringLiteral("sites"));
                m_chipsLayout->addWidget(chips);
                m_siteChips = chips;
            }
            // A single library is already chosen by loadLibraries(), so chips appear only from two
            // on.
            if (m_libraries.size() >= 2) {
                auto* chips = SuggestionChips::naming(
                    m_libraries, m_libraryID, [this](const QString& name) { chooseLibrary(name); }, m_sharePointBox);
                chips->setObjectName(QStringLiteral("libraries"));
                m_chipsLayout->addWidget(chips);
                m_libraryChips = chips;
            }
        }
    }
    if (m_folderBox)
        m_folderBox->setVisible(drive().has_value());
    if (m_folderChipsLayout) {
        const QStringList choices = folderChoices();
        // Rebuilt only when the choices differ, so typing a folder name leaves the chips standing
        // and moves just the selection below.
        if (choices != m_shownFolders) {
            m_shownFolders = choices;
            emptyLayout(m_folderChipsLayout, HeldWidgets::deletedLater);
            auto* chips = new SuggestionChips(
                choices, std::nullopt, [this](const QString& name) { setFolder(name); }, m_folderBox);
            chips->setObjectName(QStringLiteral("folders"));
            m_folderChipsLayout->addWidget(chips);
            m_folderChips = chips;
        }
        // With no choices at all the list equals the cleared one and no chips are made, hence the
        // test. A typed folder that is not among the choices, such as "Kelvast/Archiv" beside
        // "Kelvast", selects none.
        if (m_folderChips)
            m_folderChips->setSelected(choices.contains(m_folder) ? std::optional<QString>(m_folder) : std::nullopt);
    }
}

} // namespace quorvel
