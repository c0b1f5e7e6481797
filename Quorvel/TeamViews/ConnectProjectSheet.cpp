/*
 * Runs the steps that connect a team project: choose an account, choose a place and folder, name
 * people, then confirm. The setters store an answer and mostly end in changed(), which compares
 * the present inputs with those last seen and restarts just the look-ups and step answers that
 * depend on a difference. Look-ups come back through callbacks that drop outdated answers by a run
 * number, and refresh() then draws the members into whichever page is shown. finish() hands the
 * answers to the service, invites the people one by one and closes the sheet.
 */
#include "Quorvel/TeamViews/ConnectProjectSheet.h"

#include "KelvastCloud/TeamUIError.h"
#include "Quorvel/Components/SiteSearchBox.h"
#include "Quorvel/Components/SymbolGlyph.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/EmptyLayout.h"
#include "Quorvel/Design/FlowLayout.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/QuickChip.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/StepperSheet/RangeInputs.h"
#include "Quorvel/StepperSheet/SheetLookUp.h"
#include "Quorvel/StepperSheet/StepperSheet.h"
#include "Quorvel/TeamViews/TeamViews.h"
#include "Quorvel/WindowState/SidebarSelection.h"
#include "core/ErrorMessage.h"
#include "core/RunDetached.h"
#include "team/TeamConnection.h"

#include <QAbstractTextDocumentLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel {

namespace detail_connectprojectsheet {
const QString connectAccountStep = QStringLiteral("account");
const QString connectProjectStep = QStringLiteral("project");
const QString connectPeopleStep = QStringLiteral("people");

QVBoxLayout* connectColumn(QWidget* widget, int spacing)
{
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// Gives summary rows the index of the step they lead back to, or none when the trail has no step
// of that id.
std::optional<int> connectStepIndex(const kelvast::StepTrail& trail, const QString& id)
{
    for (qsizetype i = 0; i < trail.steps.size(); ++i)
        if (trail.steps[i].id == id)
            return int(i);
    return std::nullopt;
}

/// What the invitation check found: the drive reached, and why the
/// invitation cannot be followed (none: it can).
struct ConnectInvitationFinding {
    // Filled for an invitation into a library; one into the account's own OneDrive leaves it empty
    // even when the folder is found.
    std::optional<kelvast::DriveInfo> drive;
    std::optional<QString> reason;
};

/// Invites the people one after another; a failure is the service's to
/// tell and never stops the others.
void connectInviteFrom(TeamConnectingPointer service, QList<kelvast::team::setup::Invite> invites, qsizetype index,
                       kelvast::team::TeamConnection connection, std::function<void()> done)
{
    if (!service)
        return;
    // With three people the calls run with index 0, 1 and 2, and the call with index 3 ends the
    // chain through done(). An empty list gets there at once.
    if (index >= invites.size()) {
        done();
        return;
    }
    const kelvast::team::setup::Invite invite = invites.at(index);
    // The next invitation starts from this one's continuation, so there is one at a time. The
    // future is not looked at, which is why a failure does not break the chain. List and
    // connection are captured by value because the calling function has returned by then.
    kelvast::whenFinished(service.object(), service->invite(invite.email, invite.name, invite.role, connection),
                          [service, invites, index, connection, done](const QFuture<void>&) {
                              connectInviteFrom(service, invites, index + 1, connection, done);
                          });
}

/// One person to be invited: avatar, name over address, on a pale capsule.
class ConnectInviteChip : public QWidget {
public:
    ConnectInviteChip(const kelvast::team::setup::Invite& invite, QWidget* parent) : QWidget(parent)
    {
        setObjectName(invite.email);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 8, 12, 8);
        row->setSpacing(8);
        // The avatar gets the normalized address, as a team member would carry it, while the label
        // below shows the address as it stands in the invitation.
        row->addWidget(
            new MemberAvatar(kelvast::team::TeamMember(kelvast::team::TeamMember::normalized(invite.email), invite.name,
                                                       invite.role, kelvast::team::MemberStatus::joined),
                             28, this));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(makeLabel(invite.name, Font::text(13, Font::Weight::semibold), Palette::ink(), this));
        texts->addWidget(makeLabel(invite.email, Font::text(11), Palette::inkMuted(), this));
        row->addLayout(texts);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect());
        QPainterPath capsule;
        // A radius of half the height makes the ends full half circles: a chip 44 high gets a
        // radius of 22.
        capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
        painter.fillPath(capsule, Palette::well());
    }
};

/// The people field: plain text that grows from one to four lines.
void fitPeopleLines(QPlainTextEdit* field)
{
    // The layout of a QPlainTextEdit's document reports its height in lines, not in pixels. An
    // empty field counts as 1, six lines are held at 4.
    const int lines = std::clamp(int(field->document()->documentLayout()->documentSize().height()), 1, 4);
    // The document margin applies above and below the text, hence the factor of two; with a margin
    // of 4 and no contents margins this is 8.
    const int margins = int(field->document()->documentMargin() * 2) + field->contentsMargins().top()
        + field->contentsMargins().bottom();
    // Two lines at a line spacing of 24 with margins of 8 give a height of 56.
    field->setFixedHeight(field->fontMetrics().lineSpacing() * lines + margins);
}
} // namespace detail_connectprojectsheet

using namespace detail_connectprojectsheet;

ConnectProjectSheet::ConnectProjectSheet(const ContentPlanFaces& faces, QWidget* parent)
    : QDialog(parent), m_team(faces.teamConnecting), m_requests(faces.selectionRequests)
{
    setObjectName(QStringLiteral("ConnectProjectSheet"));
    setWindowTitle(QStringLiteral("Team verbinden"));
    setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_stepper = new StepperSheet(
        QStringLiteral("Team verbinden"),
        kelvast::StepTrail(kelvast::team::setup::connectSteps(), QStringLiteral("Fertig")),
        QStringLiteral("Team verbinden"), QStringLiteral("Passt das so?"), sheetWidth, sheetHeight,
        [this](const std::optional<kelvast::StepTrail::Step>& step) { return makeContent(step); }, this);
    m_stepper->setCanCancel(true);
    layout->addWidget(m_stepper);
    connect(m_stepper, &StepperSheet::cancelRequested, this, &QDialog::reject);
    connect(m_stepper, &StepperSheet::finishRequested, this, &ConnectProjectSheet::finish);
    // A step change can also come from the frame's own buttons, and the new trail then has to be
    // drawn together with the present busy state and problem.
    connect(m_stepper, &StepperSheet::trailChanged, this, [this] { refresh(); });
    // Needs the finished frame, as it answers steps on the trail. The change signals are connected
    // afterwards, so a change made while preparing does not call back into a half-filled sheet.
    prepare();
    if (TeamConnectingModel* service = team()) {
        // New accounts can alter the chosen account and so the look-ups, whereas a running sign-in
        // or its error affects the drawing alone.
        service->connectAccountChanges(this, [this] { accountsArrived(); });
        service->connectSignInChanges(this, [this] { refresh(); });
    }
}

