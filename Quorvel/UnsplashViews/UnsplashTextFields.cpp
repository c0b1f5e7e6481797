/*
 * Edits the three texts of a photo in a two-column grid and reports what the user types, while a
 * text set by the page stays silent. The two single-line fields get this from textEdited, which Qt
 * emits for user edits only; the description has no such signal and uses the m_setting flag
 * instead. Each change of the description, typed or set, also refits the height of its field.
 */
#include "Quorvel/UnsplashViews/UnsplashTextFields.h"

#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"

#include <QFontMetricsF>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace quorvel {

// Trimming comes before the emptiness check, so a title of spaces alone counts as empty. Title "
// Eiger " with an empty description gives "Eiger", with no line break after it.
QString descriptionText(const kelvast::unsplash::UnsplashPhotoMetadata& metadata)
{
    QStringList parts;
    for (const QString& part : {metadata.title.trimmed(), metadata.description.trimmed()})
        if (!part.isEmpty())
            parts.append(part);
    return parts.join(QLatin1Char('\n'));
}

namespace detail_unsplashtextfields {

QLabel* makeRowLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(Font::text(12, Font::Weight::semibold));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Palette::inkMuted());
    label->setPalette(palette);
    return label;
}

} // namespace detail_unsplashtextfields

UnsplashTextFields::UnsplashTextFields(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("UnsplashTextFields"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    grid->setColumnStretch(1, 1);

    const QFont fieldFont = Font::text(12);
    const auto label = [this](const QString& text) { return detail_unsplashtextfields::makeRowLabel(text, this); };

    m_description = new QPlainTextEdit(this);
    m_description->setObjectName(QStringLiteral("unsplashDescription"));
    m_description->setFont(fieldFont);
    m_description->setPlaceholderText(QStringLiteral("Was ist zu sehen, wo, wann"));
    m_description->setAccessibleName(QStringLiteral("Beschreibung"));
    m_description->setTabChangesFocus(true);
    m_description->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_description->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_description->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    m_place = new QLineEdit(this);
    m_place->setObjectName(QStringLiteral("unsplashPlace"));
    m_place->setFont(fieldFont);
    m_place->setPlaceholderText(QStringLiteral("z. B. Grindelwald"));
    m_place->setAccessibleName(QStringLiteral("Ort"));

    m_tags = new QLineEdit(this);
    m_tags->setObjectName(QStringLiteral("unsplashTags"));
    m_tags->setFont(fieldFont);
    m_tags->setPlaceholderText(QStringLiteral("mit Komma getrennt"));
    m_tags->setAccessibleName(QStringLiteral("Stichworte"));

    const Qt::Alignment labelAlignment = Qt::AlignRight | Qt::AlignTop;
    grid->addWidget(label(QStringLiteral("Beschreibung")), 0, 0, labelAlignment);
    grid->addWidget(m_description, 0, 1);
    grid->addWidget(label(QStringLiteral("Ort")), 1, 0, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(m_place, 1, 1);
    grid->addWidget(label(QStringLiteral("Stichworte")), 2, 0, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(m_tags, 2, 1);

    // textChanged also fires for setPlainText(), so the flag decides whether to report. The refit
    // stands outside the check because a text set by the page needs its height too.
    connect(m_description, &QPlainTextEdit::textChanged, this, [this] {
        fitDescription();
        if (!m_setting)
            emit descriptionChanged(description());
    });
    connect(m_place, &QLineEdit::textEdited, this, &UnsplashTextFields::placeChanged);
    connect(m_tags, &QLineEdit::textEdited, this, &UnsplashTextFields::tagsChanged);
    // The field starts empty and no textChanged has fired yet, so the first height is set here.
    fitDescription();
}

QString UnsplashTextFields::description() const
{
    return m_description->toPlainText();
}

QString UnsplashTextFields::place() const
{
    return m_place->text();
}

QString UnsplashTextFields::tags() const
{
    return m_tags->text();
}

// An equal text returns early, since setPlainText() would reset the cursor and the undo history,
// for example when the page hands back a text the user is still typing. The flag is up only during
// setPlainText(), whose textChanged arrives synchronously.
void UnsplashTextFields::setDescription(const QString& text)
{
    if (text == description())
        return;
    m_setting = true;
    m_description->setPlainText(text);
    m_setting = false;
}

// setText() does not emit textEdited, so no flag is needed.
void UnsplashTextFields::setPlace(const QString& text)
{
    m_place->setText(text);
}

void UnsplashTextFields::setTags(const QString& text)
{
    m_tags->setText(text);
}

void UnsplashTextFields::fitDescription()
{
    // The field grows with its text from two to four lines, then scrolls.
    const QFontMetricsF metrics(m_description->font());
    // For a QPlainTextEdit the document height counts lines, wrapped ones included, not pixels. An
    // empty field gives 1 and is raised to 2; seven lines are cut to 4.
    const int lines = std::clamp(int(m_description->document()->size().height()), minimumLines, maximumLines);
    const QMargins margins = m_description->contentsMargins();
    const double frame = 2 * (m_description->document()->documentMargin() + m_description->frameWidth());
    // With 2 lines of spacing 15, a document margin of 4 and a frame of 1, this is 2 * 15 + 2 * (4
    // + 1) = 40, plus the contents margins. Rounding up keeps the last line whole.
    const int height = int(std::ceil(lines * metrics.lineSpacing() + frame)) + margins.top() + margins.bottom();
    m_description->setFixedHeight(height);
}

} // namespace quorvel
