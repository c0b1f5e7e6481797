/*
 * Shows the night upload as one dialog with a header pill and a single exchangeable face below it.
 * Change notices from the models, and the running face's one-second tick, lead to
 * NightUploadSheet::refresh(), which reads the night run once, updates the pill and then either
 * updates the shown face in place or swaps it through showFace(). The checklist rebuilds its whole
 * body, the running face changes its figures and renews its event list only when needed, and the
 * report stays as built until the log differs. Buttons call the models through a pointer tested at
 * the click; they do not switch faces themselves, so a new face comes from a later refresh().
 * Content that changes height ends in fit(), which sizes the dialog to it.
 */
#include "Quorvel/Today/NightUploadSheet.h"

#include "Quorvel/AppModel/TodayModel.h"
#include "Quorvel/AppModel/TodayReadings.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/StatusMark.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/FolderAccess/FolderAccess.h"
#include "Quorvel/LibraryStore/LibraryLocation.h"
#include "Quorvel/LibraryStore/LibraryReadingsModel.h"
#include "Quorvel/NightOrganize/NightOrganizeModel.h"
#include "Quorvel/NightUpload/NightRunModel.h"
#include "Quorvel/OrganizeRun/CloudOrderModel.h"
#include "Quorvel/Protection/CopyRunModel.h"
#include "Quorvel/WindowState/SelectionRequestModel.h"
#include "Quorvel/WindowState/TodayWindowModel.h"
#include "Quorvel/WorkCloud/OneDriveModel.h"
#include "core/GermanFormat.h"
#include "core/PlatformWords.h"
#include "core/RunDetached.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace quorvel {

namespace detail_nightuploadsheet {

// Draws a 14 pixel icon in a 16 pixel column, so texts beside different symbols start at the same
// x position. The icon name is also kept as a property, because the pixmap no longer tells which
// symbol it came from.
QLabel* sheetSymbol(const QString& name, const QColor& colour, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("symbol"));
    label->setProperty("symbol", name);
    label->setPixmap(Symbols::icon(name, colour, 14).pixmap(14, 14));
    label->setFixedWidth(16);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setAccessibleName(QString());
    return label;
}

// Word wrap makes the label's height depend on its width, which is why fit() asks the layout for a
// height at the sheet's width.
QLabel* sheetTitle(const QString& text, QWidget* parent)
{
    QLabel* title = makeLabel(text, Font::text(17, Font::Weight::semibold), Palette::ink(), parent);
    title->setObjectName(QStringLiteral("faceTitle"));
    title->setWordWrap(true);
    return title;
}

QLabel* sheetNote(const QString& text, QWidget* parent)
{
    QLabel* note = makeLabel(text, Font::text(12), Palette::inkMuted(), parent);
    note->setObjectName(QStringLiteral("note"));
    note->setWordWrap(true);
    return note;
}

// A missing copy run counts as idle, so the face can still offer "Jetzt vergleichen"; the click
// handler there tests the run again before using it.
bool protectionIdle(CopyRunModel* run)
{
    return !run || run->copyRunReading().idle;
}

QString macWord()
{
    return kelvast::PlatformWords::word(QStringLiteral("Mac"));
}

} // namespace detail_nightuploadsheet

using namespace detail_nightuploadsheet;

// ---- NightPreflight ------------------------------------------------------------------