ConnectProjectSheet::~ConnectProjectSheet()
{
    // The folder listing and the invitation check are the two look-ups started with a token of
    // their own; the site search and the library list get an empty token and cannot be asked to
    // stop.
    m_listingStop.request_stop();
    m_invitationStop.request_stop();
}

// Null once the service is gone, so callers test the result before each use.
TeamConnectingModel* ConnectProjectSheet::team() const
{
    return m_team;
}

const kelvast::StepTrail& ConnectProjectSheet::trail() const
{
    return m_stepper->trail();
}

void ConnectProjectSheet::prepare()
{
    TeamConnectingModel* service = team();
    if (service) {
        // Comes before the accounts are read, so that the list below reflects what it did.
        service->adoptPrimaryAccount();
        const QList<kelvast::CloudAccount> accounts = service->teamAccounts().accounts;
        // The baseline for accountsArrived(), which takes a different count as a sign that the
        // list changed.
        m_accountCount = accounts.size();
        // The first work account wins, else the first account of the list; with an empty list none
        // is chosen and the account step stays unanswered.
        const auto work = std::find_if(accounts.cbegin(), accounts.cend(), [](const kelvast::CloudAccount& account) {
            return account.kind == kelvast::CloudAccountKind::work;
        });
        if (work != accounts.cend())
            m_accountID = work->id;
        else if (!accounts.isEmpty())
            m_accountID = accounts.first().id;
        if (const std::optional<kelvast::team::ConnectPrefill> prefill = service->takeConnectPrefill()) {
            // One name serves twice: as the project's name and as the folder to make. A prefill
            // named "Insel" with no folder open gives the target path "Insel".
            m_name = prefill->name;
            m_newFolder = prefill->name;
            // An empty identifier is stored as none, so finish() does not pass an empty string on.
            m_adventureID =
                prefill->adventureID.isEmpty() ? std::nullopt : std::optional<QString>(prefill->adventureID);
        }
        if (const std::optional<kelvast::TeamInvitation> invitation = service->takePendingInvitation()) {
            m_invitation = invitation;
            m_name = invitation->name;
            // Empty parts are dropped, so "/Videos/Insel/" becomes Videos and Insel, and
            // targetPath() joins them again without outer slashes.
            m_path = invitation->root.split(QLatin1Char('/'), Qt::SkipEmptyParts);
            // A drive identifier means a shared library, which is then set without a site or a
            // library list. placeLabel() therefore needs the checked drive to have a name for it.
            if (invitation->driveID) {
                m_place = Place::sharePoint;
                m_libraryID = invitation->driveID;
            } else {
                m_place = Place::oneDrive;
            }
        }
    }
    // What preparing set counts as changed.
    m_seen = std::nullopt;
    // With nothing seen yet, changed() takes all its branches: it sets the three step answers,
    // starts the first folder listing and checks a pending invitation.
    changed();
}

// ---- derived values -----------------------------------------------------------------

std::optional<kelvast::DriveLocation> ConnectProjectSheet::location() const
{
    // The own OneDrive needs no identifier. SharePoint without a library has no location yet,
    // which keeps the project step unanswered, hides the folder browser and makes finish() return
    // early.
    if (m_place == Place::oneDrive)
        return kelvast::DriveLocation::personal();
    if (m_libraryID)
        return kelvast::DriveLocation::drive(*m_libraryID);
    return std::nullopt;
}

QString ConnectProjectSheet::targetPath() const
{
    // Open folders Videos and Serie with " Insel " typed give "Videos/Serie/Insel". A name of
    // blanks adds nothing, and with no folder open either the path is empty, which counts as no
    // target.
    QStringList parts = m_path;
    const QString folder = m_newFolder.trimmed();
    if (!folder.isEmpty())
        parts.append(folder);
    return parts.join(QLatin1Char('/'));
}

QList<kelvast::team::setup::Invite> ConnectProjectSheet::invites() const
{
    // The chosen account's address is passed along with the typed text. The result thus depends on
    // the account too, which is why changed() answers the people step again when the account
    // changes.
    std::optional<QString> me;
    if (TeamConnectingModel* service = team(); service && m_accountID)
        if (const std::optional<kelvast::CloudAccount> account = service->teamAccounts().account(*m_accountID))
            me = account->email;
    return kelvast::team::setup::invites(m_people, me);
}

QString ConnectProjectSheet::placeLabel() const
{
    if (m_place == Place::oneDrive)
        return QStringLiteral("OneDrive");
    // Site and library names are joined, as in "Marketing · Dokumente". Their lists stay empty for
    // an invitation that was followed without a search, so the drive found by the check is the
    // next source and the plain "SharePoint" the last. finish() passes this label to the service
    // as the drive's name.
    QStringList names;
    for (const kelvast::SharePointSite& site : m_sites)
        if (m_siteID && site.id == *m_siteID) {
            names.append(site.name);
            break;
        }
    for (const kelvast::DriveSummary& library : m_libraries)
        if (m_libraryID && library.id == *m_libraryID) {
            names.append(library.name);
            break;
        }
    const QString label = names.join(QStringLiteral(" · "));
    if (!label.isEmpty())
        return label;
    return m_invitedDrive ? m_invitedDrive->label() : QStringLiteral("SharePoint");
}

QString ConnectProjectSheet::projectName() const
{
    // A name of blanks counts as none; the name is then derived from the target path, as in
    // summaryTitle().
    const QString typed = m_name.trimmed();
    return typed.isEmpty() ? kelvast::team::setup::projectName(targetPath(), std::nullopt) : typed;
}

QList<kelvast::CloudAccount> ConnectProjectSheet::displayedAccounts() const
{
    QList<kelvast::CloudAccount> accounts;
    if (TeamConnectingModel* service = team())
        accounts = service->teamAccounts().accounts;
    // The stable partition keeps the order within both groups: private A, work B, work C becomes
    // B, C, A. It rearranges this local list, not the service's.
    std::stable_partition(accounts.begin(), accounts.end(), [](const kelvast::CloudAccount& account) {
        return account.kind == kelvast::CloudAccountKind::work;
    });
    return accounts;
}

std::optional<QString> ConnectProjectSheet::invitationLine() const
{
    if (!m_invitation)
        return std::nullopt;
    // A problem goes before the other sentences. It is cleared when a new check starts, so it
    // belongs to the present account and invitation.
    if (m_invitationProblem)
        return m_invitationProblem;
    // For the own OneDrive the place is known at once and the joining sentence shows even while
    // the check runs. A library has no label until the check has found its drive, so one of the
    // two waiting sentences below is shown until then.
    const QString drive = !m_invitation->driveID ? QStringLiteral("deinem OneDrive")
                                                 : (m_invitedDrive ? m_invitedDrive->label() : QString());
    if (!drive.isEmpty())
        return QStringLiteral("Du trittst dem Ordner „") + m_invitation->root + QStringLiteral("“ in „") + drive
            + QStringLiteral("“ bei.");
    if (m_accountID)
        return QStringLiteral("Quorvel prüft, wohin die Einladung führt …");
    return QStringLiteral("Wähl zuerst das Konto, mit dem du eingeladen bist.");
}

