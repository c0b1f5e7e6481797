/*
 * Decides which one sheet or alert stands over the main window and keeps it in step with the
 * model. Change signals from the model's services lead to update(), which first takes down what is
 * no longer asked for and then opens at most one thing: the onboarding, else a help sheet, else
 * the first set row of the trigger table. Closing a sheet clears its request in the model and runs
 * update() again, so waiting requests follow one after another. The prompt modifiers must exist
 * before the table is made, and nothing opens until the window is visible.
 */
#include "Quorvel/KelvastApp/MainWindowSheets.h"

#include "Quorvel/AdventurePage/AdventureMergeSheet.h"
#include "Quorvel/AdventurePage/NewAdventureViews.h"
#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/AppModel/OnboardingRecord.h"
#include "Quorvel/AssignmentViews/NewAssignment/NewAssignmentSheet.h"
#include "Quorvel/BrandViews/BrandsSheet.h"
#include "Quorvel/Cards/CardSheet.h"
#include "Quorvel/CloudTargetViews/DepartureCheckViews.h"
#include "Quorvel/CollectionCreate/CollectionEditor.h"
#include "Quorvel/CollectionCreate/CollectionRecipeEditor.h"
#include "Quorvel/CollectionCreate/NewCollectionSheet.h"
#include "Quorvel/Components/FolderPrompt.h"
#include "Quorvel/Design/AppLook.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/HelpViews/HelpSheetView.h"
#include "Quorvel/KelvastApp/AutomationConfirmationSheet.h"
#include "Quorvel/LibraryViews/LibraryPartSources.h"
#include "Quorvel/Onboarding/OnboardingView.h"
#include "Quorvel/PhonePairing/PhonePairingSheet.h"
#include "Quorvel/ProjectViews/ProjectPrompt.h"
#include "Quorvel/SetupSheets/SetupSheetView.h"
#include "Quorvel/SetupSteps/SetupSheetDialog.h"
#include "Quorvel/TeamViews/AddMemberSheet.h"
#include "Quorvel/TeamViews/ConnectProjectSheet.h"
#include "Quorvel/TeamViews/TeamPostSheet.h"
#include "Quorvel/Today/NightUploadSheet.h"
#include "Quorvel/Today/SyncDetailsSheet.h"
#include "Quorvel/UnsplashStudio/UnsplashStudio.h"

#include <QEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace quorvel {

namespace detail_mainwindowsheets {

/// The assistant's one pending change. Its answers count only while the
/// pending change is still the one this sheet was built with: a replaced
/// change gets a sheet of its own, never this one's buttons.
QDialog* confirmationSheet(QWidget* window, QPointer<AppModel> model, const AutomationService::Confirmation& shown)
{
    // The id is copied because the two answers below run long after this function has returned,
    // when the reference `shown` may be gone. The model is held by a QPointer for the same reason:
    // if it is destroyed first, stillShown yields false and both buttons do nothing.
    const QUuid id = shown.id;
    const auto stillShown = [model, id] {
        return model && model->automation().confirmation() && model->automation().confirmation()->id == id;
    };
    return new AutomationConfirmationSheet(
        shown,
        [model, stillShown] {
            if (stillShown())
                model->automation().confirmPending();
        },
        [model, stillShown] {
            // Declining withdraws the pending change. If another change has taken its place
            // meanwhile, the ids differ and the newer one stays pending for its own sheet.
            if (stillShown())
                model->automation().setConfirmation(std::nullopt);
        },
        window);
}
} // namespace detail_mainwindowsheets