NightPreflight::NightPreflight(const TodayFaces& faces, std::function<void()> close, QWidget* parent)
    : QWidget(parent), m_model(faces), m_closeSheet(std::move(close))
{
    // The model may be null. With a model, nightOrganize has to be set as well, since it is used
    // without a test; copyRun may be absent.
    TodayModel* model = faces.today;
    setObjectName(QStringLiteral("NightPreflight"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    if (model) {
        // The organize stage looks at what tonight would do.
        faces.nightOrganize->scanNightOrganize();
        // The OneDrive order check is renewed now and after every comparison.
        if (faces.copyRun)
            faces.copyRun->connectCompareChecks(this, [this] { startRefresh(); });
        // Only starts the order check. The rebuild() below draws what is known already, and the
        // finished check draws the face a second time.
        startRefresh();
    }
    rebuild();
}

// A QPointer to this face is still set while the destructor body runs, so the generation is what
// turns away an answer arriving at that point.
NightPreflight::~NightPreflight()
{
    // A refresh still computing is dropped with the face.
    ++m_refreshGeneration;
}

// Each start takes the next generation and its answer counts only while that is still the latest.
// If three starts overlap as generations 1, 2 and 3, the answers for 1 and 2 return early, and 3
// alone clears m_refreshing and rebuilds.
void NightPreflight::startRefresh()
{
    if (!m_model)
        return;
    const int generation = ++m_refreshGeneration;
    ++m_refreshes;
    m_refreshing = true;
    QPointer<NightPreflight> self(this);
    // The summary inside the future is not read here. The end of the refresh is just the moment to
    // rebuild, and rebuild() asks the night model for a new check.
    kelvast::whenFinished(this, m_model.cloudOrder()->refreshCloudOrder(),
                          [self, generation](const QFuture<std::optional<OrganizeCloudSummary>>&) {
                              if (!self || self->m_refreshGeneration != generation)
                                  return;
                              self->m_refreshing = false;
                              self->rebuild();
                          });
}

// Gathers what the check depends on (library name, whether the folder can be read, whether it lies
// on this computer), asks the night model for the check and hands the result to present(). Without
// a model it passes no check and idle as false, which gives the "Vergleicht erst …" text with the
// spinner and no action button.
void NightPreflight::rebuild()
{
    TodayModel* model = m_model;
    const LibraryReadingsModel* library = m_model.library();
    const std::optional<QString> folder = library ? library->folder() : std::nullopt;
    // A location exists only with a folder, so the name falls back to "Die SSD" and onThisComputer
    // counts as false when no folder is set.
    const std::optional<LibraryLocation> location =
        folder ? std::optional<LibraryLocation>(LibraryLocation(*folder)) : std::nullopt;
    m_libraryName = location ? location->driveName : QStringLiteral("Die SSD");
    // The test for a folder has to come first: it keeps the optional from being dereferenced while
    // empty.
    const bool reachable = folder && FolderAccess::canRead(*folder);
    // Mains power is read here, by the check, each time the face is built.
    present(model ? m_model.night()->preflight(m_libraryName, reachable, location && location->onThisComputer)
                  : std::nullopt,
            model && protectionIdle(m_model.copyRun()));
}

// Replaces the whole body instead of patching it, so every widget below m_body is new after each
// call. Pointers taken from body(), closeButton() or actionButton() are valid only until the next
// call.
void NightPreflight::present(const std::optional<kelvast::NightCheck>& shownCheck, bool idle)
{
    // On the first call m_body is null and the delete does nothing. Later it takes the old content
    // and footer buttons with it, which is why m_close and m_action are reset before anything new
    // is built.
    delete m_body;
    m_body = new NightSheetBody(this);
    m_column->addWidget(m_body);
    m_close = nullptr;
    // Has to be null here, since some cases below build no action button and the test before
    // addTrailing() would otherwise see the deleted one.
    m_action = nullptr;
    m_check = shownCheck;
    QVBoxLayout* content = m_body->content();
    QWidget* owner = m_body;

    if (m_check) {
        const kelvast::NightCheck& check = *m_check;
        // With nothing to upload, a title takes the place of the figures. The checklist still
        // follows, but the footer gets no action button: the check exists, and its bytes are below
        // 1.
        if (check.neededBytes != 0) {
            QList<KPI> figures{
                {QStringLiteral("Nach OneDrive"), kelvast::GermanFormat::bytes(check.neededBytes), KPI::Tone::plain},
                {QStringLiteral("Dateien"), kelvast::GermanFormat::number(check.neededFiles), KPI::Tone::plain},
                {QStringLiteral("Dauer"), kelvast::GermanFormat::duration(check.seconds), KPI::Tone::plain}};
            // The finish time is optional, so the strip holds three figures or four.
            if (const std::optional<KPI> finish = NightViews::finishFigure(check.finishLabel))
                figures.append(*finish);
            auto* strip = new KPIStrip(figures, owner);
            strip->setObjectName(QStringLiteral("figures"));
            // The sheet's width is fixed: a long duration or finish time
            // goes onto a second line rather than being cut.
            strip->setWrapsValues(true);
            content->addWidget(strip);
        } else {
            content->addWidget(sheetTitle(QStringLiteral("Alles ist schon in OneDrive."), owner));
        }
        // The row factory gets its own copies of the items, the model pointer and the close
        // callback. It therefore does not lean on m_check, which the next present() overwrites.
        const QList<kelvast::NightCheck::Item> items = check.items;
        const TodayFacesPointer guarded = m_model;
        const std::function<void()> closeSheet = m_closeSheet;
        auto* list = new NightRows(
            int(items.size()),
            [items, guarded, closeSheet](int index, QWidget* cell) -> QWidget* {
                using State = kelvast::NightCheck::State;
                const kelvast::NightCheck::Item& item = items[index];
                auto* line = new QWidget(cell);
                line->setObjectName(QStringLiteral("checkItem"));
                auto* row = new QHBoxLayout(line);
                row->setContentsMargins(0, 0, 0, 0);
                row->setSpacing(8);
                // Any state other than ok and warning falls through to the octagon and the alert
                // colour, so a new state would look blocked until it is given a case here.
                const QString symbol = item.state == State::ok ? QStringLiteral("checkmark.circle.fill")
                    : item.state == State::warning             ? QStringLiteral("exclamationmark.triangle.fill")
                                                               : QStringLiteral("xmark.octagon.fill");
                const QColor tint = item.state == State::ok ? Palette::ok()
                    : item.state == State::warning          ? Palette::signal()
                                                            : Palette::alert();
                row->addWidget(sheetSymbol(symbol, tint, line), 0, Qt::AlignTop);
                auto* texts = new QVBoxLayout;
                texts->setSpacing(4);
                // Only a blocked item colours its text. A warning shows in the symbol's tint alone
                // and keeps the normal ink.
                QLabel* text = makeLabel(item.text, Font::text(13),
                                         item.state == State::blocked ? Palette::alert() : Palette::ink(), line);
                text->setObjectName(QStringLiteral("text"));
                text->setWordWrap(true);
                texts->addWidget(text);
                // The link appears for a single case, the organize item in the warning state.
                // Other warnings have no page to lead to from here.
                if (item.kind == kelvast::NightCheck::Kind::organize && item.state == State::warning) {
                    auto* open = new LinkButton(QStringLiteral("Ordnen öffnen"), false, line);
                    open->setObjectName(QStringLiteral("openOrganize"));
                    QObject::connect(open, &QAbstractButton::clicked, line, [guarded, closeSheet] {
                        // The request for the organize page and the window flag need the model;
                        // closing does not, so the callback is tested separately and runs even
                        // when the model is gone.
                        if (guarded) {
                            guarded.selection()->setRequestedSelection(SidebarSelection::organize());
                            guarded.window()->setShowsNightUpload(false);
                        }
                        if (closeSheet)
                            closeSheet();
                    });
                    texts->addWidget(open, 0, Qt::AlignLeft);
                }
                row->addLayout(texts, 1);
                line->setAccessibleName(item.text);
                return line;
            },
            owner);
        list->setObjectName(QStringLiteral("checklist"));
        content->addWidget(list);
        content->addWidget(
            sheetNote(QStringLiteral(
                          "Erst aufräumen, dann Karten sichern, OneDrive ordnen und hochladen. Der Wächter schaut alle "
                          "20 Sekunden nach; nichts wird gelöscht, jede Datei nach dem Hochladen geprüft."),
                      owner));
    } else {
        // No check has two meanings, told apart by idle: nothing was compared yet and the user can
        // start it, or a comparison is under way and only the spinner shows.
        content->addWidget(
            sheetTitle(idle ? QStringLiteral("Noch nicht verglichen.") : QStringLiteral("Vergleicht erst …"), owner));
        content->addWidget(sheetNote(
            QStringLiteral("Erst danach steht fest, was nach OneDrive muss und wie lange es dauert."), owner));
        if (!idle) {
            auto* spinner = new ActivitySpinner(16, owner);
            spinner->setObjectName(QStringLiteral("spinner"));
            content->addWidget(spinner);
        }
    }

    // The footer.
    m_close = new LinkButton(QStringLiteral("Schließen"));
    m_close->setObjectName(QStringLiteral("close"));
    connect(m_close, &QAbstractButton::clicked, this, [this] {
        if (m_closeSheet)
            m_closeSheet();
    });
    m_body->addLeading(m_close);
    // Three outcomes: a check with at least one byte gives the start button, no check while idle
    // gives the compare button, and everything else leaves m_action null.
    if (m_check && m_check->neededBytes >= 1) {
        m_action = new PrimaryButton(QStringLiteral("Jetzt starten"));
        // The button stays visible but disabled when the check forbids a start or the protection
        // is busy, so the user still sees what the next step would be.
        m_action->setEnabled(m_check->canStart() && idle);
        // A copy goes into the handler, so start() receives the very check whose figures stood
        // above the button.
        const kelvast::NightCheck shown = *m_check;
        const TodayFacesPointer guarded = m_model;
        connect(m_action, &QAbstractButton::clicked, this, [guarded, shown] {
            if (guarded)
                guarded.night()->start(shown);
        });
    } else if (!m_check && idle) {
        m_action = new PrimaryButton(QStringLiteral("Jetzt vergleichen"));
        const TodayFacesPointer guarded = m_model;
        connect(m_action, &QAbstractButton::clicked, this, [guarded] {
            if (guarded)
                if (CopyRunModel* run = guarded.copyRun())
                    run->compareNow();
        });
    }
    if (m_action) {
        m_action->setObjectName(QStringLiteral("action"));
        m_body->addTrailing(m_action);
    }
    // A child added to a widget that is already visible stays hidden until it is shown. On the
    // first build the face is hidden itself, and the body appears together with it.
    if (isVisible())
        m_body->show();
    // The cast gives null when the face stands in some other window. While the sheet is still
    // constructing the face, it is not yet in the sheet's column; showFace() fits again once it
    // is.
    if (auto* sheet = qobject_cast<NightUploadSheet*>(window()))
        sheet->fit();
}

// ---- NightRunning ----------------------------------------------------------------------

NightRunning::NightRunning(const TodayFaces& faces, kelvast::NightLog log, std::function<void()> close, QWidget* parent)
    : QWidget(parent), m_model(faces), m_log(std::move(log))
{
    setObjectName(QStringLiteral("NightRunning"));
    // Read once and kept for the life of the face, because symbol, hint and buttons are chosen by
    // it. When the pause state turns, refresh() builds a new face instead of changing this one.
    m_paused = faces.night && faces.night->nightRunReadings().pausedUntil.has_value();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* body = new NightSheetBody(this);
    column->addWidget(body);
    QVBoxLayout* content = body->content();

    // Starts empty; updateFigures() at the end of the constructor fills it before the face is
    // shown.
    m_figures = new KPIStrip({}, body);
    m_figures->setObjectName(QStringLiteral("figures"));
    m_figures->setWrapsValues(true);
    // The run's figures are known when the face opens (and when it opens
    // anew for a pause): they stand there at once, not fading in from blank.
    m_figures->setEntrance(false);
    content->addWidget(m_figures);
    auto* progress = new QVBoxLayout;
    progress->setSpacing(8);
    m_track = new ProgressTrack(0, Palette::ok(), body);
    m_track->setFixedHeight(4);
    m_track->setMinimumWidth(560 - 48);
    m_track->setAccessibleName(QStringLiteral("Über Nacht hochladen"));
    progress->addWidget(m_track);
    auto* activityRow = new QHBoxLayout;
    activityRow->setSpacing(6);
    const QString symbol = m_paused ? QStringLiteral("pause.circle") : QStringLiteral("eye");
    m_activitySymbol = sheetSymbol(symbol, Palette::inkMuted(), body);
    activityRow->addWidget(m_activitySymbol, 0, Qt::AlignVCenter);
    m_activity = makeLabel(QString(), Font::text(12), Palette::inkMuted(), body);
    m_activity->setObjectName(QStringLiteral("activity"));
    activityRow->addWidget(m_activity, 1);
    m_signIn = new LinkButton(QStringLiteral("Bei OneDrive anmelden"), false, body);
    m_signIn->setObjectName(QStringLiteral("signIn"));
    m_signIn->setVisible(false);
    // The night model is fetched at the click and tested, so the button does nothing when there is
    // none.
    connect(m_signIn, &QAbstractButton::clicked, this, [this] {
        if (NightRunModel* night = m_model.night())
            night->signIn();
    });
    activityRow->addWidget(m_signIn, 0, Qt::AlignVCenter);
    progress->addLayout(activityRow);
    content->addLayout(progress);
    m_events = new NightEvents(m_log, body);
    content->addWidget(m_events);
    // Kept so that setLog() can put a new event list into the same place in this layout.
    m_content = content;
    m_hint = sheetNote(m_paused ? QStringLiteral("Lass den ") + macWord()
                               + QStringLiteral(" an und die SSD angesteckt. Arbeiten kannst du ganz normal.")
                                : QStringLiteral("Lass den ") + macWord()
                               + QStringLiteral(" am Netzteil und den Deckel offen. Er bleibt wach."),
                       body);
    m_hint->setObjectName(QStringLiteral("hint"));
    content->addWidget(m_hint);

    const TodayFacesPointer guarded = m_model;
    // A paused run gets no pause menu; m_pauseMenu and m_menu then stay null, and "Jetzt weiter"
    // is built further down instead.
    if (!m_paused) {
        m_pauseMenu = new QToolButton;
        m_pauseMenu->setObjectName(QStringLiteral("pauseMenu"));
        m_pauseMenu->setText(QStringLiteral("Pause bis …"));
        m_pauseMenu->setAutoRaise(true);
        m_pauseMenu->setPopupMode(QToolButton::InstantPopup);
        m_pauseMenu->setToolButtonStyle(Qt::ToolButtonTextOnly);
        m_pauseMenu->setFont(Font::text(13, Font::Weight::medium));
        m_menu = new QMenu(m_pauseMenu);
        // Each hour becomes an entry such as "18:00". The target time is worked out at the click
        // with the clock and zone of that moment, so a menu built hours earlier does not hand over
        // an outdated time.
        for (int hour : {18, 20, 22}) {
            QAction* entry = m_menu->addAction(QString::asprintf("%02d:00", hour));
            connect(entry, &QAction::triggered, this, [guarded, hour] {
                if (guarded)
                    guarded.night()->pause(
                        kelvast::NightCheck::next(hour, NightViewClock::now(), NightViewClock::zone()));
            });
        }
        m_pauseMenu->setMenu(m_menu);
        body->addLeading(m_pauseMenu);
    }
    m_stop = new LinkButton(QStringLiteral("Anhalten"));
    m_stop->setObjectName(QStringLiteral("stop"));
    m_stop->setToolTip(QStringLiteral("Den Lauf beenden. Der Rest kommt beim nächsten Sichern."));
    connect(m_stop, &QAbstractButton::clicked, this, [guarded] {
        if (guarded)
            guarded.night()->stop();
    });
    body->addLeading(m_stop);
    // While running, closing is the one trailing button and its text says that the run goes on.
    // While paused, the primary place belongs to "Jetzt weiter", so closing steps back to a link.
    if (!m_paused) {
        m_close = new SecondaryButton(QStringLiteral("Schließen, läuft weiter"));
    } else {
        m_close = new LinkButton(QStringLiteral("Schließen"));
        m_resume = new PrimaryButton(QStringLiteral("Jetzt weiter"));
        m_resume->setObjectName(QStringLiteral("resume"));
        connect(m_resume, &QAbstractButton::clicked, this, [guarded] {
            if (guarded)
                guarded.night()->resumeNow();
        });
    }
    m_close->setObjectName(QStringLiteral("close"));
    connect(m_close, &QAbstractButton::clicked, this, [close] {
        if (close)
            close();
    });
    body->addTrailing(m_close);
    if (m_resume)
        body->addTrailing(m_resume);

    // The timer is only prepared here and starts in showEvent(). Each timeout is passed on as
    // ticked(), which the sheet connects to refresh(); that comes back through setLog() and moves
    // the figures.
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &NightRunning::ticked);
    updateFigures();
}

// The sheet calls this on every refresh while the run goes on, so also once per second. An
// unchanged event list is left alone and only the figures are updated.
void NightRunning::setLog(const kelvast::NightLog& log)
{
    if (log.events != m_log.events) {
        // A new event: only the list is made anew, the figures stay.
        auto* events = new NightEvents(log, m_events->parentWidget());
        // replaceWidget() hands back the old layout item, which the caller owns, but leaves the
        // old widget alive. Hence two deletes, one for the item and one for the list itself.
        delete m_content->replaceWidget(m_events, events);
        delete m_events;
        m_events = events;
        if (isVisible())
            m_events->show();
    }
    // Has to follow the comparison above: stored earlier, the old and new events would be equal
    // each time and the list would not be renewed.
    m_log = log;
    updateFigures();
    if (auto* sheet = qobject_cast<NightUploadSheet*>(window()))
        sheet->fit();
}

// Reads the night model afresh instead of relying on m_log, since progress, activity and the
// sign-in state are not taken from the log.
void NightRunning::updateFigures()
{
    if (!m_model)
        return;
    const NightRunReadings night = m_model.night()->nightRunReadings();
    const qint64 uploaded = night.uploadedBytes;
    // The run's current log goes first. If the service holds none at this moment, the plan from
    // the last log given to this face stands in, so the open amount can still be worked out.
    const qint64 planned = night.log ? night.log->plannedBytes : m_log.plannedBytes;
    QList<KPI> figures{{QStringLiteral("In OneDrive"), kelvast::GermanFormat::bytes(uploaded), KPI::Tone::plain},
                       {QStringLiteral("Noch offen"),
                        kelvast::GermanFormat::bytes(NightViews::openBytes(planned, uploaded)), KPI::Tone::plain}};
    if (const std::optional<KPI> finish = NightViews::finishFigure(night.finishEstimate))
        figures.append(*finish);
    m_figures->setItems(figures);
    const double fraction = night.progress;
    m_track->setFraction(fraction);
    m_track->setAccessibleDescription(NightViews::progressValue(fraction));
    // An empty activity would leave the eye or pause symbol without a text beside it, so a fixed
    // phrase fills in.
    const QString activity = night.activity.isEmpty() ? QStringLiteral("Schaut nach …") : night.activity;
    m_activity->setText(activity);
    m_signIn->setVisible(night.needsSignIn);
}

void NightRunning::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_timer.start();
}