QString ConnectProjectSheet::summaryTitle() const
{
    // Taken from the path and not from the typed name, which the summary card receives separately
    // as its editable title.
    return kelvast::team::setup::projectName(targetPath(), std::nullopt);
}

QString ConnectProjectSheet::summaryLine() const
{
    QStringList parts;
    // OneDrive with the folder Videos open gives "OneDrive · Videos"; an empty path leaves
    // "OneDrive" without a trailing dot.
    for (const QString& part : {placeLabel(), targetPath()})
        if (!part.isEmpty())
            parts.append(part);
    return parts.join(QStringLiteral(" · "));
}

QList<SummaryCard::Row> ConnectProjectSheet::summaryRows() const
{
    QString email = QStringLiteral("–");
    if (TeamConnectingModel* service = team(); service && m_accountID)
        if (const std::optional<kelvast::CloudAccount> account = service->teamAccounts().account(*m_accountID))
            email = account->email;
    QStringList names;
    for (const kelvast::team::setup::Invite& invite : invites())
        names.append(invite.name);
    // The rows for account and people carry the index of their step. The other two carry none,
    // because they tell what follows from connecting and not what was answered.
    const kelvast::StepTrail& shown = m_stepper->trail();
    return {
        {QStringLiteral("Konto"), email, connectStepIndex(shown, connectAccountStep)},
        {QStringLiteral("Entsteht dort"), kelvast::team::setup::createdFolders().join(QStringLiteral(" · ")),
         std::nullopt},
        {QStringLiteral("Leute"), names.isEmpty() ? QStringLiteral("nur du") : names.join(QStringLiteral(", ")),
         connectStepIndex(shown, connectPeopleStep)},
        {QStringLiteral("Das Team sieht"), kelvast::team::setup::visible().join(QStringLiteral(", ")), std::nullopt},
    };
}

QString ConnectProjectSheet::listingKey() const
{
    QString where;
    if (const std::optional<kelvast::DriveLocation> shown = location())
        where = shown->kind() == kelvast::DriveLocation::Kind::personal ? QStringLiteral("personal")
                                                                        : QStringLiteral("drive:") + shown->id();
    // Account "a1", library "b7" and the open folder Videos give "a1|drive:b7|Videos". The new
    // folder's name is left out on purpose of the comparison: typing it does not change which
    // folder is listed, so it must not start a listing on each key.
    return m_accountID.value_or(QString()) + QLatin1Char('|') + where + QLatin1Char('|')
        + m_path.join(QLatin1Char('/'));
}

QString ConnectProjectSheet::invitationKey() const
{
    // The account is part of the key because the same link has to be checked again when another
    // account is to follow it.
    return m_accountID.value_or(QString()) + QLatin1Char('|')
        + (m_invitation ? m_invitation->url().toString(QUrl::FullyEncoded) : QString());
}

ConnectProjectSheet::Inputs ConnectProjectSheet::inputs() const
{
    // These are the values changed() compares. An answer that should restart a look-up or alter a
    // step has to be among them; the project name and the search text are not, so they trigger
    // neither.
    return {m_accountID, targetPath(), m_libraryID, m_place, m_people, listingKey(), invitationKey()};
}

// ---- answers and look-ups -------------------------------------------------------------

void ConnectProjectSheet::changed()
{
    const Inputs now = inputs();
    // On the first run `before` is a copy of `now`, so no comparison would find a difference;
    // `all` is what makes the branches run then.
    const bool all = !m_seen;
    const Inputs before = m_seen.value_or(now);
    // Stored before the reactions below, so a call that comes back in while they run compares with
    // the present state and does not start the same work twice.
    m_seen = now;
    if (all || before.accountID != now.accountID)
        answer(connectAccountStep, now.accountID.has_value());
    // The step's answer rests on the location and the path, and the location in turn on place and
    // library.
    if (all || before.targetPath != now.targetPath || before.libraryID != now.libraryID || before.place != now.place)
        updateProjectAnswer();
    if (all || before.people != now.people || before.accountID != now.accountID)
        answer(connectPeopleStep, !invites().isEmpty());
    // Opening a folder changes this key and the target path, so it both answers the project step
    // and lists anew; typing a new folder's name changes the path alone.
    if (all || before.listingKey != now.listingKey)
        listFolders();
    if (all || before.invitationKey != now.invitationKey)
        checkInvitation();
    refresh();
}

void ConnectProjectSheet::answer(const QString& step, bool answered)
{
    // Works on a copy, because trail() gives a const reference, and hands it back only when the
    // answer made a difference.
    kelvast::StepTrail next = m_stepper->trail();
    next.answer(step, answered);
    if (!(next == m_stepper->trail()))
        m_stepper->setTrail(next);
}

void ConnectProjectSheet::updateProjectAnswer()
{
    // While an invitation is followed its check decides.
    if (m_invitation)
        return;
    // Both parts are needed: a folder name typed while no library is chosen leaves the step
    // unanswered, and so does a library with no folder open or named.
    answer(connectProjectStep, location().has_value() && !targetPath().isEmpty());
}

void ConnectProjectSheet::setProblem(const std::optional<QString>& problem)
{
    // Replaces the sentence shown before; none clears it.
    m_problem = problem;
    refresh();
}

void ConnectProjectSheet::listFolders()
{
    // Two guards work together. The stop request asks the old look-up to end early, and the run
    // number rejects its answer if it still arrives: with run 3 under way, opening a folder makes
    // run 4, and the answer of 3 is dropped. Both steps come before the early returns, so losing
    // the location also makes an old answer outdated.
    m_listingStop.request_stop();
    m_listingStop = std::stop_source();
    const quint64 run = ++m_listingRun;
    // Cleared at once, so the folders of the former path are not offered below the new one while
    // the listing runs.
    m_folders.clear();
    TeamConnectingModel* service = team();
    const std::optional<kelvast::DriveLocation> where = location();
    if (!service || !m_accountID || !where)
        return;
    const std::shared_ptr<const kelvast::OneDriveClient> client = service->driveClient(*m_accountID, *where);
    if (!client)
        return;
    // The path is copied for the look-up, whose closure holds its own client and folder and reads
    // no member of the sheet.
    const QString folder = m_path.join(QLatin1Char('/'));
    sheetLookUp<QStringList>(
        this, m_listingStop.get_token(),
        [client, folder](std::stop_token stop) { return client->folders(folder, stop); },
        [this, run](const LookUpAnswer<QStringList>& found) {
            if (run != m_listingRun)
                return;
            // A missing value means that the look-up failed; its error then becomes the problem
            // shown in the frame.
            if (!found.value) {
                m_folders.clear();
                setProblem(QStringLiteral("Ordner nicht lesbar: ") + found.error);
                return;
            }
            QStringList shown;
            // Names with a leading dot are left out: ".cache" and "Videos" show as Videos alone.
            for (const QString& name : *found.value)
                if (!name.startsWith(QLatin1Char('.')))
                    shown.append(name);
            m_folders = shown;
            refresh();
        });
}

