#include "Quorvel/FirstStart/FirstStartView.h"

#include "Quorvel/Brand/Buttons.h"
#include "Quorvel/Brand/Font.h"
#include "Quorvel/Brand/Palette.h"
#include "Quorvel/Brand/Symbols.h"
#include "Quorvel/Brand/Text.h"
#include "Quorvel/StepperSheet/ChoiceCards.h"
#include "Quorvel/SupportFile/SupportFile.h"
#include "core/GermanFormat.h"
#include "core/PlatformWords.h"
#include "files/SettingsTakeover.h"
#include "platform/Defaults.h"

#include <QDateTime>
#include <QFileInfo>
#include <QFuture>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace quorvel {

namespace detail_firststartview {

constexpr double explanationSize = 15;
constexpr double detailSize = 13;

QLabel* explanation(const QString& text, QWidget* parent)
{
    auto* label = makeLabel(text, Font::text(explanationSize), Palette::inkMuted(), parent);
    label->setWordWrap(true);
    return label;
}

QLabel* confirmation(const QString& text, QWidget* parent)
{
    auto* label = makeLabel(QStringLiteral("✓ ") + text, Font::text(explanationSize, Font::Weight::medium),
                            Palette::ok(), parent);
    label->setObjectName(QStringLiteral("confirmation"));
    label->setWordWrap(true);
    return label;
}

/// A title with a grey detail line below it and a grey symbol before it.
QWidget* placeLabel(const QString& title, const QString& detail, const QString& symbol, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto* icon = new QLabel(box);
    icon->setPixmap(Symbols::icon(symbol, Palette::inkMuted(), 22).pixmap(22));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* titleLabel = makeLabel(title, Font::text(explanationSize, Font::Weight::semibold), Palette::ink(), box);
    titleLabel->setObjectName(QStringLiteral("placeTitle"));
    texts->addWidget(titleLabel);
    texts->addWidget(makeLabel(detail, Font::text(detailSize), Palette::inkMuted(), box));
    row->addLayout(texts, 1);
    return box;
}

/// "macOS zeigt gleich den Ordner." with this system's words.
QString systemShowsFolder()
{
    QString system = kelvast::PlatformWords::word(QStringLiteral("macOS"));
    if (!system.isEmpty())
        system[0] = system[0].toUpper();
    return system + QStringLiteral(" zeigt gleich den Ordner. Klick dort auf „Erlauben“.");
}

const QString settingsStillMissing = QStringLiteral("Fehlen noch: Heimatzeit, Backup und OneDrive stellst du neu ein");

} // namespace detail_firststartview