// Without a model no signal is connected and the trigger table stays empty, so update() finds
// nothing to open. The prompt helpers are children of this object and live as long as the table
// rows that hold pointers to them.
MainWindowSheets::MainWindowSheets(QWidget* window, AppModel* model) : QObject(window), m_window(window), m_model(model)
{
    // Every setup-sheet presentation, also those of the card sheet and the
    // settings panes, shows the setup sheets' dispatcher.
    SetupSheetView::install();
    // Which sheet shows follows the triggers.
    if (model) {
        // Before the sheets follow the prompt, so a rename prompt's name is
        // there when its alert is built.
        m_projectPrompt = new ProjectPromptModifier(model->contentPlanFaces(), this);
        m_folderPrompt =
            new FolderPromptModifier(folderPromptSource(model->libraryPagesFaces(), &model->folders()), this);
        connect(&model->windowState(), &WindowState::showsSetupChanged, this, &MainWindowSheets::update);
        connect(&model->windowState(), &WindowState::helpSheetChanged, this, &MainWindowSheets::update);
        // A table row bound to the window state opens and closes in time only if its change signal
        // is connected here, since update() does not poll. The signals share one signature, which
        // the braced list needs to have a single element type.
        for (auto changed : {&WindowState::showsNewAdventureChanged, &WindowState::mergeSourceChanged,
                             &WindowState::collectionSheetChanged, &WindowState::setupSheetChanged,
                             &WindowState::folderPromptChanged, &WindowState::projectPromptChanged,
                             &WindowState::projectMediaPickerChanged, &WindowState::showsSyncDetailsChanged,
                             &WindowState::showsDepartureCheckChanged, &WindowState::showsNightUploadChanged,
                             &WindowState::workbenchUntrustedChanged, &WindowState::showsPhonePairingChanged})
            connect(&model->windowState(), changed, this, &MainWindowSheets::update);
        connect(&model->cardRoad(), &CardRoad::cardSheetChanged, this, &MainWindowSheets::update);
        connect(&model->team(), &quorvel::TeamService::changed, this, &MainWindowSheets::update);
        connect(&model->assignments(), &AssignmentService::draftChanged, this, &MainWindowSheets::update);
        connect(&model->brands(), &BrandService::showsSheetChanged, this, &MainWindowSheets::update);
        connect(&model->unsplash(), &UnsplashService::showsStudioChanged, this, &MainWindowSheets::update);
        connect(&model->automation(), &AutomationService::secureRequestChanged, this, &MainWindowSheets::update);
        connect(&model->automation(), &AutomationService::confirmationChanged, this, &MainWindowSheets::update);
        // The rows for the folder and project prompts copy the pointers m_folderPrompt and
        // m_projectPrompt, so both must be assigned by now; a table made earlier would hold null
        // pointers.
        makeTriggers();
    }
    if (window)
        window->installEventFilter(this);
    // Catches requests set before the signals were connected. MainWindow creates this object in
    // its constructor, while it is still hidden, so there this pass opens nothing and the window's
    // Show event brings the next one.
    update();
}

// Null while no onboarding is up.
OnboardingView* MainWindowSheets::onboarding() const
{
    return m_onboarding;
}
// The dialog opened from the trigger table. The onboarding and the help sheet are kept apart from
// it, so null here does not mean that the window has no sheet.
QDialog* MainWindowSheets::current() const
{
    return m_current;
}
HelpSheetView* MainWindowSheets::help() const
{
    return m_help;
}

// Watches for the window's appearance, because update() leaves requests waiting while the window
// is hidden and no model signal need follow when it is shown.
bool MainWindowSheets::eventFilter(QObject* watched, QEvent* event)
{
    // Queued, so the sheet opens after the show has been handled and not in the middle of it. The
    // event itself is passed on: the filter only listens.
    if (watched == m_window && event->type() == QEvent::Show)
        QMetaObject::invokeMethod(this, &MainWindowSheets::update, Qt::QueuedConnection);
    return QObject::eventFilter(watched, event);
}

bool MainWindowSheets::onboardingDone()
{
    return OnboardingRecord::done();
}

// The checks run in order of weight. An explicit showsSetup wins even over a finished onboarding,
// so the setup can be opened again later. Otherwise a finished one stays away, a model without a
// library folder asks for it, and with a folder the stored record decides.
bool MainWindowSheets::onboardingPresented(const AppModel& model)
{
    if (model.windowState().showsSetup())
        return true;
    if (onboardingDone())
        return false;
    if (model.hasNoLibraryFolder())
        return true;
    return OnboardingRecord::stored();
}

// Handles the closing side alone: true changes nothing, since the onboarding appears from the
// conditions in onboardingPresented() and not from a call here.
void MainWindowSheets::setOnboardingPresented(AppModel& model, bool presented)
{
    if (presented)
        return;
    // The record is written before the flag. Clearing showsSetup can lead straight back into
    // update(), and while the record is not yet done, onboardingPresented() could still answer
    // true and bring the onboarding up again.
    OnboardingRecord::setDone();
    model.windowState().setShowsSetup(false);
}