void ConnectProjectSheet::checkInvitation()
{
    // Done before the early return, so an answer for the former account is outdated even when no
    // new check starts.
    m_invitationStop.request_stop();
    m_invitationStop = std::stop_source();
    const quint64 run = ++m_invitationRun;
    TeamConnectingModel* service = team();
    if (!m_invitation || !m_accountID || !service)
        return;
    // What the last check found belongs to the former account. Drive and problem are reset, and
    // the step is closed below until this check has answered.
    m_invitedDrive = std::nullopt;
    m_invitationProblem = std::nullopt;
    answer(connectProjectStep, false);
    const std::optional<kelvast::DriveLocation> where = location();
    const std::shared_ptr<const kelvast::OneDriveClient> client =
        where ? service->driveClient(*m_accountID, *where) : nullptr;
    // Without a location or a client there is nothing to ask, and the project step stays
    // unanswered.
    if (!client)
        return;
    const kelvast::TeamInvitation invitation = *m_invitation;
    sheetLookUp<ConnectInvitationFinding>(
        this, m_invitationStop.get_token(),
        [client, invitation](std::stop_token stop) {
            ConnectInvitationFinding finding;
            // There are two kinds of check. A library is reached through its drive, whose
            // identifier must equal the one in the invitation; in the own OneDrive it is the
            // invited folder itself that has to exist.
            if (invitation.driveID) {
                finding.drive = client->driveInfo(stop);
                // Drive identifiers are compared exactly, letter case included.
                if (finding.drive->id != *invitation.driveID)
                    finding.reason =
                        kelvast::TeamUIError(QStringLiteral("Die Bibliothek passt nicht zum Link.")).message();
            } else if (!client->webURL(invitation.root, stop)) {
                finding.reason = kelvast::TeamUIError(QStringLiteral("Den Ordner „") + invitation.root
                                                      + QStringLiteral("“ gibt es in diesem OneDrive nicht."))
                                     .message();
            }
            return finding;
        },
        [this, run](const LookUpAnswer<ConnectInvitationFinding>& found) {
            if (run != m_invitationRun)
                return;
            // Three outcomes meet here: a look-up that failed gives its error as the reason, one
            // that ran may carry a reason of its own, and one without a reason opens the step.
            std::optional<QString> reason = found.value ? found.value->reason : std::optional<QString>(found.error);
            // Kept even when a reason was found; invitationLine() shows the problem first, so the
            // drive's label does not hide it.
            if (found.value)
                m_invitedDrive = found.value->drive;
            if (reason)
                m_invitationProblem =
                    QStringLiteral("Die Einladung führt in eine Bibliothek, die dieses Konto nicht öffnen kann. ")
                    + QStringLiteral("Frag, wer dich eingeladen hat, ")
                    + QStringLiteral("ob der Ordner für dich freigegeben ist. (") + *reason + QStringLiteral(")");
            // This is the one place that answers the project step with yes while an invitation is
            // followed, since updateProjectAnswer() leaves it alone then.
            answer(connectProjectStep, !reason.has_value());
            refresh();
        });
}

void ConnectProjectSheet::search()
{
    TeamConnectingModel* service = team();
    if (!service || !m_accountID)
        return;
    // Sites are searched through the client for the account's own drive, as no library is known at
    // this point.
    const std::shared_ptr<const kelvast::OneDriveClient> client =
        service->driveClient(*m_accountID, kelvast::DriveLocation::personal());
    if (!client)
        return;
    // A later search replaces what an earlier one would still bring.
    const quint64 run = ++m_searchRun;
    // The text is taken now, so typing on while the search runs does not change what is searched
    // for.
    const QString text = m_query;
    sheetLookUp<QList<kelvast::SharePointSite>>(
        this, std::stop_token(), [client, text](std::stop_token stop) { return client->searchSites(text, stop); },
        [this, run](const LookUpAnswer<QList<kelvast::SharePointSite>>& found) {
            if (run != m_searchRun)
                return;
            if (!found.value) {
                setProblem(QStringLiteral("Suche nicht möglich: ") + found.error);
                return;
            }
            m_sites = *found.value;
            // A search that finds something also clears an earlier problem, because none is passed
            // on then.
            setProblem(m_sites.isEmpty() ? std::optional<QString>(QStringLiteral("Kein SharePoint-Bereich gefunden."))
                                         : std::nullopt);
        });
}

void ConnectProjectSheet::loadLibraries()
{
    // Counted up before the early return, so an answer for the former site is not taken over once
    // another site is chosen.
    const quint64 run = ++m_librariesRun;
    m_libraries.clear();
    // With no library the location is none as well, so the folder browser stays hidden until the
    // new site's libraries are here.
    m_libraryID = std::nullopt;
    TeamConnectingModel* service = team();
    if (!m_siteID || !m_accountID || !service)
        return;
    const std::shared_ptr<const kelvast::OneDriveClient> client =
        service->driveClient(*m_accountID, kelvast::DriveLocation::personal());
    if (!client)
        return;
    const QString site = *m_siteID;
    sheetLookUp<QList<kelvast::DriveSummary>>(
        this, std::stop_token(), [client, site](std::stop_token stop) { return client->libraries(site, stop); },
        [this, run](const LookUpAnswer<QList<kelvast::DriveSummary>>& found) {
            if (run != m_librariesRun || !found.value)
                return;
            m_libraries = *found.value;
            // The first library is chosen without asking. With a single one there is no choice to
            // show, and refreshProject() makes chips from two libraries on.
            m_libraryID = m_libraries.isEmpty() ? std::nullopt : std::optional<QString>(m_libraries.first().id);
            // The new library changes the listing key, so this call starts the listing of its top
            // folder or of the path still open.
            changed();
        });
}

void ConnectProjectSheet::accountsArrived()
{
    TeamConnectingModel* service = team();
    if (!service)
        return;
    const QList<kelvast::CloudAccount> accounts = service->teamAccounts().accounts;
    // The count alone is compared. With no account at first and one added, the last of the list is
    // chosen; an earlier choice stays when a second one arrives.
    if (accounts.size() != m_accountCount) {
        m_accountCount = accounts.size();
        // The account just added is chosen only while none is.
        if (!m_accountID && !accounts.isEmpty())
            m_accountID = accounts.last().id;
    }
    // Runs even when the count is the same, because the accounts' details may differ and the cards
    // are drawn again by refresh().
    changed();
}

// ---- what the controls do -----------------------------------------------------------

void ConnectProjectSheet::chooseAccount(const QString& id)
{
    m_accountID = id;
    changed();
}

