/*
 * Shares an assignment with a team project and carries the share through. The link asks the team's
 * posts whether the entry already has one: if so a click requests the selection of that project,
 * otherwise it opens the sheet. The sheet keeps project, person and date in its own fields and
 * mirrors the answers into the stepper's trail, so both must change together. Finishing hands
 * copies of these values to the team's work service; when the entry belongs to the chosen team,
 * the new post's id is then written back into the assignment. Changes signalled by the services
 * refill the page that is currently built.
 */
#include "Quorvel/TeamViews/TeamSharing.h"

#include "Quorvel/Assignments/AssignmentCommandsModel.h"
#include "Quorvel/Assignments/AssignmentDisplayModel.h"
#include "Quorvel/Assignments/AssignmentReadingsModel.h"
#include "Quorvel/Components/GermanDate.h"
#include "Quorvel/Components/QuickDatePicker.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/Design/EmptyLayout.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/LibraryStore/LibraryReadingsModel.h"
#include "Quorvel/StepperSheet/StepperSheet.h"
#include "Quorvel/Team/TeamPostWorkModel.h"
#include "Quorvel/Team/TeamPostsModel.h"
#include "Quorvel/TeamViews/TeamViews.h"
#include "Quorvel/WindowState/SelectionRequestModel.h"
#include "core/GermanFormat.h"
#include "core/KelvastError.h"
#include "core/RunDetached.h"
#include "team/ProjectLayout.h"
#include "team/TeamPost.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <memory>
#include <utility>

