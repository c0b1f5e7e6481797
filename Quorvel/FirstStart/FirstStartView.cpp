#include "Quorvel/FirstStart/FirstStartView.h"

#include "Quorvel/AppBoot/AppBoot.h"
#include "Quorvel/Brand/Buttons.h"
#include "Quorvel/Brand/Font.h"
#include "Quorvel/Brand/Palette.h"
#include "Quorvel/Brand/Symbols.h"
#include "Quorvel/Brand/Text.h"
#include "Quorvel/StepperSheet/ChoiceCards.h"
#include "core/GermanFormat.h"
#include "core/PlatformWords.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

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

} // namespace detail_firststartview

FirstStartView::FirstStartView(FirstStartFlow* flow, QWidget* parent) : QWidget(parent), m_flow(flow)
{
    setObjectName(QStringLiteral("firstStart"));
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
    connect(m_back, &QAbstractButton::clicked, this, [this] {
        if (m_flow)
            m_flow->goBack();
    });
    connect(m_advance, &QAbstractButton::clicked, this, [this] {
        if (!m_flow)
            return;
        if (m_flow->currentStep())
            m_flow->advance();
        else
            m_flow->finish();
    });
    if (flow)
        connect(flow, &FirstStartFlow::changed, this, &FirstStartView::rebuild);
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

QWidget* FirstStartView::makePage(Step step)
{
    using namespace detail_firststartview;
    using DataChoice = FirstStartFlow::DataChoice;
    FirstStartFlow& flow = *m_flow;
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
        if (!flow.report()) {
            auto* cards = new QHBoxLayout;
            auto* takeOver = new ChoiceCard(
                QStringLiteral("Daten übernehmen"), QStringLiteral("Kopiert und prüft deine bisherigen Daten."),
                QStringLiteral("folder"), flow.choice() == DataChoice::takeOver, 0, nullptr, page);
            takeOver->setObjectName(QStringLiteral("takeOver"));
            auto* fresh = new ChoiceCard(
                QStringLiteral("Neu anfangen"),
                QStringLiteral("Ohne die bisherigen Daten und Einstellungen. Der alte Ordner bleibt liegen."),
                QStringLiteral("plus"), flow.choice() == DataChoice::fresh, 0, nullptr, page);
            fresh->setObjectName(QStringLiteral("fresh"));
            takeOver->setEnabled(!flow.isBusy());
            fresh->setEnabled(!flow.isBusy());
            connect(takeOver, &QAbstractButton::clicked, this, [this] {
                if (m_flow)
                    m_flow->choose(DataChoice::takeOver);
            });
            connect(fresh, &QAbstractButton::clicked, this, [this] {
                if (m_flow)
                    m_flow->choose(DataChoice::fresh);
            });
            cards->addWidget(takeOver);
            cards->addWidget(fresh);
            layout->addLayout(cards);
            if (flow.isBusy())
                layout->addWidget(makeLabel(QStringLiteral("Quorvel kopiert und prüft jede Datei …"),
                                            Font::text(detailSize), Palette::inkMuted(), page));
        } else {
            layout->addWidget(confirmation(QStringLiteral("Übernommen: ")
                                               + kelvast::GermanFormat::number(flow.report()->files)
                                               + QStringLiteral(" Dateien. Der alte Ordner ist unverändert."),
                                           page));
            if (flow.settingsImported()) {
                layout->addWidget(confirmation(QStringLiteral("Deine Einstellungen sind mitgekommen."), page));
            } else if (flow.settingsMissing()) {
                auto* row = new QHBoxLayout;
                row->setSpacing(12);
                row->addWidget(placeLabel(QStringLiteral("Einstellungen fehlen noch"),
                                          QStringLiteral("Heimatzeit, Backup und OneDrive, bekannte Karten"),
                                          QStringLiteral("gearshape"), page));
                row->addStretch(1);
                auto* button = new SecondaryButton(QStringLiteral("Übernehmen …"), page);
                connect(button, &QAbstractButton::clicked, m_flow, &FirstStartFlow::importSettings);
                row->addWidget(button);
                layout->addLayout(row);
            }
        }
        break;
    }
    case Step::settings: {
        layout->addWidget(explanation(
            QStringLiteral(
                "Heimatzeit, Backup und bekannte Karten liegen in einer eigenen Datei. Sie ist schon markiert."),
            page));
        const std::optional<QString> file = AppBoot::oldPreferencesFile();
        layout->addWidget(placeLabel(file ? QFileInfo(*file).fileName() : QString(),
                                     QStringLiteral("Benutzerordner › Library › Preferences"),
                                     QStringLiteral("gearshape"), page));
        if (flow.settingsImported()) {
            layout->addWidget(confirmation(QStringLiteral("Übernommen. Die alte Datei ist unverändert."), page));
        } else {
            auto* button = new SecondaryButton(QStringLiteral("Einstellungen übernehmen …"), page);
            button->setObjectName(QStringLiteral("importSettings"));
            connect(button, &QAbstractButton::clicked, m_flow, &FirstStartFlow::importSettings);
            layout->addWidget(button, 0, Qt::AlignLeft);
        }
        break;
    }
    case Step::library:
    case Step::backup:
    case Step::exports: {
        const QList<AccessPlace>& places = flow.places();
        const auto found = std::find_if(places.cbegin(), places.cend(),
                                        [step](const AccessPlace& place) { return place.step == step; });
        if (found == places.cend())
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
        if (flow.granted().count(step)) {
            layout->addWidget(confirmation(QStringLiteral("Erlaubt."), page));
        } else {
            auto* button = new SecondaryButton(QStringLiteral("Zugriff erlauben …"), page);
            button->setObjectName(QStringLiteral("grant"));
            connect(button, &QAbstractButton::clicked, this, [this, place] {
                if (m_flow)
                    m_flow->grant(place);
            });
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
    for (const auto& [label, value] : m_flow->summaryRows()) {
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
        m_body = nullptr;
    }
    if (!m_flow) {
        m_heading->clear();
        m_problemLabel->hide();
        m_back->hide();
        m_advance->setEnabled(false);
        return;
    }
    const FirstStartFlow& flow = *m_flow;
    const std::optional<Step> step = flow.currentStep();
    m_heading->setText(step ? question(*step) : QStringLiteral("Alles bereit."));
    m_body = step ? makePage(*step) : makeSummary();
    m_bodyLayout->addWidget(m_body);
    // A message stays until an action clears or replaces it; not on the summary.
    m_problemLabel->setText(flow.problem().value_or(QString()));
    m_problemLabel->setVisible(flow.problem().has_value() && step.has_value());
    m_back->setVisible(flow.position() > 0);
    m_back->setEnabled(!flow.isBusy());
    m_advance->setText(flow.advanceTitle());
    m_advance->setEnabled(flow.canAdvance());
    m_advance->updateGeometry();
}

} // namespace quorvel