void ConnectProjectSheet::setPlace(Place place)
{
    // Library and path are kept, so switching to OneDrive and back finds the same library chosen.
    m_place = place;
    changed();
}

void ConnectProjectSheet::setQuery(const QString& query)
{
    m_query = query;
    if (m_queryField && m_queryField->text() != query)
        m_queryField->setText(query);
    // The search text is not among the inputs, so drawing is enough: it updates the search button.
    // The search itself waits for Return or a click.
    refresh();
}

void ConnectProjectSheet::chooseSite(const QString& name)
{
    // The chips report a name, which is turned back into the identifier here; of two sites with
    // the same name the first is taken.
    for (const kelvast::SharePointSite& site : std::as_const(m_sites))
        if (site.name == name) {
            // Choosing the same site again must not load its libraries anew, as that would drop
            // the library already chosen.
            if (m_siteID != site.id) {
                m_siteID = site.id;
                loadLibraries();
            }
            break;
        }
    changed();
}

void ConnectProjectSheet::chooseLibrary(const QString& name)
{
    // A name found in no library leaves the choice as it was.
    for (const kelvast::DriveSummary& library : std::as_const(m_libraries))
        if (library.name == name) {
            m_libraryID = library.id;
            break;
        }
    changed();
}

void ConnectProjectSheet::openFolder(const QString& name)
{
    m_path.append(name);
    changed();
}

void ConnectProjectSheet::cutPath(qsizetype count)
{
    // The count is the number of leading parts to keep: of Videos, Serie and Insel a count of 2
    // keeps Videos and Serie, and 0 leads back to the top. A negative count is treated as 0.
    m_path = m_path.mid(0, std::max<qsizetype>(0, count));
    changed();
}

void ConnectProjectSheet::setNewFolder(const QString& name)
{
    m_newFolder = name;
    // The field is written when it differs, which is not the case while the user types in it, so
    // the cursor stays where it is.
    if (m_newFolderField && m_newFolderField->text() != name)
        m_newFolderField->setText(name);
    changed();
}

void ConnectProjectSheet::setPeople(const QString& people)
{
    // Must be set before the field is written: setPlainText() emits textChanged, and the handler
    // in makePeopleStep() calls back only while the text differs from m_people.
    m_people = people;
    if (m_peopleField && m_peopleField->toPlainText() != people)
        m_peopleField->setPlainText(people);
    changed();
}

void ConnectProjectSheet::setName(const QString& name)
{
    // The name affects no look-up and no step answer, so changed() is not called; finish() reads
    // it through projectName().
    m_name = name;
    if (m_summary && m_summary->titleField() && m_summary->titleField()->text() != name)
        m_summary->titleField()->setText(name);
}

void ConnectProjectSheet::finish()
{
    TeamConnectingModel* service = team();
    const std::optional<kelvast::DriveLocation> where = location();
    // m_busy keeps a second press from connecting twice while the first runs.
    if (!service || !m_accountID || !where || m_busy)
        return;
    // The answers are taken as values now, so the invitations sent after connecting are those seen
    // at the press, whatever the sheet holds by then.
    const QString accountID = *m_accountID;
    const QString root = targetPath();
    const QString project = projectName();
    const QString driveName = placeLabel();
    const std::optional<QString> adventure = m_adventureID;
    const QList<kelvast::team::setup::Invite> people = invites();
    // Set before refresh(), which passes both the busy state and the cleared problem to the frame.
    m_busy = true;
    m_problem = std::nullopt;
    refresh();
    // The action belongs to the service, not to the sheet: it runs to its
    // end when the sheet is gone, and reaches the sheet only while it is there.
    QPointer<ConnectProjectSheet> sheet = this;
    TeamConnectingPointer owner = service;
    SelectionRequestPointer requests = m_requests;
    kelvast::whenFinished(
        service->teamConnectingObject(),
        service->connectProject(accountID, *where, driveName, root, project, adventure),
        [sheet, owner, requests, people](const QFuture<std::optional<kelvast::team::TeamConnection>>& done) {
            std::optional<QString> failure;
            std::optional<kelvast::team::TeamConnection> opened;
            try {
                // The future is finished already, so this does not block; it is called because it
                // throws again what the operation threw. The copy is needed since `done` is const
                // and waitForFinished() is not.
                QFuture<std::optional<kelvast::team::TeamConnection>>(done).waitForFinished();
                // No stored result leaves `opened` empty, the same as a stored but empty
                // connection.
                if (done.resultCount() > 0)
                    opened = done.result();
            } catch (...) {
                failure = kelvast::errorMessage(std::current_exception());
            }
            if (failure) {
                // On failure the sheet stays open with its answers, and clearing the busy flag
                // first lets the user try again.
                if (sheet) {
                    sheet->m_busy = false;
                    sheet->setProblem(QStringLiteral("Nicht verbunden: ") + *failure);
                }
                return;
            }
            const auto close = [sheet] {
                if (!sheet)
                    return;
                // The flag goes down and is drawn before accept(), so a sheet that is kept after
                // closing is not left busy.
                sheet->m_busy = false;
                sheet->refresh();
                sheet->accept();
            };
            // Finished without an error but also without a connection: there is nothing to invite
            // into or to select, so the sheet just closes.
            if (!opened) {
                close();
                return;
            }
            const kelvast::team::TeamConnection connection = *opened;
            // The invitations need the connection and so start here. The new team is selected in
            // the sidebar after the last one, and this happens even when the sheet is gone.
            connectInviteFrom(owner, people, 0, connection, [requests, connection, close] {
                if (requests)
                    requests->setRequestedSelection(SidebarSelection::team(connection.id));
                close();
            });
        });
}

// ---- the steps ---------------------------------------------------------------------

QWidget* ConnectProjectSheet::makeContent(const std::optional<kelvast::StepTrail::Step>& step)
{
    // The refresh functions take a null pointer as a sign that a page is not shown. Clearing them
    // all first keeps refresh() from drawing into the parts of an earlier page; a new part needs
    // its line here as well.
    m_accountGrid.clear();
    m_accountCards.clear();
    m_signInError.clear();
    m_invitationLabel.clear();
    m_sharePointChip.clear();
    m_oneDriveChip.clear();
    m_sharePointBox.clear();
    m_queryField.clear();
    m_searchButton.clear();
    m_chipsLayout.clear();
    m_siteChips.clear();
    m_libraryChips.clear();
    m_browser.clear();
    m_crumbsLayout.clear();
    m_crumbs.clear();
    m_folderGrid.clear();
    m_folderCards.clear();
    m_newFolderField.clear();
    m_projectLine.clear();
    m_peopleField.clear();
    m_inviteBox.clear();
    m_inviteChips.clear();
    m_summary.clear();
    QWidget* page = nullptr;
    // No step stands for the summary after the last one; an id that is neither account nor project
    // leads to the people page.
    if (!step)
        page = makeSummary();
    else if (step->id == connectAccountStep)
        page = makeAccountStep();
    else if (step->id == connectProjectStep)
        page = makeProjectStep();
    else
        page = makePeopleStep();
    // The frame is still being made when it asks for its first page.
    if (m_stepper)
        refresh();
    // The first page is returned unfilled, because the frame is not there yet; prepare() ends in
    // changed(), whose refresh() fills it.
    return page;
}