namespace quorvel {

using kelvast::StepTrail;
using kelvast::team::TeamConnection;
using kelvast::team::TeamMember;
using kelvast::team::TeamPlatform;

namespace detail_teamsharing {

// These ids tie a step to its page in stepContent() and to its answer in the choose methods. A
// position would not do, because the project step can be left out, which moves the others by one.
const QString projectID = QStringLiteral("project");
const QString whoID = QStringLiteral("who");
const QString dueID = QStringLiteral("due");
const QString summit = QStringLiteral("Fertig");
const QString teamSymbol = QStringLiteral("person.2");

// Without the project step, person is step 0 and date step 1; with it they are 1 and 2. The date
// has to follow the person directly, since summaryRows() computes its index as the person's plus
// one.
QList<StepTrail::Step> steps(bool withProject)
{
    QList<StepTrail::Step> made;
    if (withProject)
        made.append({projectID, QStringLiteral("Projekt"), QStringLiteral("In welches Projekt?"), false});
    made.append({whoID, QStringLiteral("Person"), QStringLiteral("Wer macht’s?"), true});
    made.append({dueID, QStringLiteral("Termin"), QStringLiteral("Bis wann?"), true});
    return made;
}

/// The member's name as the cards show it: the display name, else the address.
QString shownName(const TeamMember& member)
{
    return member.displayName.isEmpty() ? member.email : member.displayName;
}

// Any role other than owner gets the second word, including one added to the enum later.
QString roleWord(kelvast::team::TeamRole role)
{
    return role == kelvast::team::TeamRole::owner ? QStringLiteral("Inhaber") : QStringLiteral("Bearbeitung");
}

// The column becomes the page's layout and belongs to it; fillSummary() fetches it again through
// layout().
QVBoxLayout* pageColumn(QWidget* page)
{
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    return column;
}

/// The sentence of an error a change of the assignment ended with.
QString errorSentence(const std::exception_ptr& error)
{
    // Rethrowing is how the stored exception's type is found. The pointer must not be null;
    // callers take it from std::current_exception() inside a catch block. Types without a text of
    // their own fall through to the general sentence.
    try {
        std::rethrow_exception(error);
    } catch (const kelvast::KelvastError& thrown) {
        return thrown.message();
    } catch (const std::exception& thrown) {
        return QString::fromUtf8(thrown.what());
    } catch (...) {
    }
    return QStringLiteral("Der Vorgang konnte nicht abgeschlossen werden.");
}

} // namespace detail_teamsharing

using namespace detail_teamsharing;

// ---- the link -------------------------------------------------------------------

TeamShareLink::TeamShareLink(const ContentPlanFaces& faces, AssignmentEntry entry, QWidget* parent)
    : LinkButton(QString(), false, parent), m_model(faces), m_entry(std::move(entry))
{
    setObjectName(QStringLiteral("TeamShareLink"));
    connect(this, &QAbstractButton::clicked, this, [this] { activate(); });
    if (m_model) {
        if (TeamPostsModel* posts = m_model.teamPosts()) {
            posts->connectStateChanges(this, [this] { refresh(); });
            posts->connectConnectionChanges(this, [this] { refresh(); });
        }
        if (AssignmentReadingsModel* readings = m_model.assignments())
            readings->connectEntryChanges(this, [this] { followEntries(); });
    }
    // The link is constructed with an empty text, so this first refresh gives it its label and its
    // enabled state.
    refresh();
}

void TeamShareLink::setEntry(const AssignmentEntry& entry)
{
    // Entry changes arrive here through followEntries() even when this link's own entry stayed the
    // same; the comparison spares the lookup and the new layout then.
    if (entry == m_entry)
        return;
    m_entry = entry;
    refresh();
}

void TeamShareLink::followEntries()
{
    AssignmentReadingsModel* readings = m_model.assignments();
    if (!m_model || !readings)
        return;
    // When the entry is no longer found, the link keeps the last one it knew.
    if (const std::optional<AssignmentEntry> current = readings->entry(m_entry.id()))
        setEntry(*current);
}

// For a project "Alpen" without a responsible member this gives "Alpen, zuständig: noch niemand".
QString TeamShareLink::responsibleText(const QString& projectName, const std::optional<TeamMember>& member)
{
    return projectName + QStringLiteral(", zuständig: ")
        + (member ? shownName(*member) : QStringLiteral("noch niemand"));
}

// Decides between the link's two modes. m_showsPost and m_postConnection are set together here,
// and activate() relies on them instead of looking the post up again.
void TeamShareLink::refresh()
{
    std::optional<TeamPostFound> found;
    TeamPostsModel* posts = m_model.teamPosts();
    if (posts)
        found = posts->postOf(m_entry.assignment);
    m_showsPost = found.has_value();
    if (found) {
        const auto& [connection, post] = *found;
        m_postConnection = connection.id;
        setText(QStringLiteral("Im Team: ") + kelvast::team::label(post.status));
        setToolTip(responsibleText(connection.projectName, posts->member(post.assignee, connection)));
        setEnabled(true);
    } else {
        m_postConnection.reset();
        setText(QStringLiteral("Mit dem Team teilen …"));
        setToolTip(QString());
        // A new share needs material and a format other than delivery. An existing post skips this
        // test: its link only navigates, so it stays enabled even if the material is gone.
        setEnabled(!m_entry.assignment.material.isEmpty()
                   && m_entry.assignment.format != kelvast::tasks::AssignmentFormat::delivery);
    }
    setAccessibleName(text());
    // The two modes have texts of different length, so the layout has to ask for the size again.
    updateGeometry();
    update();
}

// Returns the sheet when one is open after the call, and nullptr when the link is disabled or the
// click led to the existing post.
ShareToTeamSheet* TeamShareLink::activate()
{
    if (!m_model || !isEnabled())
        return nullptr;
    if (m_showsPost) {
        if (SelectionRequestModel* requests = m_model.selectionRequests(); requests && m_postConnection)
            requests->setRequestedSelection(SidebarSelection::team(*m_postConnection));
        return nullptr;
    }
    // A second activation gets the sheet that is already there, so the same link does not stack
    // two of them.
    if (m_sheet)
        return m_sheet;
    auto* sheet = new ShareToTeamSheet(m_model.faces(), m_entry, window());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet = sheet;
    // open() returns at once rather than waiting for the answer, so the sheet cannot live on the
    // stack and deletes itself on closing.
    sheet->open();
    return sheet;
}

// ---- the sheet ------------------------------------------------------------------

ShareToTeamSheet::ShareToTeamSheet(const ContentPlanFaces& faces, AssignmentEntry entry, QWidget* parent)
    : QDialog(parent), m_model(faces), m_entry(std::move(entry))
{
    setObjectName(QStringLiteral("ShareToTeamSheet"));
    setWindowTitle(QStringLiteral("Mit dem Team teilen"));
    setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The dialog takes the size its content asks for and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Has to run before the stepper is made: it sets m_files, m_connectionID and m_due, which the
    // finish title and the pages read.
    m_preparedTrail = prepared();
    const StepTrail trail = m_preparedTrail;
    m_stepper = new StepperSheet(
        kicker(), trail, finishTitle(m_files), QStringLiteral("Passt das so?"), sheetWidth, sheetHeight,
        [this](const std::optional<StepTrail::Step>& step) { return stepContent(step); }, this);
    m_stepper->setHidesAdvance(false);
    m_stepper->setCanCancel(true);
    m_stepper->setFinishDisabled(false);
    m_stepper->setDone(false);
    m_stepper->setSummaryLabel(std::nullopt);
    layout->addWidget(m_stepper);
    connect(m_stepper, &StepperSheet::finishRequested, this, &ShareToTeamSheet::finish);
    connect(m_stepper, &StepperSheet::cancelRequested, this, &ShareToTeamSheet::cancel);
    connect(m_stepper, &StepperSheet::trailChanged, this, [this] { refreshSelection(); });
    if (m_model) {
        if (TeamPostsModel* posts = m_model.teamPosts()) {
            // The members come from the project's state, which can arrive or change after a page
            // was built. Both fill methods return at once when their page is not the current one,
            // so calling them here needs no check.
            posts->connectStateChanges(this, [this] {
                fillMembers();
                fillSummary();
            });
            posts->connectConnectionChanges(this, [this] { fillSummary(); });
        }
        if (LibraryReadingsModel* library = m_model.library()) {
            library->connectStateChanges(this, [this] { refreshProblem(); });
            library->connectNeedsAccessChanges(this, [this] { refreshProblem(); });
        }
        // Shown from now on: nothing the service told before belongs to this share.
        if (TeamPostWorkModel* work = m_model.teamWork())
            work->clearTeamMessage();
    }
    refreshProblem();
}

// A reel goes to two platforms, every other format to Instagram alone.
QList<TeamPlatform> ShareToTeamSheet::platforms(kelvast::tasks::AssignmentFormat format)
{
    if (format == kelvast::tasks::AssignmentFormat::reel)
        return {TeamPlatform::instagram, TeamPlatform::tiktok};
    return {TeamPlatform::instagram};
}

// Only exactly one file takes the singular; 0 and 2 both use the plural form with the number in
// front.
QString ShareToTeamSheet::finishTitle(qsizetype files)
{
    if (files == 1)
        return QStringLiteral("Eine Datei teilen");
    return kelvast::GermanFormat::number(files) + QStringLiteral(" Dateien teilen");
}

std::optional<QString> ShareToTeamSheet::libraryProblem(LibraryReadingsModel::State state, bool needsAccess)
{
    // A library being scanned is there: only a missing folder or disk is a problem.
    if (state != LibraryReadingsModel::State::offline && state != LibraryReadingsModel::State::notChosen)
        return std::nullopt;
    // The access flag only picks the wording here; whether there is a problem at all was settled
    // by the state above.
    return needsAccess ? QStringLiteral("Quorvel darf die Bibliothek noch nicht lesen.")
                       : QStringLiteral("Die SSD ist nicht angesteckt.");
}

// Sets the starting answers and returns the trail that matches them. The project is the entry's
// own team if it has one, else the one linked to its adventure, else the first connected. With two
// projects and no link, the first is therefore preselected and its step already counts as
// answered, though the user can still change it.
StepTrail ShareToTeamSheet::prepared()
{
    QList<TeamConnection> connections;
    if (TeamPostsModel* posts = m_model.teamPosts(); m_model && posts) {
        connections = posts->teamConnections();
        if (m_entry.scope.isTeam()) {
            m_connectionID = m_entry.scope.teamID();
        } else {
            std::optional<TeamConnection> linked;
            if (m_entry.assignment.adventureID)
                linked = posts->linkedConnection(*m_entry.assignment.adventureID);
            if (linked)
                m_connectionID = linked->id;
            else if (!connections.isEmpty())
                m_connectionID = connections.constFirst().id;
        }
        if (AssignmentDisplayModel* display = m_model.display())
            m_files = display->materialItems(m_entry).size();
    }
    QSet<QString> answered;
    if (m_connectionID)
        answered.insert(projectID);
    // The project step appears from two connections on; with one there is nothing to choose. Its
    // id may be among the answered ones even when the step itself is left out.
    StepTrail trail(steps(connections.size() >= 2), summit, answered);
    m_due = m_entry.assignment.due;
    if (m_due)
        trail.answer(dueID, true);
    return trail;
}

const StepTrail& ShareToTeamSheet::trail() const
{
    // While the frame is being made, its first page asks for the trail it gets.
    return m_stepper ? m_stepper->trail() : m_preparedTrail;
}

QString ShareToTeamSheet::kicker() const
{
    return QStringLiteral("„") + m_entry.assignment.title + QStringLiteral("“ mit dem Team teilen");
}

QString ShareToTeamSheet::finishTitle() const
{
    return finishTitle(m_files);
}

// Gives 1 when the project step is shown and 0 when it is not; 0 is also the fallback if no step
// has the id.
qsizetype ShareToTeamSheet::whoIndex() const
{
    const QList<StepTrail::Step>& shown = trail().steps;
    for (qsizetype index = 0; index < shown.size(); ++index)
        if (shown.at(index).id == whoID)
            return index;
    return 0;
}

// The sheet holds just the project's id and looks the connection up on each call, so the texts and
// the share use what the model knows at that moment.
std::optional<TeamConnection> ShareToTeamSheet::chosenConnection() const
{
    TeamPostsModel* posts = m_model.teamPosts();
    if (!posts || !m_connectionID)
        return std::nullopt;
    return posts->teamConnection(*m_connectionID);
}

QList<TeamMember> ShareToTeamSheet::chosenMembers() const
{
    const std::optional<TeamConnection> connection = chosenConnection();
    if (!connection)
        return {};
    // A connection was found, so teamPosts() is not null here. The state itself can still be
    // missing; the list is then empty until a state change fills the page again.
    const std::shared_ptr<const kelvast::team::TeamProjectState> state = m_model.teamPosts()->projectState(*connection);
    if (!state || !state->project)
        return {};
    return state->project->members;
}

std::optional<QString> ShareToTeamSheet::summaryLine() const
{
    const std::optional<TeamConnection> connection = chosenConnection();
    if (!connection)
        return std::nullopt;
    return QStringLiteral("nach ") + connection->projectName + QStringLiteral(" · ")
        + kelvast::team::ProjectLayout::rawFolderName;
}

QList<SummaryCard::Row> ShareToTeamSheet::summaryRows() const
{
    // Stays in place when nobody was chosen and also when the chosen address is not among the
    // project's current members.
    QString who = QStringLiteral("noch offen");
    if (m_assignee)
        for (const TeamMember& member : chosenMembers())
            if (member.email == *m_assignee) {
                who = shownName(member);
                break;
            }
    // Each row carries the index of its step, the target for jumping back from the summary: 1 and
    // 2 with the project step, 0 and 1 without it.
    const int whoStep = int(whoIndex());
    return {
        {QStringLiteral("Wer"), who, whoStep},
        {QStringLiteral("Bis"), m_due ? GermanDate::weekdayDayMonth(*m_due) : QStringLiteral("ohne Termin"),
         whoStep + 1},
    };
}

// trail() hands out a const reference, so a change is made on a copy and given back whole through
// setTrail().
void ShareToTeamSheet::changeTrail(const std::function<void(StepTrail&)>& change)
{
    StepTrail changed = m_stepper->trail();
    change(changed);
    m_stepper->setTrail(changed);
}

void ShareToTeamSheet::chooseProject(const QUuid& connectionID)
{
    m_connectionID = connectionID;
    // The person was picked from the former project's members and need not exist in this one, so
    // the choice is dropped before the members and the summary are filled again.
    m_assignee.reset();
    changeTrail([](StepTrail& trail) { trail.answer(projectID, true); });
    refreshSelection();
    fillMembers();
    fillSummary();
}

void ShareToTeamSheet::chooseMember(const QString& email)
{
    // The address identifies the member from here on: it marks the card, finds the name for the
    // summary and is looked up again in finish().
    m_assignee = email;
    changeTrail([](StepTrail& trail) { trail.answer(whoID, true); });
    refreshSelection();
    fillSummary();
}

// Works in both directions: a date answers the step, while nullopt marks it unanswered again.
void ShareToTeamSheet::setDue(const std::optional<QDateTime>& due)
{
    m_due = due;
    const bool set = due.has_value();
    changeTrail([set](StepTrail& trail) { trail.answer(dueID, set); });
    // The picker exists only while the date page is the current one; on other pages there is
    // nothing to bring in line.
    if (m_datePicker)
        m_datePicker->setDate(m_due);
    fillSummary();
}

// The first reason present wins: the result of asking for access, then the last failed share, then
// the state of the library. A failed share thus stays readable even while the library is offline.
std::optional<QString> ShareToTeamSheet::shownProblem() const
{
    if (m_problem)
        return m_problem;
    if (m_shareFailure)
        return m_shareFailure;
    LibraryReadingsModel* library = m_model.library();
    if (!m_model || !library)
        return std::nullopt;
    return libraryProblem(library->state(), library->needsAccess());
}

// The button needs a library that is offline or not chosen and lacks access. Once an attempt has
// left its own problem, it is no longer offered. The false passed below has no effect, as only the
// presence of a text counts.
bool ShareToTeamSheet::offersAccess() const
{
    LibraryReadingsModel* library = m_model.library();
    return !m_problem && m_model && library && libraryProblem(library->state(), false).has_value()
        && library->needsAccess();
}

void ShareToTeamSheet::allowAccess()
{
    if (!offersAccess())
        return;
    const AccessRequestCommands access = m_model.access();
    // The request returns a sentence when it failed and nullopt otherwise, so a success also
    // clears the problem. The function may be unset and is tested before the call.
    m_problem = access.grantMissingAccess ? access.grantMissingAccess() : std::nullopt;
    refreshProblem();
}

// Must be called after a change to m_problem, m_shareFailure or the library, since the stepper
// keeps the text and action it was last given.
void ShareToTeamSheet::refreshProblem()
{
    std::optional<StepperProblemAction> action;
    if (offersAccess())
        action = StepperProblemAction{QStringLiteral("Zugriff erlauben …"), [this] { allowAccess(); }};
    m_stepper->setProblem(shownProblem(), action);
}

void ShareToTeamSheet::finish()
{
    TeamPostsModel* posts = m_model.teamPosts();
    TeamPostWorkModel* work = m_model.teamWork();
    // m_busy stops a second click from creating a second post while the first share is still
    // running.
    if (m_busy || !m_model || !posts || !work)
        return;
    const std::optional<TeamConnection> connection = chosenConnection();
    if (!connection)
        return;
    m_busy = true;
    m_stepper->setBusy(true);
    // The failure of an earlier attempt disappears as soon as a new one starts.
    m_shareFailure.reset();
    refreshProblem();

    // Everything the share needs is taken now; the sheet's later answers do not reach it.
    const std::optional<TeamMember> member = posts->member(m_assignee, *connection);
    QStringList files;
    if (AssignmentDisplayModel* display = m_model.display())
        for (const MediaItem& item : display->materialItems(m_entry))
            files.append(item.url());
    const AssignmentEntry entry = m_entry;
    const QFuture<bool> shared =
        work->sharePost(entry.assignment, files, *connection, member, m_due, platforms(entry.assignment.format));

    // The outcome continues on the services, so the new post is linked to a
    // team assignment even when the sheet went away meanwhile.
    ContentPlanFacesPointer model = m_model;
    // The continuation can run after the sheet was deleted, so it holds a guarded pointer and
    // copies and must not capture this.
    QPointer<ShareToTeamSheet> sheet(this);
    const QUuid connectionID = connection->id;
    // The service's object is the context, not the sheet; tied to the sheet, the continuation
    // would be lost with it and the assignment would stay unlinked.
    kelvast::whenFinished(
        work->teamPostWorkObject(), shared, [model, sheet, entry, connectionID](const QFuture<bool>& done) {
            // result() is read only after a cancelled future and one without a value are ruled
            // out; both count as a failed share.
            const bool succeeded = !done.isCanceled() && done.resultCount() > 0 && done.result();
            // Every path below has to call this exactly once, or an open sheet would stay busy. It
            // carries the outcome of the share, so a failure while linking still closes the sheet
            // as shared: the post exists by then.
            const auto end = [sheet, succeeded] {
                if (sheet)
                    sheet->endShare(succeeded);
            };
            // Linking applies only when the entry lies in the very team it was shared to. An entry
            // of another scope, such as team A's shared into team B's project, ends here with its
            // post but without teamPostID.
            if (!succeeded || !model || !model.teamPosts() || !model.assignmentCommands()
                || entry.scope != AssignmentScope::team(connectionID)) {
                end();
                return;
            }
            const std::optional<TeamPostFound> post = model.teamPosts()->postSharedFrom(entry.assignment.id);
            if (!post) {
                end();
                return;
            }
            const QUuid postID = post->second.id;
            AssignmentCommandsModel& assignments = *model.assignmentCommands();
            QFuture<kelvast::tasks::Assignment> linked;
            // update() can throw before it returns a future; a failure later on travels inside the
            // future and is handled in the inner continuation.
            try {
                linked = assignments.update(entry.assignment.id,
                                            [postID](kelvast::tasks::Assignment& assignment, const QString&) {
                                                assignment.teamPostID = postID;
                                            });
            } catch (...) {
                assignments.setMessage(errorSentence(std::current_exception()));
                end();
                return;
            }
            AssignmentCommandsPointer service(&assignments);
            kelvast::whenFinished(assignments.assignmentCommandsObject(), linked,
                                  [service, end](const QFuture<kelvast::tasks::Assignment>& written) {
                                      try {
                                          // The future is already finished, so this does not
                                          // block; it is called to rethrow an exception stored in
                                          // it. The copy is needed because the parameter is const.
                                          QFuture<kelvast::tasks::Assignment>(written).waitForFinished();
                                      } catch (...) {
                                          if (service)
                                              service->setMessage(errorSentence(std::current_exception()));
                                      }
                                      end();
                                  });
        });
}

// Runs on success and on failure alike. Busy is lifted first, so that after a failure the sheet
// accepts another attempt.
void ShareToTeamSheet::endShare(bool shared)
{
    m_busy = false;
    m_stepper->setBusy(false);
    if (shared) {
        accept();
        return;
    }
    // The reason stays readable in the sheet, which covers the screens that
    // show the team service's message.
    if (TeamPostWorkModel* work = m_model.teamWork())
        m_shareFailure = work->workReading().message;
    refreshProblem();
}

void ShareToTeamSheet::cancel()
{
    // Just closes the sheet. A share already handed to the service is not stopped, and its
    // continuation can still link the post.
    reject();
}

// ---- the steps ------------------------------------------------------------------

QList<ChoiceCard*> ShareToTeamSheet::projectCards() const
{
    QList<ChoiceCard*> cards;
    for (const Card& card : m_projectCards)
        if (card.card)
            cards.append(card.card);
    return cards;
}

QuickDatePicker* ShareToTeamSheet::datePicker() const
{
    return m_datePicker;
}

QList<ChoiceCard*> ShareToTeamSheet::memberCards() const
{
    QList<ChoiceCard*> cards;
    for (const Card& card : m_memberCards)
        if (card.card)
            cards.append(card.card);
    return cards;
}

QWidget* ShareToTeamSheet::stepContent(const std::optional<StepTrail::Step>& step)
{
    // The fill and selection methods tell from these members which page is current. They are
    // emptied before the new page is built, so that a later signal does not touch widgets of the
    // former one. No step means the summit, which shows the summary.
    m_projectCards.clear();
    m_memberCards.clear();
    m_memberHolder.clear();
    m_datePicker.clear();
    m_summaryPage.clear();
    m_summary.clear();
    if (!step)
        return summaryStep();
    if (step->id == projectID)
        return projectStep();
    if (step->id == whoID)
        return whoStep();
    if (step->id == dueID)
        return dueStep();
    return summaryStep();
}

QWidget* ShareToTeamSheet::projectStep()
{
    auto* page = new QWidget;
    QVBoxLayout* column = pageColumn(page);
    auto* holder = new QWidget(page);
    auto* grid = new ChoiceGrid(220, holder);
    if (TeamPostsModel* posts = m_model.teamPosts()) {
        for (const TeamConnection& connection : posts->teamConnections()) {
            auto* card = new ChoiceCard(connection.projectName, connection.driveName, teamSymbol,
                                        m_connectionID == connection.id, 96, nullptr, holder);
            card->setObjectName(QStringLiteral("project"));
            // Copied for the click handler, because the loop's reference does not outlive its
            // pass.
            const QUuid id = connection.id;
            connect(card, &QAbstractButton::clicked, this, [this, id] { chooseProject(id); });
            grid->addWidget(card);
            // The id is kept as text, the form refreshSelection() compares with.
            m_projectCards.append({card, id.toString()});
        }
    }
    column->addWidget(holder);
    column->addStretch(1);
    return page;
}

QWidget* ShareToTeamSheet::whoStep()
{
    auto* page = new QWidget;
    QVBoxLayout* column = pageColumn(page);
    auto* holder = new QWidget(page);
    // The grid installs itself as the holder's layout; fillMembers() reaches it through layout(),
    // so no pointer is kept.
    new ChoiceGrid(170, holder);
    column->addWidget(holder);
    column->addStretch(1);
    // Has to be set before fillMembers(), which returns at once without a holder.
    m_memberHolder = holder;
    fillMembers();
    return page;
}

void ShareToTeamSheet::fillMembers()
{
    if (!m_memberHolder)
        return;
    QLayout* grid = m_memberHolder->layout();
    emptyLayout(grid, HeldWidgets::deletedLater);
    // Cleared along with the grid, so that selection changes do not reach cards of the previous
    // fill.
    m_memberCards.clear();
    for (const TeamMember& member : chosenMembers()) {
        auto* avatarRow = new QWidget;
        auto* line = new QHBoxLayout(avatarRow);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(new MemberAvatar(member, 52, avatarRow), 0, Qt::AlignLeft | Qt::AlignVCenter);
        line->addStretch(1);
        auto* card = new ChoiceCard(shownName(member), roleWord(member.role), std::nullopt, m_assignee == member.email,
                                    96, avatarRow, m_memberHolder);
        card->setObjectName(QStringLiteral("member"));
        const QString email = member.email;
        connect(card, &QAbstractButton::clicked, this, [this, email] { chooseMember(email); });
        grid->addWidget(card);
        // A card added to a page already on screen does not appear at once by itself. On the first
        // fill the page is still hidden, and showing it takes the cards along.
        if (m_memberHolder->isVisible())
            card->show();
        m_memberCards.append({card, email});
    }
}

QWidget* ShareToTeamSheet::dueStep()
{
    auto* page = new QWidget;
    QVBoxLayout* column = pageColumn(page);
    auto* picker = new QuickDatePicker(
        m_due, 18, true, false, {}, [this](std::optional<QDateTime> date) { setDue(date); }, page);
    picker->setObjectName(QStringLiteral("due"));
    column->addWidget(picker, 0, Qt::AlignLeft);
    column->addStretch(1);
    m_datePicker = picker;
    return page;
}

QWidget* ShareToTeamSheet::summaryStep()
{
    auto* page = new QWidget;
    pageColumn(page);
    // Has to be set before fillSummary(), which does nothing without a page.
    m_summaryPage = page;
    fillSummary();
    return page;
}

void ShareToTeamSheet::fillSummary()
{
    if (!m_summaryPage)
        return;
    QLayout* column = m_summaryPage->layout();
    // Builds the card anew on each change instead of updating it. Emptying the column also takes
    // out the stretch at its end, which is why it is added again below.
    emptyLayout(column, HeldWidgets::deleted);
    auto* card = new SummaryCard(
        m_entry.assignment.title, summaryLine(), teamSymbol, summaryRows(),
        [this](int step) {
            // The frame moves with the navigation spring (reduced under reduce motion).
            m_stepper->jump(step);
        },
        std::nullopt, m_summaryPage);
    card->setObjectName(QStringLiteral("summary"));
    column->addWidget(card);
    if (m_summaryPage->isVisible())
        card->show();
    m_summary = card;
    // The cast holds because summaryStep() gives the page its layout through pageColumn(), which
    // makes a QVBoxLayout.
    static_cast<QVBoxLayout*>(column)->addStretch(1);
}

// Only moves the marking and rebuilds nothing, so it can run from a card's own click. Without a
// chosen project or person no card is marked, since an empty optional equals no key.
void ShareToTeamSheet::refreshSelection()
{
    for (const Card& card : std::as_const(m_projectCards))
        if (card.card)
            card.card->setSelected(m_connectionID && card.key == m_connectionID->toString());
    for (const Card& card : std::as_const(m_memberCards))
        if (card.card)
            card.card->setSelected(m_assignee == card.key);
}

} // namespace quorvel
