/*
 * Shows the opening step: a lead sentence, three numbered rows and a note, with the rows coming in
 * one after another. The constructor builds the whole layout with the rows hidden but already
 * taking up their space. The first show event calls reveal(), which either puts the rows in place
 * at once or sets one timer per row. Each timer calls showRows(), which starts that row's own
 * animation.
 */
#include "Quorvel/OrganizePage/OrganizeWizardIntro.h"

#include "Quorvel/Components/SymbolGlyph.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Text.h"
#include "core/PlatformWords.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace detail_organizewizardintro {

/// One numbered row: revealed by its `reveal` property (0 hidden and 6 px
/// lower, 1 in place); its place in the layout never changes.
class IntroRow : public QWidget {
public:
    // Builds number badge, heading and text side by side and leaves the row hidden. The rule flag
    // asks for a hairline along the lower edge.
    IntroRow(int number, const QString& title, const QString& text, bool rule, QWidget* parent)
        : QWidget(parent), m_rule(rule)
    {
        m_row = new QHBoxLayout(this);
        m_row->setSpacing(12);
        auto* badge = new QLabel(QString::number(number), this);
        badge->setFont(Font::text(11, Font::Weight::semibold));
        badge->setAlignment(Qt::AlignCenter);
        badge->setFixedSize(20, 20);
        badge->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 10px; }")
                                 .arg(Palette::css(Palette::ink()), Palette::css(Palette::paper())));
        m_row->addWidget(badge, 0, Qt::AlignTop);
        QLabel* heading = makeLabel(title, Font::text(14, Font::Weight::semibold), Palette::ink(), this);
        heading->setFixedWidth(110);
        m_row->addWidget(heading, 0, Qt::AlignTop);
        QLabel* body = makeLabel(text, Font::text(13), Palette::inkMuted(), this);
        body->setWordWrap(true);
        m_row->addWidget(body, 1, Qt::AlignTop);
        // Joins the three labels into one name for screen readers, such as "2, Umziehen, Du wählst
        // …".
        setAccessibleName(QString::number(number) + QStringLiteral(", ") + title + QStringLiteral(", ") + text);
        m_effect = new QGraphicsOpacityEffect(this);
        setGraphicsEffect(m_effect);
        // Comes after m_row and m_effect are set, because setReveal() uses both.
        setReveal(0);
        QObject::connect(&m_animation, &QVariantAnimation::valueChanged, this,
                         [this](const QVariant& value) { setReveal(value.toDouble()); });
    }

    /// Moves the row into place with the standard spring.
    void appear() { Motion::run(m_animation, Motion::pick(Motion::gentle), m_reveal, 1.0); }

    double reveal() const { return m_reveal; }
    // Shifts the content by moving height between the top and bottom margins. Their sum stays 24,
    // so the row's height does not change and its neighbours stay put: reveal 0 gives 18 and 6,
    // 0.5 gives 15 and 9, 1 gives 12 and 12. A spring value of 1.1 gives 11 and 13, a slight
    // overshoot upwards, while the opacity is clamped to 1.
    void setReveal(double reveal)
    {
        m_reveal = reveal;
        m_effect->setOpacity(std::clamp(reveal, 0.0, 1.0));
        // At full reveal the effect is switched off instead of removed, so the row paints directly
        // and m_effect stays valid for later calls.
        m_effect->setEnabled(reveal < 1.0);
        const int offset = int(std::lround(6 * (1 - reveal)));
        m_row->setContentsMargins(0, 12 + offset, 0, 12 - offset);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!m_rule)
            return;
        QPainter painter(this);
        // Drawn at the widget's edge, outside the margins, so the line fades in with the row but
        // does not shift with its content.
        painter.fillRect(QRect(0, height() - 1, width(), 1), Palette::hairline());
    }

private:
    bool m_rule;
    double m_reveal = 0;
    QHBoxLayout* m_row = nullptr;
    QGraphicsOpacityEffect* m_effect = nullptr;
    QVariantAnimation m_animation;
};

} // namespace detail_organizewizardintro

using namespace detail_organizewizardintro;

QString OrganizeWizardIntro::leadSentence(const std::optional<QString>& drive)
{
    // A given drive name appears in German quotation marks; without one the sentence says "SSD"
    // unquoted.
    return QStringLiteral("Quorvel bringt ") + kelvast::PlatformWords::word(QStringLiteral("Mac"))
        + QStringLiteral(" und ") + (drive ? QStringLiteral("„") + *drive + QStringLiteral("“") : QStringLiteral("SSD"))
        + QStringLiteral(" in eine Ordnung und hält sie.");
}