// Brings the sheets in line with the model and may be called at any time and repeatedly: with
// nothing changed it leaves the open sheet alone. Taking down comes before the visibility check,
// so a request cleared while the window is hidden still closes its sheet; opening comes after it.
void MainWindowSheets::update()
{
    // openTrigger() is building a dialog that is not yet in m_current. A pass now would see a set
    // trigger with no dialog and build a second one, so the wish is noted and openTrigger() makes
    // up for it.
    if (m_opening) {
        m_updateAfterOpening = true;
        return;
    }
    // Counts the passes that really ran; those put off above are not included.
    ++m_updates;
    // Without a model the onboarding is not wanted, and the same goes for help below.
    const bool wantsOnboarding = m_model && onboardingPresented(*m_model);
    // Kept as a flag and an initialised value: an optional enum read after
    // the model call trips the optimiser's uninitialised-use warning.
    bool wantsHelp = false;
    HelpSheet wantedHelp = HelpSheet::tour;
    if (m_model) {
        if (const std::optional<HelpSheet> asked = m_model->windowState().helpSheet()) {
            wantsHelp = true;
            wantedHelp = *asked;
        }
    }

    if (!wantsOnboarding && m_onboarding) {
        dismissQuietly(m_onboarding);
        m_onboarding.clear();
    }
    // A help sheet gives way to the onboarding and to another help sheet.
    if (m_help && (wantsOnboarding || !wantsHelp || wantedHelp != m_help->sheet())) {
        // Taken down without clearing the request in the window state. A help sheet that had to
        // make room for the onboarding therefore comes back once the onboarding is finished, and a
        // request for another help sheet is opened further down in this same pass.
        dismissQuietly(m_help);
        m_help.clear();
    }
    // The open dialog goes when its trigger is cleared, and gives way to a
    // value of another identity.
    if (m_current) {
        // The row is looked up by name, and its identity tells a new value from the one shown. If
        // AddMemberSheet is open for one connection and addingMember changes to a second id, the
        // trigger is still set but the identities differ: the old dialog goes and the search below
        // can open one for the new id. Rows without an identity compare two empty strings and stay
        // while their flag is set.
        const auto trigger = std::find_if(m_triggers.cbegin(), m_triggers.cend(),
                                          [this](const Trigger& each) { return each.name == m_currentName; });
        if (trigger == m_triggers.cend() || !trigger->isSet() || trigger->identity() != m_currentIdentity) {
            dismissQuietly(m_current);
            m_current.clear();
        }
    }
    // A dialog that is still valid keeps its place, even when the onboarding, help or an earlier
    // row is asked for meanwhile; those wait for the update() in triggerClosed().
    if (!m_window || !m_window->isVisible() || m_current)
        return;
    if (wantsOnboarding && !m_onboarding) {
        // The first argument tells the view whether the onboarding has yet to be completed: true
        // on a first run, false when showsSetup brings it up again after it was done.
        m_onboarding = new OnboardingView(!onboardingDone(), m_model ? m_model->setupFaces() : SetupFaces{},
                                          m_model ? &m_model->cardRoad() : nullptr,
                                          m_model ? &m_model->pairing() : nullptr, m_window);
        connect(m_onboarding, &QDialog::accepted, this, &MainWindowSheets::finishOnboarding);
        AppLook::attachSheet(m_onboarding, m_window);
        m_onboarding->open();
    }
    // The onboarding goes first. A help request stays set in the window state meanwhile and is
    // served by the update() at the end of finishOnboarding().
    if (wantsHelp && !m_help && !m_onboarding) {
        m_help = new HelpSheetView(wantedHelp, m_window);
        connect(m_help, &QDialog::finished, this, &MainWindowSheets::helpClosed);
        AppLook::attachSheet(m_help, m_window);
        m_help->open();
    }
    // Table sheets wait while either of the two is up, which keeps the window to one sheet at a
    // time.
    if (m_onboarding || m_help)
        return;
    // The order of the table is the order of precedence. With BrandsSheet and CardSheet both set,
    // BrandsSheet opens, and CardSheet follows when it closes.
    for (const Trigger& trigger : m_triggers)
        if (trigger.isSet()) {
            // The loop ends after one row. openTrigger() may itself run update() and open a later
            // one, so going on from here could put a second dialog on top.
            openTrigger(trigger);
            return;
        }
}