QWidget* ConnectProjectSheet::makeAccountStep()
{
    auto* page = new QWidget;
    QVBoxLayout* layout = connectColumn(page, 16);
    auto* holder = new QWidget(page);
    holder->setObjectName(QStringLiteral("accounts"));
    // The grid becomes the holder's layout, and refreshAccounts() reaches it through layout(). It
    // starts empty, as the cards depend on the accounts of the moment.
    new ChoiceGrid(230, holder);
    layout->addWidget(holder);
    m_accountGrid = holder;
    auto* visibility = makeLabel(kelvast::team::setup::visibilitySentence(), Font::text(13), Palette::inkMuted(), page);
    visibility->setWordWrap(true);
    layout->addWidget(visibility);
    auto* error = makeLabel(QString(), Font::text(13), Palette::alert(), page);
    error->setObjectName(QStringLiteral("signInError"));
    error->setWordWrap(true);
    // Hidden until refreshAccounts() has an error to show.
    error->hide();
    layout->addWidget(error);
    m_signInError = error;
    layout->addStretch(1);
    return page;
}

QWidget* ConnectProjectSheet::makeProjectStep()
{
    auto* page = new QWidget;
    QVBoxLayout* layout = connectColumn(page, 18);

    auto* invitation = makeLabel(QString(), Font::text(13), Palette::inkMuted(), page);
    invitation->setObjectName(QStringLiteral("invitationLine"));
    invitation->setWordWrap(true);
    layout->addWidget(invitation);
    m_invitationLabel = invitation;

    auto* places = new QHBoxLayout;
    places->setSpacing(8);
    // The chips start with the present place; later changes reach them through refreshProject().
    auto* sharePoint = new QuickChip(QStringLiteral("SharePoint"), m_place == Place::sharePoint, true, page);
    auto* oneDrive = new QuickChip(QStringLiteral("OneDrive dieses Kontos"), m_place == Place::oneDrive, true, page);
    connect(sharePoint, &QAbstractButton::clicked, this, [this] { setPlace(Place::sharePoint); });
    connect(oneDrive, &QAbstractButton::clicked, this, [this] { setPlace(Place::oneDrive); });
    places->addWidget(sharePoint);
    places->addWidget(oneDrive);
    places->addStretch(1);
    layout->addLayout(places);
    m_sharePointChip = sharePoint;
    m_oneDriveChip = oneDrive;

    const SiteSearchBox sites = makeSiteSearchBox(m_query, 12, 10, page);
    // Typing goes through setQuery(), while Return and the button both lead to search(), so the
    // text is stored by the time a search reads it.
    connect(sites.query, &QLineEdit::textEdited, this, &ConnectProjectSheet::setQuery);
    connect(sites.query, &QLineEdit::returnPressed, this, &ConnectProjectSheet::search);
    connect(sites.searchButton, &QAbstractButton::clicked, this, &ConnectProjectSheet::search);
    layout->addWidget(sites.box);
    m_sharePointBox = sites.box;
    m_queryField = sites.query;
    m_searchButton = sites.searchButton;
    m_chipsLayout = sites.results;

    auto* browser = new QWidget(page);
    browser->setObjectName(QStringLiteral("folderBrowser"));
    QVBoxLayout* browserLayout = connectColumn(browser, 12);
    // Crumbs and folder cards are filled by refreshProject(), which remembers on the browser
    // widget what it last drew there.
    auto* crumbs = new QHBoxLayout;
    crumbs->setSpacing(4);
    browserLayout->addLayout(crumbs);
    auto* grid = new QWidget(browser);
    grid->setObjectName(QStringLiteral("folders"));
    new ChoiceGrid(150, grid);
    browserLayout->addWidget(grid);
    auto* newRow = new QHBoxLayout;
    newRow->setSpacing(10);
    newRow->addWidget(new SymbolGlyph(QStringLiteral("folder.badge.plus"), 15, Palette::ink(), QSize(20, 20), browser));
    auto* newFolder = new QLineEdit(m_newFolder, browser);
    newFolder->setObjectName(QStringLiteral("newFolder"));
    newFolder->setPlaceholderText(QStringLiteral("Neuer Ordner darin"));
    newFolder->setMaximumWidth(280);
    newFolder->setMinimumWidth(220);
    newFolder->setFont(Font::text(13));
    connect(newFolder, &QLineEdit::textEdited, this, &ConnectProjectSheet::setNewFolder);
    newRow->addWidget(newFolder);
    newRow->addStretch(1);
    browserLayout->addLayout(newRow);
    auto* projectLine = makeLabel(QString(), Font::text(17, Font::Weight::semibold), Palette::ink(), browser);
    projectLine->setObjectName(QStringLiteral("projectLine"));
    browserLayout->addWidget(projectLine);
    layout->addWidget(browser);
    m_browser = browser;
    m_crumbsLayout = crumbs;
    m_folderGrid = grid;
    m_newFolderField = newFolder;
    m_projectLine = projectLine;

    layout->addStretch(1);
    return page;
}

QWidget* ConnectProjectSheet::makePeopleStep()
{
    auto* page = new QWidget;
    QVBoxLayout* layout = connectColumn(page, 16);
    auto* fieldBox = new QWidget(page);
    fieldBox->setMaximumWidth(560);
    QVBoxLayout* fieldLayout = connectColumn(fieldBox, 8);
    auto* field = new QPlainTextEdit(fieldBox);
    field->setObjectName(QStringLiteral("people"));
    field->setFrameShape(QFrame::NoFrame);
    field->setFont(Font::text(19, 550.0));
    field->setPlaceholderText(QStringLiteral("Adressen, z. B. lena@example.com, kai@example.org"));
    field->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Filled before textChanged is connected, so restoring the earlier text does not count as an
    // edit.
    field->setPlainText(m_people);
    QPalette colours = field->palette();
    colours.setColor(QPalette::Base, Palette::clear());
    colours.setColor(QPalette::Text, Palette::ink());
    field->setPalette(colours);
    fitPeopleLines(field);
    // textChanged also fires for text set by code, so the height is fitted in both cases, but the
    // text is passed on only when it differs from m_people. Without that test setPeople() and this
    // handler could call each other.
    connect(field, &QPlainTextEdit::textChanged, this, [this, field] {
        fitPeopleLines(field);
        if (field->toPlainText() != m_people)
            setPeople(field->toPlainText());
    });
    fieldLayout->addWidget(field);
    auto* line = new QWidget(fieldBox);
    line->setFixedHeight(2);
    // A plain widget paints its Window colour only with this set; it is what makes the thin line
    // visible.
    line->setAutoFillBackground(true);
    QPalette lineColours = line->palette();
    lineColours.setColor(QPalette::Window, Palette::hairline());
    line->setPalette(lineColours);
    fieldLayout->addWidget(line);
    layout->addWidget(fieldBox);
    m_peopleField = field;

    auto* invites = new QWidget(page);
    invites->setObjectName(QStringLiteral("invites"));
    new FlowLayout(invites, 10);
    layout->addWidget(invites);
    m_inviteBox = invites;
    layout->addStretch(1);
    return page;
}