const QList<std::pair<QString, QString>>& OrganizeWizardIntro::rows()
{
    // Built at the first call and kept for the rest of the program, so the returned reference
    // stays valid and repeated calls in a loop copy nothing.
    static const QList<std::pair<QString, QString>> rows{
        {QStringLiteral("Prüfen"),
         QStringLiteral("Erledigt: Quorvel hat gelesen, wo Fotos, Videos, Projekte und Kataloge liegen.")},
        {QStringLiteral("Umziehen"),
         QStringLiteral("Du wählst eine Vorlage. Ordner und Aufnahmen ziehen an ihren Platz, Datenmüll und "
                        "Doppeltes kommen in den Papierkorb.")},
        {QStringLiteral("Überwachen"), QStringLiteral("Danach prüft Ordnen einmal die Woche von selbst, nur lesen.")},
    };
    return rows;
}

QString OrganizeWizardIntro::safetyNote()
{
    return QStringLiteral("Nichts wird gelöscht, alles lässt sich zurücknehmen. Vor dem Start siehst du jede Zeile, "
                          "danach steht, was du in Lightroom und DaVinci einmal neu verknüpfst.");
}

OrganizeWizardIntro::OrganizeWizardIntro(std::optional<QString> drive, QWidget* parent)
    : QWidget(parent), m_drive(std::move(drive))
{
    setObjectName(QStringLiteral("organizeWizardIntro"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(24);
    m_lead = makeLabel(leadSentence(m_drive), Font::text(19, 600.0), Palette::ink(), this);
    m_lead->setWordWrap(true);
    column->addWidget(m_lead);
    auto* rowsBox = new QWidget(this);
    auto* rowsColumn = new QVBoxLayout(rowsBox);
    rowsColumn->setContentsMargins(0, 0, 0, 0);
    rowsColumn->setSpacing(0);
    // The hairline above the first row. The rows draw theirs at the bottom, so this edge needs a
    // widget of its own, and it stands there before the rows fade in.
    auto* top = new QWidget(rowsBox);
    top->setFixedHeight(1);
    top->setStyleSheet(QStringLiteral("background: %1;").arg(Palette::css(Palette::hairline())));
    rowsColumn->addWidget(top);
    for (int i = 0; i < rows().size(); ++i) {
        // Numbers start at 1, and the last row gets no rule: with three rows, the first two draw
        // one.
        auto* row = new IntroRow(i + 1, rows()[i].first, rows()[i].second, i < rows().size() - 1, rowsBox);
        rowsColumn->addWidget(row);
        m_rows.append(row);
    }
    column->addWidget(rowsBox);
    auto* note = new QWidget(this);
    auto* noteRow = new QHBoxLayout(note);
    noteRow->setContentsMargins(0, 0, 0, 0);
    noteRow->setSpacing(6);
    noteRow->addWidget(
        new SymbolGlyph(QStringLiteral("checkmark.shield"), 12, Palette::inkMuted(), QSize(16, 16), note), 0,
        Qt::AlignTop);
    QLabel* noteText = makeLabel(safetyNote(), Font::text(12), Palette::inkMuted(), note);
    noteText->setWordWrap(true);
    noteRow->addWidget(noteText, 1);
    column->addWidget(note);
    column->addStretch();
}

double OrganizeWizardIntro::rowReveal(int index) const
{
    // value() gives null for an index outside the list, which turns into a reveal of 0. The cast
    // holds because the constructor appends only IntroRow objects.
    auto* row = static_cast<IntroRow*>(m_rows.value(index));
    return row ? row->reveal() : 0.0;
}

void OrganizeWizardIntro::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The rows come in once; showing the step again leaves them as they are.
    if (m_revealed)
        return;
    m_revealed = true;
    reveal();
}

void OrganizeWizardIntro::reveal()
{
    if (ReduceMotion::isOn()) {
        // The 3 here and in the loop below stands for the number of entries in rows(). Both must
        // change with that list, since a fourth row would otherwise stay at reveal 0.
        m_shown = 3;
        for (QWidget* row : std::as_const(m_rows))
            static_cast<IntroRow*>(row)->setReveal(1);
        return;
    }
    for (int k = 1; k <= 3; ++k)
        QTimer::singleShot(k * revealStepMs, this, [this, k] { showRows(k); });
}

void OrganizeWizardIntro::showRows(int count)
{
    // The count never goes back, even if a smaller one arrives late. Only the row at count - 1 is
    // started, so showRows(2) moves the second row and relies on an earlier call for the first.
    m_shown = std::max(m_shown, count);
    auto* row = static_cast<IntroRow*>(m_rows.value(count - 1));
    if (row)
        row->appear();
}

} // namespace quorvel