// Builds the dialog of a row that update() has just found set; some of the build functions rely on
// that and read the value without asking again. The order is build, look, record as current,
// connect, open.
void MainWindowSheets::openTrigger(const Trigger& trigger)
{
    // Building can set off change signals. The flag spans just the build, so that update() runs
    // normally again for the clear() and open() that follow.
    m_opening = true;
    QDialog* dialog = trigger.build(m_window);
    m_opening = false;
    if (!dialog) {
        // Nothing to show for this value (it names nothing that exists): the
        // request is dropped and whatever waits behind it opens.
        m_updateAfterOpening = false;
        // A collection sheet whose id belongs to no stored collection ends here. Clearing must
        // really unset the trigger: the update() below would otherwise pick the same row again. It
        // is called directly so that the next request does not depend on the setter sending a
        // signal.
        trigger.clear();
        update();
        return;
    }
    dialog->setObjectName(trigger.name);
    dialog->setWindowModality(Qt::WindowModal);
    // The light scheme; sheets take the accent as their tint. A sheet that
    // chose its own background (paper) keeps it.
    QPalette palette = AppLook::palette();
    // isBrushSet is true when the dialog was given a window brush of its own, not when it merely
    // inherits one. That brush is the one role carried over into the palette set below.
    if (dialog->palette().isBrushSet(QPalette::Active, QPalette::Window))
        palette.setBrush(QPalette::Window, dialog->palette().brush(QPalette::Active, QPalette::Window));
    // Untinted rows keep the highlight and link colours of the application's palette; the
    // automation confirmation and the phone pairing are marked that way.
    if (trigger.tinted) {
        palette.setColor(QPalette::Highlight, Palette::accent());
        palette.setColor(QPalette::Link, Palette::accent());
    }
    dialog->setPalette(palette);
    dialog->setProperty("tinted", trigger.tinted);
    // Recorded before open(), so that an update() set off by the opening finds this dialog as the
    // current one. The name leads back to the row and the identity fixes which value is on show.
    m_current = dialog;
    m_currentName = trigger.name;
    m_currentIdentity = trigger.identity();
    // The dialog is passed along so that triggerClosed() can tell whether the one that finished is
    // still the current one.
    connect(dialog, &QDialog::finished, this, [this, dialog] { triggerClosed(dialog); });
    AppLook::attachSheet(dialog, m_window);
    dialog->open();
    // What changed while the dialog was made is looked at now that it is the
    // one shown.
    if (std::exchange(m_updateAfterOpening, false))
        update();
}

// Runs when the current dialog finishes, whether accepted or rejected. It forgets the dialog,
// clears the request it stood for and lets the next one in.
void MainWindowSheets::triggerClosed(QDialog* dialog)
{
    // A dialog that is no longer the current one must not clear a request that now belongs to its
    // successor.
    if (dialog != m_current)
        return;
    // Copies, because clearing the trigger below can run update(), and opening the next dialog
    // there overwrites both members while the loop still compares against them.
    const QString name = m_currentName;
    const QString identity = m_currentIdentity;
    // Forgotten before its trigger is cleared: an update() set off by clear() would otherwise find
    // the dialog as current with its trigger unset and dismiss it a second time.
    m_current.clear();
    // Deleted later and not at once, since this runs inside the dialog's own finished signal.
    dialog->deleteLater();
    // Closing writes the trigger back only while its value is still the one shown.
    for (const Trigger& trigger : m_triggers)
        if (trigger.name == name && trigger.isSet() && trigger.identity() == identity)
            trigger.clear();
    // Needed even when no trigger was cleared, for instance because the value had already changed:
    // whatever is set now gets its turn. If clear() has already led to a new dialog, this pass
    // leaves it in place.
    update();
}

QString MainWindowSheets::secureRequestTitle()
{
    return QStringLiteral("Claude möchte jetzt sichern");
}

// The request is the start of the sentence: "3 Karten" gives "3 Karten würden kopiert, mit der
// eingestellten Auswahl. Gelöscht oder überschrieben wird nichts." An absent request counts as
// empty text.
QString MainWindowSheets::secureRequestMessage(const std::optional<QString>& request)
{
    return request.value_or(QString()) + QStringLiteral(" würden kopiert, mit der eingestellten Auswahl. ")
        + QStringLiteral("Gelöscht oder überschrieben wird nichts.");
}