FirstStartView::FirstStartView(AppBoot* boot, QWidget* parent)
    : QWidget(parent), m_boot(boot), m_places(AppBoot::storedFolderPlaces()), m_destination(SupportFile::supportFolder())
{
    setObjectName(QStringLiteral("firstStart"));
    if (boot)
        m_steps = boot->firstSteps();
    otherInstanceRunning = [] { return AppBoot::anotherInstanceRunning(); };

    Palette::fillWithPaper(this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(48, 40, 48, 32);
    outer->setSpacing(18);
    m_heading = makeLabel(QString(), Font::text(26, Font::Weight::semibold), Palette::ink(), this);
    m_heading->setObjectName(QStringLiteral("question"));
    m_heading->setWordWrap(true);
    outer->addWidget(m_heading);
    m_bodyLayout = new QVBoxLayout;
    m_bodyLayout->setSpacing(0);
    outer->addLayout(m_bodyLayout);
    m_problemLabel = makeLabel(QString(), Font::text(13), Palette::alert(), this);
    m_problemLabel->setObjectName(QStringLiteral("problem"));
    m_problemLabel->setWordWrap(true);
    outer->addWidget(m_problemLabel);
    outer->addStretch(1);
    auto* buttons = new QHBoxLayout;
    m_back = new SecondaryButton(QStringLiteral("Zurück"), this);
    m_back->setObjectName(QStringLiteral("back"));
    m_advance = new PrimaryButton(QStringLiteral("Weiter"), this);
    m_advance->setObjectName(QStringLiteral("advance"));
    buttons->addWidget(m_back);
    buttons->addStretch(1);
    buttons->addWidget(m_advance);
    outer->addLayout(buttons);
    connect(m_back, &QAbstractButton::clicked, this, &FirstStartView::goBack);
    connect(m_advance, &QAbstractButton::clicked, this, [this] {
        if (currentStep())
            advance();
        else
            finish();
    });
    rebuild();
}

QString FirstStartView::question(Step step)
{
    switch (step) {
    case Step::data:
        return QStringLiteral("Nimmst du deine Daten mit?");
    case Step::settings:
        return QStringLiteral("Nimmst du deine Einstellungen mit?");
    case Step::library:
        return QStringLiteral("Darf Quorvel an deine Bibliothek?");
    case Step::backup:
        return QStringLiteral("Darf Quorvel an dein Backup?");
    case Step::exports:
        return QStringLiteral("Darf Quorvel deinen Export-Ordner sehen?");
    }
    return {};
}

QString FirstStartView::mark(Step step)
{
    switch (step) {
    case Step::data:
        return QStringLiteral("Daten");
    case Step::settings:
        return QStringLiteral("Einstellungen");
    case Step::library:
        return QStringLiteral("Bibliothek");
    case Step::backup:
        return QStringLiteral("Backup");
    case Step::exports:
        return QStringLiteral("Export-Ordner");
    }
    return {};
}

std::optional<FirstStartView::Step> FirstStartView::currentStep() const
{
    if (m_position < 0 || m_position >= qsizetype(m_steps.size()))
        return std::nullopt;
    return m_steps[size_t(m_position)];
}

QString FirstStartView::advanceTitle() const
{
    const std::optional<Step> step = currentStep();
    if (!step)
        return QStringLiteral("Quorvel öffnen");
    if (isOptional(*step) && !isAnswered(*step))
        return QStringLiteral("Überspringen");
    return QStringLiteral("Weiter");
}

void FirstStartView::choose(DataChoice choice)
{
    m_choice = choice;
    m_problem.reset();
    m_answered.insert(Step::data);
    rebuild();
}

void FirstStartView::advance()
{
    const std::optional<Step> step = currentStep();
    if (!step || m_busy)
        return;
    if (!isOptional(*step) && !isAnswered(*step))
        return;
    if (*step == Step::data && m_choice == DataChoice::takeOver && !m_report) {
        startTakeover();
        return;
    }
    ++m_position;
    rebuild();
}

void FirstStartView::goBack()
{
    if (m_position <= 0 || m_busy)
        return;
    --m_position;
    rebuild();
}

void FirstStartView::startTakeover()
{
    const std::optional<QString> folder = AppBoot::oldDataFolder();
    if (!folder || m_busy)
        return;
    if (otherInstanceRunning && otherInstanceRunning()) {
        m_problem = QStringLiteral("Beende zuerst die alte App. Dann noch einmal.");
        rebuild();
        return;
    }
    if (FolderAccess::isReadable(*folder)) {
        runTakeover(*folder);
        return;
    }
    const AccessPlace place{Step::data, *folder};
    QPointer<FirstStartView> self(this);
    const FolderAccess::Answer answer = access().requestGrant(*folder, place.explanation(), true, std::nullopt, false);
    if (!self)
        return;
    switch (answer.kind) {
    case FolderAccess::Answer::Kind::granted:
        runTakeover(*folder);
        break;
    case FolderAccess::Answer::Kind::refused:
        m_problem = answer.message;
        rebuild();
        break;
    case FolderAccess::Answer::Kind::cancelled:
        break;
    }
}

void FirstStartView::runTakeover(const QString& folder)
{
    m_busy = true;
    m_problem.reset();
    m_answered.erase(Step::data);
    rebuild();
    const QString destination = m_destination;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QFuture<TakeoverOutcome> running = QtConcurrent::run([folder, destination, now] {
        TakeoverOutcome outcome;
        try {
            outcome.report = kelvast::DataTakeover::run(folder, destination, now);
        } catch (const kelvast::DataTakeover::Problem& problem) {
            outcome.notTheDataFolder = problem.problemCase() == kelvast::DataTakeover::Problem::Case::notTheDataFolder;
            outcome.alreadyDone = problem.problemCase() == kelvast::DataTakeover::Problem::Case::alreadyDone;
        } catch (const std::exception&) {
            // Reported below as an unfinished take-over.
        }
        return outcome;
    });
    // The boot object lives for the whole run; the screen may be gone when
    // the copy ends.
    QObject* context = m_boot ? static_cast<QObject*>(m_boot.data()) : static_cast<QObject*>(this);
    QPointer<FirstStartView> self(this);
    running.then(context, [self](const TakeoverOutcome& outcome) {
        if (self)
            self->applyOutcome(outcome);
    });
}

void FirstStartView::applyOutcome(const TakeoverOutcome& outcome)
{
    m_busy = false;
    m_answered.insert(Step::data);
    if (outcome.report) {
        m_report = outcome.report;
        adoptCopiedSettings();
    } else if (outcome.notTheDataFolder) {
        m_problem = QStringLiteral("Das ist nicht der Ordner mit deinen Daten. Gemeint ist „")
            + kelvast::DataTakeover::folderName() + QStringLiteral("“.");
    } else if (outcome.alreadyDone) {
        m_report = kelvast::DataTakeover::report(m_destination);
        adoptCopiedSettings();
    } else {
        m_problem = QStringLiteral(
            "Das Übernehmen ist nicht fertig geworden. Deine alten Daten sind unverändert. Versuch es noch einmal.");
    }
    rebuild();
    emit takeoverFinished();
}

void FirstStartView::adoptCopiedSettings()
{
    if (m_settingsImported)
        return;
    const QString copied = m_destination + QLatin1Char('/') + kelvast::SettingsTakeover::fileName();
    if (QFileInfo::exists(copied))
        importSettingsFile(copied);
    m_settingsMissing = !m_settingsImported && AppBoot::settingsWaiting();
    rebuild();
}

void FirstStartView::importSettings()
{
    const std::optional<QString> file = AppBoot::oldPreferencesFile();
    if (!file)
        return;
    // Without a readable file there is nothing a panel could change here:
    // the import reports that it cannot read it.
    importSettingsFile(*file);
}

bool FirstStartView::importSettingsFile(const QString& file)
{
    if (AppBoot::importSettings(file)) {
        m_problem.reset();
        m_settingsImported = true;
        m_settingsMissing = false;
        m_answered.insert(Step::settings);
        rebuild();
        return true;
    }
    m_problem = QStringLiteral("Die Einstellungen ließen sich nicht lesen. Die alte Datei ist unverändert.");
    rebuild();
    return false;
}

void FirstStartView::grant(const AccessPlace& place)
{
    QPointer<FirstStartView> self(this);
    const FolderAccess::Answer answer =
        access().requestGrant(place.url, place.explanation(), place.readsOnly(), std::nullopt, true);
    if (!self)
        return;
    switch (answer.kind) {
    case FolderAccess::Answer::Kind::granted:
        m_problem.reset();
        refreshGranted();
        break;
    case FolderAccess::Answer::Kind::refused:
        m_problem = answer.message;
        rebuild();
        break;
    case FolderAccess::Answer::Kind::cancelled:
        break;
    }
}

void FirstStartView::refreshGranted()
{
    for (const AccessPlace& place : m_places) {
        if (FolderAccess::canRead(place.url)) {
            m_granted.insert(place.step);
            m_answered.insert(place.step);
        }
    }
    rebuild();
}

void FirstStartView::finish()
{
    if (!m_report && m_choice == DataChoice::fresh)
        kelvast::platform::Defaults::standard().setBool(QStringLiteral("umstiegAbgelehnt"), true);
    if (m_boot)
        m_boot->startModel();
}

QList<std::pair<QString, QString>> FirstStartView::summaryRows() const
{
    using namespace detail_firststartview;
    QList<std::pair<QString, QString>> rows;
    bool hasSettingsStep = false;
    for (const Step step : m_steps) {
        QString value;
        switch (step) {
        case Step::data:
            value = m_report ? kelvast::GermanFormat::number(m_report->files) + QStringLiteral(" Dateien übernommen")
                             : QStringLiteral("Neu angefangen, die alten Daten bleiben liegen");
            break;
        case Step::settings:
            hasSettingsStep = true;
            value = m_settingsImported ? QStringLiteral("Übernommen") : settingsStillMissing;
            break;
        case Step::library:
        case Step::backup:
        case Step::exports:
            value = m_granted.count(step) ? QStringLiteral("Erlaubt")
                                          : QStringLiteral("Fragt Quorvel auf „Heute“ noch einmal");
            break;
        }
        rows.append({mark(step), value});
    }
    if (m_report && !hasSettingsStep && (m_settingsImported || m_settingsMissing))
        rows.append({QStringLiteral("Einstellungen"),
                     m_settingsImported ? QStringLiteral("Übernommen") : settingsStillMissing});
    return rows;
}

QWidget* FirstStartView::makePage(Step step)
{
    using namespace detail_firststartview;
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    switch (step) {
    case Step::data: {
        layout->addWidget(explanation(
            QStringLiteral("Quorvel kopiert den Ordner „Brevlin“ und prüft jede Datei. Er bleibt, wie er ist."), page));
        layout->addWidget(placeLabel(kelvast::DataTakeover::folderName(),
                                     QStringLiteral("Benutzerordner › Library › Application Support"),
                                     QStringLiteral("folder"), page));
        if (!m_report) {
            auto* cards = new QHBoxLayout;
            auto* takeOver = new ChoiceCard(QStringLiteral("Daten übernehmen"),
                                            QStringLiteral("Kopiert und prüft deine bisherigen Daten."),
                                            QStringLiteral("folder"),
                                            m_choice == DataChoice::takeOver, 0, nullptr, page);
            takeOver->setObjectName(QStringLiteral("takeOver"));
            auto* fresh = new ChoiceCard(
                QStringLiteral("Neu anfangen"),
                QStringLiteral("Ohne die bisherigen Daten und Einstellungen. Der alte Ordner bleibt liegen."),
                QStringLiteral("plus"), m_choice == DataChoice::fresh, 0, nullptr, page);
            fresh->setObjectName(QStringLiteral("fresh"));
            takeOver->setEnabled(!m_busy);
            fresh->setEnabled(!m_busy);
            connect(takeOver, &QAbstractButton::clicked, this, [this] { choose(DataChoice::takeOver); });
            connect(fresh, &QAbstractButton::clicked, this, [this] { choose(DataChoice::fresh); });
            cards->addWidget(takeOver);
            cards->addWidget(fresh);
            layout->addLayout(cards);
            if (m_busy)
                layout->addWidget(makeLabel(QStringLiteral("Quorvel kopiert und prüft jede Datei …"),
                                            Font::text(detailSize), Palette::inkMuted(), page));
        } else {
            layout->addWidget(confirmation(QStringLiteral("Übernommen: ")
                                               + kelvast::GermanFormat::number(m_report->files)
                                               + QStringLiteral(" Dateien. Der alte Ordner ist unverändert."),
                                           page));
            if (m_settingsImported) {
                layout->addWidget(confirmation(QStringLiteral("Deine Einstellungen sind mitgekommen."), page));
            } else if (m_settingsMissing) {
                auto* row = new QHBoxLayout;
                row->setSpacing(12);
                row->addWidget(placeLabel(QStringLiteral("Einstellungen fehlen noch"),
                                          QStringLiteral("Heimatzeit, Backup und OneDrive, bekannte Karten"),
                                          QStringLiteral("gearshape"), page));
                row->addStretch(1);
                auto* button = new SecondaryButton(QStringLiteral("Übernehmen …"), page);
                connect(button, &QAbstractButton::clicked, this, &FirstStartView::importSettings);
                row->addWidget(button);
                layout->addLayout(row);
            }
        }
        break;
    }
    case Step::settings: {
        layout->addWidget(explanation(
            QStringLiteral("Heimatzeit, Backup und bekannte Karten liegen in einer eigenen Datei. Sie ist schon markiert."),
            page));
        const std::optional<QString> file = AppBoot::oldPreferencesFile();
        layout->addWidget(placeLabel(file ? QFileInfo(*file).fileName() : QString(),
                                     QStringLiteral("Benutzerordner › Library › Preferences"),
                                     QStringLiteral("gearshape"), page));
        if (m_settingsImported) {
            layout->addWidget(confirmation(QStringLiteral("Übernommen. Die alte Datei ist unverändert."), page));
        } else {
            auto* button = new SecondaryButton(QStringLiteral("Einstellungen übernehmen …"), page);
            button->setObjectName(QStringLiteral("importSettings"));
            connect(button, &QAbstractButton::clicked, this, &FirstStartView::importSettings);
            layout->addWidget(button, 0, Qt::AlignLeft);
        }
        break;
    }
    case Step::library:
    case Step::backup:
    case Step::exports: {
        const auto found = std::find_if(m_places.cbegin(), m_places.cend(),
                                        [step](const AccessPlace& place) { return place.step == step; });
        if (found == m_places.cend())
            break;
        const AccessPlace place = *found;
        QString hint = systemShowsFolder();
        if (step == Step::library)
            hint += QStringLiteral(" Nimmst du die ganze Platte, gilt das auch für ein Backup darauf.");
        else if (step == Step::backup)
            hint += QStringLiteral(" Quorvel legt dort nur dazu und löscht nie.");
        else
            hint += QStringLiteral(" Quorvel liest dort nur deine Fassungen aus Lightroom oder DaVinci.");
        layout->addWidget(explanation(hint, page));
        layout->addWidget(placeLabel(QStringLiteral("„") + QFileInfo(place.url).fileName() + QStringLiteral("“"),
                                     place.url, QStringLiteral("externaldrive"), page));
        if (m_granted.count(step)) {
            layout->addWidget(confirmation(QStringLiteral("Erlaubt."), page));
        } else {
            auto* button = new SecondaryButton(QStringLiteral("Zugriff erlauben …"), page);
            button->setObjectName(QStringLiteral("grant"));
            connect(button, &QAbstractButton::clicked, this, [this, place] { grant(place); });
            layout->addWidget(button, 0, Qt::AlignLeft);
        }
        break;
    }
    }
    return page;
}

QWidget* FirstStartView::makeSummary()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    for (const auto& [label, value] : summaryRows()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(16);
        row->addWidget(makeLabel(label, Font::text(15, Font::Weight::semibold), Palette::ink(), page));
        auto* shown = makeLabel(value, Font::text(15), Palette::inkMuted(), page);
        shown->setObjectName(QStringLiteral("summaryValue"));
        shown->setWordWrap(true);
        row->addWidget(shown, 1);
        layout->addLayout(row);
    }
    return page;
}

void FirstStartView::rebuild()
{
    if (m_body) {
        m_body->hide();
        m_bodyLayout->removeWidget(m_body);
        m_body->deleteLater();
    }
    const std::optional<Step> step = currentStep();
    m_heading->setText(step ? question(*step) : QStringLiteral("Alles bereit."));
    m_body = step ? makePage(*step) : makeSummary();
    m_bodyLayout->addWidget(m_body);
    // A message stays until an action clears or replaces it; not on the summary.
    m_problemLabel->setText(m_problem.value_or(QString()));
    m_problemLabel->setVisible(m_problem.has_value() && step.has_value());
    m_back->setVisible(m_position > 0);
    m_back->setEnabled(!m_busy);
    m_advance->setText(advanceTitle());
    m_advance->setEnabled(!m_busy && (!step || isOptional(*step) || isAnswered(*step)));
    m_advance->updateGeometry();
}

} // namespace quorvel