// Without this a closed sheet would go on refreshing every second. It also silences a face that
// showFace() has hidden but that is not deleted yet.
void NightRunning::hideEvent(QHideEvent* event)
{
    m_timer.stop();
    QWidget::hideEvent(event);
}

// ---- NightReport ---------------------------------------------------------------------

NightReport::NightReport(const TodayFaces& faces, kelvast::NightLog log, std::function<void()> close, QWidget* parent)
    : QWidget(parent), m_log(std::move(log))
{
    setObjectName(QStringLiteral("NightReport"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* body = new NightSheetBody(this);
    column->addWidget(body);
    QVBoxLayout* content = body->content();

    // Headline and detail are made once. The detail uses the time at which the face is built, and
    // as refresh() keeps a report whose log is unchanged, the wording does not move while it is
    // open.
    m_headline = sheetTitle(m_log.headline(), body);
    m_headline->setObjectName(QStringLiteral("headline"));
    m_detail = sheetNote(m_log.detail(NightViewClock::now()), body);
    m_detail->setFont(Font::text(13));
    m_detail->setObjectName(QStringLiteral("detail"));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(m_headline);
    texts->addWidget(m_detail);
    content->addLayout(texts);

    // Without failed names the whole block is left out and m_failed stays null.
    if (!m_log.failedNames.isEmpty()) {
        auto* failedBlock = new QVBoxLayout;
        failedBlock->setSpacing(8);
        failedBlock->addWidget(makeLabel(QStringLiteral("Nicht angekommen"), Font::text(12, Font::Weight::semibold),
                                         Palette::alert(), body));
        const QStringList names = m_log.failedNames;
        // Lists at most shownNames (8) names and sums up the others in one more row. With 8 names,
        // rest is 0 and there are 8 rows; with 11, listed is 8, rest is 3 and there are 9 rows,
        // the last reading "und 3 weitere".
        const qsizetype listed = std::min<qsizetype>(names.size(), shownNames);
        const qsizetype rest = names.size() - listed;
        m_failed = new NightRows(
            int(listed + (rest > 0 ? 1 : 0)),
            [names, listed, rest](int index, QWidget* cell) -> QWidget* {
                // Indices below listed are names. The one index beyond them exists only when rest
                // is above 0, so the line for the rest is not built with a zero.
                if (index < listed) {
                    QLabel* name = makeLabel(names[index], Font::text(12), Palette::ink(), cell);
                    name->setObjectName(QStringLiteral("failedName"));
                    return name;
                }
                QLabel* more =
                    makeLabel(QStringLiteral("und ") + kelvast::GermanFormat::number(rest) + QStringLiteral(" weitere"),
                              Font::text(12), Palette::inkMuted(), cell);
                more->setObjectName(QStringLiteral("rest"));
                return more;
            },
            body);
        m_failed->setObjectName(QStringLiteral("failed"));
        failedBlock->addWidget(m_failed);
        content->addLayout(failedBlock);
    }
    m_events = new NightEvents(m_log, body);
    content->addWidget(m_events);

    m_close = new LinkButton(QStringLiteral("Schließen"));
    m_close->setObjectName(QStringLiteral("close"));
    connect(m_close, &QAbstractButton::clicked, this, [close] {
        if (close)
            close();
    });
    body->addLeading(m_close);
    m_read = new PrimaryButton(QStringLiteral("Gelesen"));
    m_read->setObjectName(QStringLiteral("read"));
    const TodayFacesPointer guarded(faces);
    // Acknowledging does not close the sheet. The checklist comes back when refresh() next reads
    // the night run and finds no log.
    connect(m_read, &QAbstractButton::clicked, this, [guarded] {
        if (guarded)
            guarded.night()->clearLog();
    });
    body->addTrailing(m_read);
}

// ---- NightUploadSheet ------------------------------------------------------------------

NightUploadSheet::NightUploadSheet(const TodayFaces& faces, QWidget* parent) : QDialog(parent), m_model(faces)
{
    TodayModel* model = faces.today;
    setWindowTitle(QStringLiteral("Über Nacht hochladen"));
    setWindowModality(Qt::WindowModal);
    setFixedWidth(sheetWidth);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    // This pill is a starting value that refresh() replaces. The header must exist before that
    // call, and being added to the column first keeps it above every face added later.
    m_header = new NightSheetHeader(
        NightViews::Pill{QStringLiteral("vorher prüfen"), StatusPill::Style::neutral, std::nullopt}, this);
    m_column->addWidget(m_header);
    // Without a model nothing is connected and refresh() returns early, so the sheet keeps the
    // starting pill and shows no face.
    if (model) {
        // Everything the faces read: the run, the protection, the library,
        // the cards, OneDrive, the network and the OneDrive order check.
        const std::function<void()> request = model->connectTodayChanges(
            this, [this] { refresh(); },
            [this] {
                // Copy progress moves only the running face's figures.
                if (running())
                    refresh();
            });
        // These three sources are optional and are given the callable returned by
        // connectTodayChanges(), not refresh() itself, so their changes go through the same
        // request as the model's own.
        if (faces.oneDrive)
            faces.oneDrive->connectTransferChanges(this, request);
        if (faces.copyRun)
            faces.copyRun->connectRunChanges(this, request);
        if (faces.cloudOrder)
            faces.cloudOrder->connectCloudOrderChanges(this, request);
        // The organize line changes with the organize stage, not with every
        // file count of its survey.
        NightOrganizeModel* organize = faces.nightOrganize;
        // Holds the organize state last acted on. It sits behind a shared pointer so that the
        // handler can update it from a lambda that is not mutable, and copies of the handler share
        // one value.
        auto shownOrganize =
            std::make_shared<std::optional<kelvast::NightCheck::Organize>>(organize->nightOrganizeState());
        organize->connectNightOrganizeStage(this, [request, organize, shownOrganize] {
            std::optional<kelvast::NightCheck::Organize> now = organize->nightOrganizeState();
            // A notice that leaves the state equal ends here. Otherwise each one would delete and
            // rebuild the checklist body through refresh().
            if (now == *shownOrganize)
                return;
            *shownOrganize = std::move(now);
            request();
        });
    }
    // m_shown is still null here, so with a model this first call builds a face whatever the log
    // says.
    refresh();
}

// Makes the given face the current one. preflight(), running() and report() are casts of m_shown,
// so from here on only the getter matching the new face returns non-null.
void NightUploadSheet::showFace(QWidget* face)
{
    if (m_shown) {
        m_shown->hide();
        // Deletion waits for the event loop because the swap can be triggered from inside the old
        // face, for instance by its own ticked() signal, and that code must be able to return.
        m_shown->deleteLater();
    }
    m_shown = face;
    ++m_facesBuilt;
    m_column->addWidget(face);
    // Connected for every new running face; the connection ends when that face is destroyed.
    if (auto* running = qobject_cast<NightRunning*>(face))
        connect(running, &NightRunning::ticked, this, &NightUploadSheet::refresh);
    if (isVisible())
        face->show();
    fit();
}

// heightForWidth() gives -1 when no part of the layout depends on its width. A needed height of
// 430 gives 560 by 430; with -1 the height comes from the size hint.
void NightUploadSheet::fit()
{
    // As high as the face needs at the sheet's width.
    m_column->activate();
    const int needed = heightForWidth(sheetWidth);
    resize(sheetWidth, needed > 0 ? needed : sizeHint().height());
}

void NightUploadSheet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    fit();
}

// Picks the face from a single reading of the night run, so pill, face and pause state agree with
// each other. An unchanged face is updated in place; showFace() is called only when the kind, the
// pause state or a report's log differs.
void NightUploadSheet::refresh()
{
    if (!m_model)
        return;
    const NightRunReadings night = m_model.night()->nightRunReadings();
    const std::optional<kelvast::NightLog>& log = night.log;
    const Face face = !log ? Face::preflight : !log->outcome ? Face::running : Face::report;
    m_header->setPill(
        NightViews::pill(log, night.progress, night.pausedUntil, NightViewClock::now(), NightViewClock::zone()));
    // The faces keep copies of this callback, so it holds the sheet through a QPointer and does
    // nothing once the sheet is gone.
    const auto close = [sheet = QPointer<NightUploadSheet>(this)] {
        if (sheet)
            sheet->reject();
    };
    // Has to be worked out before m_face is overwritten. The test of m_shown matters on the first
    // call: m_face starts as preflight, and without the test a fresh sheet would call rebuild() on
    // a face that does not exist.
    const bool sameFace = m_shown && face == m_face;
    m_face = face;
    switch (face) {
    case Face::preflight:
        // Rebuilding in place does not start another OneDrive order check; that happens when the
        // face is constructed and after comparisons.
        if (sameFace)
            preflight()->rebuild();
        else
            showFace(new NightPreflight(m_model.faces(), close, this));
        break;
    case Face::running:
        if (sameFace && running()->isPaused() == night.pausedUntil.has_value())
            running()->setLog(*log);
        else
            showFace(new NightRunning(m_model.faces(), *log, close, this));
        break;
    case Face::report:
        // An equal log leaves the report untouched, so notices from other stores do not rebuild
        // it.
        if (!sameFace || report()->log() != *log)
            showFace(new NightReport(m_model.faces(), *log, close, this));
        break;
    }
}

// Escape clicks the shown face's own close button, so keyboard and mouse take the same path;
// reject() is used only when there is no such button. Return and Enter act on the report alone,
// where they mean "Gelesen".
void NightUploadSheet::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        QAbstractButton* escape = preflight() ? preflight()->closeButton()
            : running()                       ? running()->closeButton()
            : report()                        ? report()->closeButton()
                                              : nullptr;
        if (escape)
            escape->click();
        else
            reject();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (report())
            report()->readButton()->click();
        // Returning here on the other faces too keeps the key from QDialog, whose own handling can
        // click a default button; a run is not to be started or resumed that way.
        return;
    }
    QDialog::keyPressEvent(event);
}

void NightUploadSheet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::paper());
}

} // namespace quorvel