// Makes the table that update() works from. A row holds the name, whether it is set, the identity
// of its value, how to build the dialog, how to clear the request and, optionally, whether the
// sheet is tinted. A new row also needs its change signal connected in the constructor.
void MainWindowSheets::makeTriggers()
{
    using namespace detail_mainwindowsheets;
    // The functions in the table capture this QPointer by value, so a row reads as not set once
    // the model has been destroyed.
    QPointer<AppModel> model = m_model;
    // Turns a yes-or-no getter of the window state into the row's isSet function; clearFlag does
    // the same for the setter, which it calls with false.
    const auto flag = [model](bool (WindowState::*read)() const) {
        return [model, read] { return model && (model->windowState().*read)(); };
    };
    const auto clearFlag = [model](void (WindowState::*write)(bool)) {
        return [model, write] {
            if (model)
                (model->windowState().*write)(false);
        };
    };
    // For sheets that show no particular value: the empty identity is the same each time, so the
    // sheet stays until its flag is cleared.
    const auto none = [] { return QString(); };

    // Moving a row changes which request is served first when several are set at once.
    m_triggers = {
        {QStringLiteral("ConnectProjectSheet"), [model] { return model && model->team().isConnecting(); }, none,
         [model](QWidget* window) -> QDialog* {
             return new ConnectProjectSheet(model ? model->contentPlanFaces() : ContentPlanFaces{}, window);
         },
         [model] {
             if (model)
                 model->team().setConnecting(false);
         }},
        {QStringLiteral("AddMemberSheet"), [model] { return model && model->team().addingMember().has_value(); },
         [model] {
             // The id of the connection is the identity, so asking to add a member to another
             // connection replaces the sheet.
             return model && model->team().addingMember() ? model->team().addingMember()->toString() : QString();
         },
         [model](QWidget* window) -> QDialog* {
             kelvast::team::TeamConnection connection;
             if (model && model->team().addingMember()) {
                 // The id is set first so that it survives a failed lookup: if the team service
                 // has no connection with it, the sheet receives one that carries the id and is
                 // otherwise in its default state.
                 connection.id = *model->team().addingMember();
                 connection = model->team().connection(connection.id).value_or(connection);
             }
             return new AddMemberSheet(model ? &model->teamSettings() : nullptr, connection, window);
         },
         [model] {
             if (model)
                 model->team().setAddingMember(std::nullopt);
         }},
        {QStringLiteral("TeamPostSheet"), [model] { return model && model->team().selectedPost().has_value(); },
         [model] {
             // The post's id alone is the identity; a selection of the same post counts as the
             // value already shown.
             return model && model->team().selectedPost() ? model->team().selectedPost()->postID.toString() : QString();
         },
         [model](QWidget* window) -> QDialog* {
             const std::optional<TeamPostSelection> shown = model ? model->team().selectedPost() : std::nullopt;
             const TeamPostSelection selection = shown.value_or(TeamPostSelection{});
             kelvast::team::TeamConnection connection;
             // As with the member sheet, the id remains as a fallback for a connection the team
             // service does not find.
             connection.id = selection.connectionID;
             if (model)
                 connection = model->team().connection(selection.connectionID).value_or(connection);
             return new TeamPostSheet(model ? model->contentPlanFaces() : ContentPlanFaces{}, connection,
                                      selection.postID, window);
         },
         [model] {
             if (model)
                 model->team().setSelectedPost(std::nullopt);
         }},
        {QStringLiteral("NewAssignmentSheet"), [model] { return model && model->assignments().draft().has_value(); },
         [model] {
             // The draft's id, not its content: draftChanged also leads to update(), and a draft
             // that changes under the same id must not have its sheet torn down and rebuilt.
             return model && model->assignments().draft() ? model->assignments().draft()->id.toString() : QString();
         },
         [model](QWidget* window) -> QDialog* {
             return new NewAssignmentSheet(
                 model ? model->contentPlanFaces() : ContentPlanFaces{},
                 model ? model->assignments().draft().value_or(AssignmentDraft()) : AssignmentDraft(), window);
         },
         [model] {
             if (model)
                 model->assignments().setDraft(std::nullopt);
         }},
        {QStringLiteral("BrandsSheet"), [model] { return model && model->brands().showsSheet(); },
         [model] { return model && model->brands().sheet() ? model->brands().sheet()->toString() : QString(); },
         [model](QWidget* window) -> QDialog* {
             return new BrandsSheet(model ? model->contentPlanFaces() : ContentPlanFaces{},
                                    model ? &model->brands() : nullptr, model ? &model->postPublishing() : nullptr,
                                    model ? &model->postExports() : nullptr, window);
         },
         [model] {
             if (model)
                 model->brands().setShowsSheet(false);
         }},
        {QStringLiteral("UnsplashStudio"), [model] { return model && model->unsplash().showsStudio(); }, none,
         [model](QWidget* window) -> QDialog* {
             return new UnsplashStudio(model ? &model->unsplashStudio() : nullptr, model ? &model->unsplash() : nullptr,
                                       window);
         },
         [model] {
             if (model)
                 model->unsplash().setShowsStudio(false);
         }},
        {QStringLiteral("NewAdventureSheet"), flag(&WindowState::showsNewAdventure), none,
         [model](QWidget* window) -> QDialog* {
             return new NewAdventureSheet(model ? model->adventureFaces() : AdventureFaces{},
                                          model ? &model->adventurePlans() : nullptr, window);
         },
         clearFlag(&WindowState::setShowsNewAdventure)},
        {QStringLiteral("AdventureMergeSheet"),
         [model] { return model && model->windowState().mergeSource().has_value(); },
         [model] {
             // The source adventure is known by its folder; choosing another folder as the source
             // replaces the sheet.
             return model && model->windowState().mergeSource() ? model->windowState().mergeSource()->folder
                                                                : QString();
         },
         [model](QWidget* window) -> QDialog* {
             return new AdventureMergeSheet(
                 model ? model->adventureFaces() : AdventureFaces{}, model ? &model->libraryMove() : nullptr,
                 model ? model->windowState().mergeSource().value_or(kelvast::Trip{}) : kelvast::Trip{}, window);
         },
         [model] {
             if (model)
                 model->windowState().setMergeSource(std::nullopt);
         }},
        {QStringLiteral("CollectionSheet"),
         [model] { return model && model->windowState().collectionSheet().has_value(); },
         [model] {
             if (!model || !model->windowState().collectionSheet())
                 return QString();
             return model->windowState().collectionSheet()->id();
         },
         [model](QWidget* window) -> QDialog* {
             // An empty `shown` also covers a missing model, so the branches that require it to be
             // set use the model without a further check.
             const std::optional<CollectionSheet> shown = model ? model->windowState().collectionSheet() : std::nullopt;
             if (shown && shown->which == CollectionSheet::Case::create)
                 return new NewCollectionSheet(model->libraryPagesFaces(), &model->collectionFacts(), &model->folders(),
                                               &model->library(), {}, window);
             // Differs from the plain creation in handing on `adding`, where the branch above
             // passes an empty value.
             if (shown && shown->which == CollectionSheet::Case::newManual)
                 return new NewCollectionSheet(model->libraryPagesFaces(), &model->collectionFacts(), &model->folders(),
                                               &model->library(), shown->adding, window);
             // A collection whose rules a recipe can express gets the recipe
             // editor, any other the rule editor on a copy of it; an id no
             // stored collection has shows nothing.
             if (!shown)
                 return nullptr;
             // Looked up when the sheet is built, since the request carries just the id and the
             // collection may be gone by then.
             const auto collection = model->collections().collection(shown->collectionID);
             if (!collection)
                 return nullptr;
             if (QDialog* editor = CollectionRecipeEditor::make(model->libraryPagesFaces(), &model->collectionFacts(),
                                                                &model->library(), *collection, window))
                 return editor;
             return new CollectionEditor(&model->windowState(), &model->collectionFacts(), *collection, false, window);
         },
         [model] {
             if (model)
                 model->windowState().setCollectionSheet(std::nullopt);
         }},
        // One identity while any setup sheet is set: the dialog follows the
        // value itself and swaps its content, so a change neither closes it
        // nor passes for the sheet shown.
        {QStringLiteral("SetupSheetView"), [model] { return model && model->windowState().setupSheet().has_value(); },
         [] { return QStringLiteral("setup"); },
         [model](QWidget* window) -> QDialog* {
             // The callback is the way from the dialog back to the window state: a step to another
             // setup sheet is written there, and the change signal then brings the content in. An
             // empty value unsets the trigger, upon which update() takes the dialog down.
             auto* dialog = new SetupSheetDialog(
                 model ? model->setupFaces() : SetupFaces{},
                 [model](const std::optional<SetupSheet>& next) {
                     if (model)
                         model->windowState().setSetupSheet(next);
                 },
                 window);
             // The signal connected below reports later changes only, so the sheet asked for first
             // has to be presented by hand.
             if (model && model->windowState().setupSheet())
                 dialog->present(*model->windowState().setupSheet());
             // The dialog is the context object, so the connection ends with it and a later change
             // cannot reach a deleted dialog. An empty value is passed over here because closing
             // is up to update().
             if (model)
                 QObject::connect(&model->windowState(), &WindowState::setupSheetChanged, dialog, [model, dialog] {
                     if (model->windowState().setupSheet())
                         dialog->present(*model->windowState().setupSheet());
                 });
             return dialog;
         },
         [model] {
             if (model)
                 model->windowState().setSetupSheet(std::nullopt);
         }},
        {QStringLiteral("FolderPrompt"), [model] { return model && model->windowState().folderPrompt().has_value(); },
         [model] {
             // The case number stands before the folder's id, so two kinds of prompt about one
             // folder differ: case 1 on folder "ab" gives "1ab", case 2 gives "2ab", and changing
             // from one to the other builds a new dialog.
             return model && model->windowState().folderPrompt()
                 ? QString::number(int(model->windowState().folderPrompt()->which))
                     + model->windowState().folderPrompt()->folderID
                 : QString();
         },
         [prompt = m_folderPrompt](QWidget* window) -> QDialog* { return prompt->makeDialog(window); },
         [model] {
             if (model)
                 model->windowState().setFolderPrompt(std::nullopt);
         }},
        {QStringLiteral("ProjectPrompt"), [model] { return model && model->windowState().projectPrompt().has_value(); },
         [model] {
             return model && model->windowState().projectPrompt() ? model->windowState().projectPrompt()->id()
                                                                  : QString();
         },
         [prompt = m_projectPrompt](QWidget* window) -> QDialog* { return prompt->makeDialog(window); },
         [model] {
             if (model)
                 model->windowState().setProjectPrompt(std::nullopt);
         }},
        {QStringLiteral("ProjectMediaPicker"),
         [model] { return model && model->windowState().projectMediaPicker().has_value(); },
         [model] {
             return model && model->windowState().projectMediaPicker() ? model->windowState().projectMediaPicker()->id()
                                                                       : QString();
         },
         [model](QWidget* window) -> QDialog* {
             // A fresh picker for every request: nothing of an earlier one stays.
             return new ProjectMediaPicker(model->contentPlanFaces(),
                                           model->windowState().projectMediaPicker()->project, window);
         },
         [model] {
             if (model)
                 model->windowState().setProjectMediaPicker(std::nullopt);
         }},
        {QStringLiteral("CardSheet"), [model] { return model && model->cardRoad().cardSheet() != nullptr; },
         [model] {
             // The card sheet's object is its own identity, written as its address in hexadecimal:
             // an object at 0x5a10 gives "5a10". Changes inside the same object keep the sheet
             // open, a different object replaces it.
             return model && model->cardRoad().cardSheet()
                 ? QString::number(quintptr(model->cardRoad().cardSheet()), 16)
                 : QString();
         },
         [model](QWidget* window) -> QDialog* {
             return model ? new CardSheet(&model->cardRoad(), &model->cardRoad(), model->setupFaces(),
                                          model->cardRoad().cardSheet(), window)
                          : new CardSheet(nullptr, nullptr, {}, nullptr, window);
         },
         [model] {
             if (model)
                 model->cardRoad().setCardSheet(nullptr);
         }},
        {QStringLiteral("SyncDetailsSheet"), flag(&WindowState::showsSyncDetails), none,
         [model](QWidget* window) -> QDialog* {
             return new SyncDetailsSheet(model ? model->todayFaces() : TodayFaces{}, window);
         },
         clearFlag(&WindowState::setShowsSyncDetails)},
        {QStringLiteral("DepartureCheckSheet"), flag(&WindowState::showsDepartureCheck), none,
         [model](QWidget* window) -> QDialog* {
             return new DepartureCheckSheet(model ? model->todayFaces() : TodayFaces{}, window);
         },
         clearFlag(&WindowState::setShowsDepartureCheck)},
        {QStringLiteral("NightUploadSheet"), flag(&WindowState::showsNightUpload), none,
         [model](QWidget* window) -> QDialog* {
             return new NightUploadSheet(model ? model->todayFaces() : TodayFaces{}, window);
         },
         clearFlag(&WindowState::setShowsNightUpload)},
        {QStringLiteral("SecureRequestAlert"),
         [model] { return model && model->automation().secureRequest().has_value(); },
         [model] { return model ? model->automation().secureRequest().value_or(QString()) : QString(); },
         [model](QWidget* window) -> QDialog* {
             auto* box = new QMessageBox(window);
             // The request's text is put into the message as it is; as plain text, a character
             // such as "<" is displayed and not read as markup.
             box->setTextFormat(Qt::PlainText);
             box->setText(secureRequestTitle());
             box->setInformativeText(secureRequestMessage(model ? model->automation().secureRequest() : std::nullopt));
             QPushButton* secure = box->addButton(QStringLiteral("Sichern"), QMessageBox::AcceptRole);
             QPushButton* later = box->addButton(QStringLiteral("Nicht jetzt"), QMessageBox::RejectRole);
             box->setDefaultButton(secure);
             // Escape counts as "Nicht jetzt". That button needs no handler: the box finishes, and
             // triggerClosed() clears the request.
             box->setEscapeButton(later);
             connect(secure, &QPushButton::clicked, box, [model] {
                 if (model)
                     model->automation().confirmSecureRequest(model->automationLinks());
             });
             return box;
         },
         [model] {
             if (model)
                 model->automation().setSecureRequest(std::nullopt);
         }},
        {QStringLiteral("AutomationConfirmationSheet"),
         [model] { return model && model->automation().confirmation().has_value(); },
         [model] {
             // The id of the pending change, the same one that the sheet's two answers check
             // before they act.
             return model && model->automation().confirmation() ? model->automation().confirmation()->id.toString()
                                                                : QString();
         },
         [model](QWidget* window) -> QDialog* {
             return confirmationSheet(window, model, *model->automation().confirmation());
         },
         [model] {
             if (model)
                 model->automation().setConfirmation(std::nullopt);
         },
         false},
        {QStringLiteral("PhoneRequestAlert"),
         [model] { return model && model->windowState().workbenchUntrusted().has_value(); },
         [model] {
             // Device and number of changes together: "iPhone" with 3 changes gives "iPhone:3".
             // When a fourth arrives the identity becomes "iPhone:4", and the alert is built anew
             // from the current request.
             return model && model->windowState().workbenchUntrusted()
                 ? model->windowState().workbenchUntrusted()->device + QLatin1Char(':')
                     + QString::number(model->windowState().workbenchUntrusted()->changes)
                 : QString();
         },
         [model](QWidget* window) -> QDialog* {
             auto* box = new QMessageBox(window);
             box->setTextFormat(Qt::PlainText);
             const std::optional<WorkbenchDeviceRequest> request =
                 model ? model->windowState().workbenchUntrusted() : std::nullopt;
             box->setText(request ? QStringLiteral("iPhone noch nicht gekoppelt") : QString());
             box->setInformativeText(request ? request->message() : QString());
             QPushButton* pair = box->addButton(QStringLiteral("iPhone koppeln …"), QMessageBox::AcceptRole);
             QPushButton* later = box->addButton(QStringLiteral("Nicht jetzt"), QMessageBox::RejectRole);
             box->setEscapeButton(later);
             connect(pair, &QPushButton::clicked, box, [model] {
                 if (!model)
                     return;
                 // The request is dropped before the pairing is asked for. This alert stands ahead
                 // of the pairing sheet in the table, so while its trigger were still set,
                 // update() would choose it again over the pairing.
                 model->windowState().setWorkbenchUntrusted(std::nullopt);
                 model->windowState().setShowsPhonePairing(true);
             });
             return box;
         },
         [model] {
             if (model)
                 model->windowState().setWorkbenchUntrusted(std::nullopt);
         }},
        {QStringLiteral("PhonePairingSheet"), flag(&WindowState::showsPhonePairing), none,
         [model](QWidget* window) -> QDialog* {
             return new PhonePairingSheet(model ? &model->pairing() : nullptr, window);
         },
         clearFlag(&WindowState::setShowsPhonePairing), false},
    };
}