QWidget* ConnectProjectSheet::makeSummary()
{
    auto* page = new QWidget;
    QVBoxLayout* layout = connectColumn(page, 16);
    const QString line = summaryLine();
    // The card gets the derived title and, separately, the typed name for editing. While that name
    // is blank, projectName() uses the title derived from the path.
    auto* card = new SummaryCard(
        summaryTitle(), line.isEmpty() ? std::nullopt : std::optional<QString>(line), QStringLiteral("person.2"),
        summaryRows(), [this](int step) { m_stepper->jump(step); }, m_name, page);
    card->setObjectName(QStringLiteral("summary"));
    connect(card, &SummaryCard::titleEdited, this, &ConnectProjectSheet::setName);
    layout->addWidget(card);
    layout->addStretch(1);
    m_summary = card;
    return page;
}

// ---- showing the state -----------------------------------------------------------

void ConnectProjectSheet::refresh()
{
    // The frame is updated on each call. The three functions below return at once when their page
    // is not shown, so callers need not know which step is open.
    m_stepper->setBusy(m_busy);
    m_stepper->setProblem(m_problem);
    refreshAccounts();
    refreshProject();
    refreshPeople();
}

void ConnectProjectSheet::refreshAccounts()
{
    if (!m_accountGrid)
        return;
    TeamConnectingModel* service = team();
    const bool signingIn = service && service->isSigningIn();
    const kelvast::CloudAccountList listed = service ? service->teamAccounts() : kelvast::CloudAccountList();
    QLayout* grid = m_accountGrid->layout();
    // A click on a card leads through chooseAccount() and changed() back to this line, so the card
    // being replaced may be the one still sending its signal. Deleting it later keeps it alive
    // until that call has returned.
    emptyLayout(grid, HeldWidgets::deletedLater);
    m_accountCards.clear();
    const auto add = [this, grid](ChoiceCard* card, std::function<void()> action) {
        connect(card, &QAbstractButton::clicked, this, std::move(action));
        grid->addWidget(card);
        m_accountCards.append(card);
    };
    const QString busyTitle = QStringLiteral("Anmeldung läuft …");
    // Held weakly, since a card can be clicked after the service has gone.
    TeamConnectingPointer owner = service;
    const auto signIn = [owner](kelvast::CloudAccountKind kind) {
        return [owner, kind] {
            if (owner)
                owner->startSignIn(kind);
        };
    };
    // The card for adding a work account stands first while there is none, and behind the accounts
    // once there is one. An empty list gives two cards, work and private; a single private account
    // gives the adding card and its own.
    if (!listed.hasWork())
        add(new ChoiceCard(signingIn ? busyTitle : QStringLiteral("Arbeitskonto hinzufügen"),
                           QStringLiteral("Das Konto deines Teams: OneDrive oder SharePoint"),
                           QStringLiteral("building.2"), false, 0, nullptr, m_accountGrid),
            signIn(kelvast::CloudAccountKind::work));
    for (const kelvast::CloudAccount& account : displayedAccounts()) {
        const bool work = account.kind == kelvast::CloudAccountKind::work;
        QStringList detail;
        if (!account.email.isEmpty())
            detail.append(account.email);
        detail.append(work ? QStringLiteral("Arbeit") : QStringLiteral("Privat"));
        auto* card = new ChoiceCard(account.title(), detail.join(QStringLiteral(" · ")),
                                    work ? QStringLiteral("building.2") : QStringLiteral("person.crop.circle"),
                                    m_accountID == account.id, 0, nullptr, m_accountGrid);
        card->setObjectName(account.id);
        const QString id = account.id;
        add(card, [this, id] { chooseAccount(id); });
    }
    if (listed.hasWork())
        add(new ChoiceCard(signingIn ? busyTitle : QStringLiteral("Weiteres Arbeitskonto"),
                           QStringLiteral("Ein zweites Team"), QStringLiteral("plus"), false, 0, nullptr,
                           m_accountGrid),
            signIn(kelvast::CloudAccountKind::work));
    if (listed.accounts.isEmpty())
        add(new ChoiceCard(QStringLiteral("Privates Konto hinzufügen"),
                           QStringLiteral("Für einen Ordner in deinem OneDrive"), QStringLiteral("plus"), false, 0,
                           nullptr, m_accountGrid),
            signIn(kelvast::CloudAccountKind::personal));
    // The whole grid is locked while a sign-in runs, so neither a second sign-in nor another
    // choice can start from it.
    m_accountGrid->setEnabled(!signingIn);
    // Widgets made under a parent that is already on screen start hidden, so the new cards are
    // shown explicitly.
    for (const QPointer<ChoiceCard>& card : std::as_const(m_accountCards))
        card->show();
    if (m_signInError) {
        const std::optional<QString> error = service ? service->signInError() : std::nullopt;
        m_signInError->setText(error.value_or(QString()));
        m_signInError->setVisible(error.has_value());
    }
}

void ConnectProjectSheet::refreshProject()
{
    // One pointer stands for the page: makeProjectStep() sets these parts together and
    // makeContent() clears them together, so most of them are used below without a test.
    if (!m_sharePointChip)
        return;
    // The invitation's status line.
    if (m_invitationLabel) {
        const std::optional<QString> line = invitationLine();
        m_invitationLabel->setVisible(line.has_value());
        m_invitationLabel->setText(line.value_or(QString()));
        // Recognizes the joining sentence by its opening words. Whoever changes that text in
        // invitationLine() must change it here too, or the line loses its larger font and darker
        // colour.
        const bool sentence = line && !m_invitationProblem && line->startsWith(QStringLiteral("Du trittst"));
        m_invitationLabel->setFont(sentence ? Font::text(15, Font::Weight::semibold) : Font::text(13));
        setLabelColour(m_invitationLabel,
                       m_invitationProblem ? Palette::alert()
                           : sentence      ? Palette::ink()
                                           : Palette::inkMuted());
    }
    m_sharePointChip->setSelected(m_place == Place::sharePoint);
    m_oneDriveChip->setSelected(m_place == Place::oneDrive);

    m_sharePointBox->setVisible(m_place == Place::sharePoint);
    // A search needs an account to ask with and some text to look for.
    m_searchButton->setEnabled(m_accountID.has_value() && !m_query.isEmpty());
    if (m_queryField->text() != m_query)
        m_queryField->setText(m_query);
    // The chips, crumbs and cards are made anew only when what they show
    // changed, not on every keystroke in a field beside them.
    QStringList chipsShown;
    // Lists all that the chips depend on, with bars between the groups. One site "s1" named
    // "Marketing", chosen and still without libraries, gives: s1, Marketing, bar, s1, bar, bar,
    // and an empty entry.
    for (const kelvast::SharePointSite& site : std::as_const(m_sites))
        chipsShown << site.id << site.name;
    chipsShown << QStringLiteral("|") << m_siteID.value_or(QString()) << QStringLiteral("|");
    for (const kelvast::DriveSummary& library : std::as_const(m_libraries))
        chipsShown << library.id << library.name;
    chipsShown << QStringLiteral("|") << m_libraryID.value_or(QString());
    // The last state is kept on the widget itself, not in the sheet. A new page brings a new box
    // without that property, which reads as an empty list and differs from any state with its
    // bars, so a fresh page is filled.
    const bool chipsChanged = m_sharePointBox->property("shown").toStringList() != chipsShown;
    m_sharePointBox->setProperty("shown", chipsShown);
    // The bar separates path and folders, so opening Videos does not look the same as finding a
    // folder Videos at the top.
    const QStringList browserShown = QStringList(m_path) << QStringLiteral("|") << m_folders;
    const bool browserChanged = m_browser->property("shown").toStringList() != browserShown;
    m_browser->setProperty("shown", browserShown);
    if (chipsChanged) {
        emptyLayout(m_chipsLayout, HeldWidgets::deletedLater);
        m_siteChips.clear();
        m_libraryChips.clear();
        if (!m_sites.isEmpty()) {
            auto* chips = SuggestionChips::naming(
                m_sites, m_siteID, [this](const QString& name) { chooseSite(name); }, m_sharePointBox);
            chips->setObjectName(QStringLiteral("sites"));
            m_chipsLayout->addWidget(chips);
            m_siteChips = chips;
        }
        if (m_libraries.size() >= 2) {
            auto* chips = SuggestionChips::naming(
                m_libraries, m_libraryID, [this](const QString& name) { chooseLibrary(name); }, m_sharePointBox);
            chips->setObjectName(QStringLiteral("libraries"));
            m_chipsLayout->addWidget(chips);
            m_libraryChips = chips;
        }
    }
    // There is nothing to browse without a location, as with SharePoint before a library is
    // chosen.
    m_browser->setVisible(location().has_value());
    if (browserChanged) {
        // The crumb or folder card that was clicked may be among those replaced here, so they are
        // deleted later, as in refreshAccounts().
        emptyLayout(m_crumbsLayout, HeldWidgets::deletedLater);
        m_crumbs.clear();
        auto* top = new LinkButton(QStringLiteral("Oben"), false, m_browser);
        connect(top, &QAbstractButton::clicked, this, [this] { cutPath(0); });
        m_crumbsLayout->addWidget(top);
        m_crumbs.append(top);
        // The path Videos, Serie reads "Oben › Videos › Serie". The crumb for Videos has i = 0 and
        // keeps i + 1 = 1 part, so a click on a crumb opens that very folder.
        for (qsizetype i = 0; i < m_path.size(); ++i) {
            m_crumbsLayout->addWidget(makeLabel(QStringLiteral("›"), Font::text(13), Palette::inkMuted(), m_browser));
            auto* crumb = new LinkButton(m_path.at(i), false, m_browser);
            connect(crumb, &QAbstractButton::clicked, this, [this, i] { cutPath(i + 1); });
            m_crumbsLayout->addWidget(crumb);
            m_crumbs.append(crumb);
        }
        m_crumbsLayout->addStretch(1);
        QLayout* grid = m_folderGrid->layout();
        emptyLayout(grid, HeldWidgets::deletedLater);
        m_folderCards.clear();
        for (const QString& folder : std::as_const(m_folders)) {
            auto* card =
                new ChoiceCard(folder, std::nullopt, QStringLiteral("folder"), false, 0, nullptr, m_folderGrid);
            card->setObjectName(folder);
            // The name is captured by value, as the card outlives the loop and m_folders may be
            // replaced by a later listing.
            connect(card, &QAbstractButton::clicked, this, [this, folder] { openFolder(folder); });
            grid->addWidget(card);
            card->show();
            m_folderCards.append(card);
        }
    }
    if (m_newFolderField->text() != m_newFolder)
        m_newFolderField->setText(m_newFolder);
    const QString target = targetPath();
    // Shown once a folder is open or named; before that there is no target to tell.
    m_projectLine->setVisible(!target.isEmpty());
    m_projectLine->setText(QStringLiteral("Projekt: ") + target);
}

void ConnectProjectSheet::refreshPeople()
{
    if (!m_inviteBox)
        return;
    QLayout* flow = m_inviteBox->layout();
    // The chips are made anew on each refresh, because both the text and the chosen account can
    // change who is invited.
    emptyLayout(flow, HeldWidgets::deletedLater);
    m_inviteChips.clear();
    const QList<kelvast::team::setup::Invite> shown = invites();
    for (const kelvast::team::setup::Invite& invite : shown) {
        auto* chip = new ConnectInviteChip(invite, m_inviteBox);
        flow->addWidget(chip);
        chip->show();
        m_inviteChips.append(chip);
    }
    // An empty box is hidden, so it takes no room below the field.
    m_inviteBox->setVisible(!shown.isEmpty());
}

// ---- the parts ---------------------------------------------------------------------

QList<ChoiceCard*> ConnectProjectSheet::accountCards() const
{
    QList<ChoiceCard*> cards;
    // Cards destroyed with their page read as null and are skipped, so the result holds living
    // widgets.
    for (const QPointer<ChoiceCard>& card : m_accountCards)
        if (card)
            cards.append(card);
    return cards;
}

QList<QuickChip*> ConnectProjectSheet::placeChips() const
{
    // Both chips or none: they are made together on the project page.
    if (!m_sharePointChip || !m_oneDriveChip)
        return {};
    return {m_sharePointChip, m_oneDriveChip};
}

QList<LinkButton*> ConnectProjectSheet::breadcrumbButtons() const
{
    QList<LinkButton*> buttons;
    // "Oben" comes first, so the button at position n cuts the path to its first n parts.
    for (const QPointer<LinkButton>& button : m_crumbs)
        if (button)
            buttons.append(button);
    return buttons;
}

QList<ChoiceCard*> ConnectProjectSheet::folderCards() const
{
    QList<ChoiceCard*> cards;
    // In the order of m_folders, which is the order of the listing without the names that start
    // with a dot.
    for (const QPointer<ChoiceCard>& card : m_folderCards)
        if (card)
            cards.append(card);
    return cards;
}

QList<QWidget*> ConnectProjectSheet::inviteChips() const
{
    QList<QWidget*> chips;
    // One chip per invitation in the order of invites(), and an empty list while another page is
    // shown.
    for (const QPointer<QWidget>& chip : m_inviteChips)
        if (chip)
            chips.append(chip);
    return chips;
}

} // namespace quorvel