// Runs when the onboarding is accepted, and stores it as done.
void MainWindowSheets::finishOnboarding()
{
    // The sheet is already down; forget it first so that the writes below
    // cannot find it still open.
    if (m_onboarding)
        m_onboarding->deleteLater();
    m_onboarding.clear();
    if (m_model)
        setOnboardingPresented(*m_model, false);
    // Called directly because showsSetup may have been false all along, when the onboarding came
    // from a missing library folder; clearing it then changes nothing that would have to be
    // signalled.
    update();
}

// The help sheet is forgotten before its request is cleared, for the same reason as in
// triggerClosed(): an update() from the setter must not find it still there.
void MainWindowSheets::helpClosed()
{
    if (m_help)
        m_help->deleteLater();
    m_help.clear();
    if (m_model)
        m_model->windowState().setHelpSheet(std::nullopt);
    update();
}

// Takes a sheet down on behalf of the model, not of the user, so none of the handlers for closing
// run.
void MainWindowSheets::dismissQuietly(QWidget* sheet)
{
    if (!sheet)
        return;
    // Must come before hiding. Were finished still connected, triggerClosed() or helpClosed()
    // could run for a sheet being replaced, and helpClosed() would then clear the request for the
    // new help sheet.
    sheet->disconnect();
    sheet->hide();
    // Deferred, because update() can be reached from code of the very sheet that is being taken
    // down. The callers clear their own pointer right afterwards.
    sheet->deleteLater();
}

} // namespace quorvel
