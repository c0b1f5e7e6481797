#include "Quorvel/CropEditor/FormatBar.h"

#include "Quorvel/AssignmentViews/AssignmentWiring.h"
#include "Quorvel/Assignments/AssignmentCommandsModel.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/StatusMark.h"
#include "Quorvel/Design/Surface.h"
#include "Quorvel/Design/Text.h"
#include "core/RelativePath.h"

#include <QComboBox>
#include <QFontMetricsF>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QUuid>

#include <cmath>

namespace quorvel {

using kelvast::AspectFormat;
using kelvast::CropProposal;
using kelvast::UnitRect;

// ---- format button -----------------------------------------------------------------

FormatButton::FormatButton(const AspectFormat& format, QWidget* parent) : QAbstractButton(parent), m_id(format.id)
{
    setText(format.id);
    setToolTip(format.use);
    setAccessibleName(format.id);
    setAccessibleDescription(format.use);
    setCheckable(false);
    setFont(Font::text(12, Font::Weight::semibold));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void FormatButton::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

QSize FormatButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    return QSize(int(std::ceil(metrics.horizontalAdvance(m_id))) + 20, int(std::ceil(metrics.height())) + 8);
}

void FormatButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.45);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_selected ? Palette::ink() : Palette::well());
    painter.drawPath(capsuleShape(QRectF(rect())));
    painter.setPen(m_selected ? Palette::paper() : Palette::ink());
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, m_id);
}

// ---- the rules ---------------------------------------------------------------------

std::optional<QString> FormatBar::safeZoneWarning(const std::optional<CropProposal>& proposal, const QString& profileID)
{
    const std::optional<kelvast::SafeZoneProfile> profile = kelvast::SafeZoneProfile::profile(profileID);
    if (!profile || !proposal || !proposal->subject)
        return std::nullopt;
    const std::optional<kelvast::CropSuggestion> crop = proposal->crop(AspectFormat::story().id);
    if (!crop || !(crop->rect.width > 0) || !(crop->rect.height > 0))
        return std::nullopt;
    const std::optional<UnitRect> visible = crop->rect.intersection(*proposal->subject);
    if (!visible)
        return std::nullopt;
    const UnitRect& c = crop->rect;
    const UnitRect inCrop{(visible->x - c.x) / c.width, (visible->y - c.y) / c.height, visible->width / c.width,
                          visible->height / c.height};
    const QList<kelvast::SafeZoneConflict> conflicts = profile->conflicts(inCrop, threshold);
    if (conflicts.isEmpty())
        return std::nullopt;
    return conflicts.first().message();
}

std::optional<FormatBar::Adoption> FormatBar::cropAdoption(const std::optional<CropProposal>& proposal,
                                                           const std::optional<QString>& format,
                                                           const std::optional<QString>& file, const QString& profileID)
{
    if (!format || !file || !proposal)
        return std::nullopt;
    const std::optional<kelvast::CropSuggestion> crop = proposal->crop(*format);
    if (!crop)
        return std::nullopt;
    const std::optional<kelvast::RelativePath> path = kelvast::RelativePath::strict(*file);
    if (!path)
        return std::nullopt;
    std::optional<QString> profile;
    if (*format == AspectFormat::story().id && kelvast::SafeZoneProfile::profile(profileID))
        profile = profileID;
    return Adoption{kelvast::tasks::BriefingCrop(*path, *format, crop->rect), profile};
}

QString FormatBar::statusText(const Values& values, const std::optional<QString>& format, bool hasReset)
{
    if (values.isWorking)
        return searchingText;
    if (!values.proposal && values.unreachable)
        return unreachableText;
    if (values.isAdjusted && hasReset)
        return adjustedText;
    if (format && values.proposal && !values.proposal->subject)
        return noSubjectText;
    if (!format && values.proposal)
        return chooseText;
    return {};
}

std::pair<QString, bool> FormatBar::verdict(const std::optional<CropProposal>& proposal, const QString& profileID)
{
    if (const std::optional<QString> warning = safeZoneWarning(proposal, profileID))
        return {*warning, true};
    if (!profileID.isEmpty() && proposal && proposal->subject)
        return {freeText, false};
    return {{}, false};
}

// ---- the bar -----------------------------------------------------------------------

FormatBar::FormatBar(const ContentPlanFaces& faces, QWidget* parent) : QWidget(parent), m_model(faces)
{
    setObjectName(QStringLiteral("FormatBar"));
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(10);
    for (const AspectFormat& entry : AspectFormat::all()) {
        auto* button = new FormatButton(entry, this);
        connect(button, &QAbstractButton::clicked, this, [this, id = entry.id] { tap(id); });
        m_buttons.append(button);
        m_row->addWidget(button);
    }
    auto* status = new QWidget(this);
    auto* statusRow = new QHBoxLayout(status);
    statusRow->setContentsMargins(0, 0, 0, 0);
    statusRow->setSpacing(6);
    m_spinner = new ActivitySpinner(12, status);
    statusRow->addWidget(m_spinner);
    m_status = makeLabel(QString(), Font::text(12), Palette::inkMuted(), status);
    m_status->setObjectName(QStringLiteral("formatStatus"));
    m_status->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    statusRow->addWidget(m_status);
    m_reset = new LinkButton(resetTitle, false, status);
    m_reset->setObjectName(QStringLiteral("formatReset"));
    m_reset->setFont(Font::text(12));
    m_reset->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_reset, &QAbstractButton::clicked, this, [this] {
        if (reset)
            reset();
    });
    statusRow->addWidget(m_reset);
    m_row->addWidget(status);

    m_divider = new QFrame(this);
    m_divider->setFixedSize(1, 16);
    m_divider->setStyleSheet(QStringLiteral("background: %1;").arg(Palette::css(Palette::rule())));
    m_row->addWidget(m_divider);
    m_pickerLabel = makeLabel(pickerTitle, Font::text(12), Palette::ink(), this);
    m_row->addWidget(m_pickerLabel);
    m_picker = new QComboBox(this);
    m_picker->setObjectName(QStringLiteral("safeZonePicker"));
    m_picker->setAccessibleName(pickerTitle);
    m_picker->setFont(Font::text(12));
    m_picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_picker->addItem(noProfileTitle, QString());
    for (const kelvast::SafeZoneProfile& profile : kelvast::SafeZoneProfile::all())
        m_picker->addItem(profile.name, profile.id);
    connect(m_picker, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_filling || index < 0)
            return;
        if (setProfileID)
            setProfileID(m_picker->itemData(index).toString());
        refresh();
    });
    m_row->addWidget(m_picker);
    m_verdict = new QLabel(this);
    m_verdict->setObjectName(QStringLiteral("safeZoneVerdict"));
    m_verdict->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    m_row->addWidget(m_verdict);
    m_row->addStretch(1);
    refresh();
}

void FormatBar::setValues(const Values& values)
{
    m_values = values;
    refresh();
}

void FormatBar::tap(const QString& id)
{
    const std::optional<QString> current = currentFormat();
    const std::optional<QString> next = current == id ? std::nullopt : std::optional(id);
    if (setFormat)
        setFormat(next);
    refresh();
}

void FormatBar::refresh()
{
    const std::optional<QString> chosen = currentFormat();
    const QString profile = currentProfile();
    for (FormatButton* button : m_buttons) {
        button->setSelected(chosen == button->formatID());
        button->setEnabled(m_values.proposal.has_value());
    }
    const QString text = statusText(m_values, chosen, bool(reset));
    m_status->setText(text);
    m_status->setVisible(!text.isEmpty());
    m_spinner->setVisible(m_values.isWorking);
    m_reset->setVisible(text == adjustedText && !m_values.isWorking);

    const bool story = chosen == AspectFormat::story().id;
    m_divider->setVisible(story);
    m_pickerLabel->setVisible(story);
    m_picker->setVisible(story);
    m_filling = true;
    const int index = m_picker->findData(profile);
    m_picker->setCurrentIndex(index < 0 ? 0 : index);
    m_filling = false;
    const auto [label, warns] = verdict(m_values.proposal, profile);
    if (story && !label.isEmpty()) {
        m_verdict->setText((warns ? QStringLiteral("⚠ ") : QStringLiteral("✓ ")) + label);
        m_verdict->setFont(Font::text(12, warns ? Font::Weight::semibold : Font::Weight::regular));
        QPalette colours = m_verdict->palette();
        colours.setColor(QPalette::WindowText, warns ? Palette::alert() : Palette::ok());
        m_verdict->setPalette(colours);
        m_verdict->setAccessibleName(label);
        m_verdict->show();
    } else {
        m_verdict->clear();
        m_verdict->hide();
    }
    rebuildMenu(cropAdoption(m_values.proposal, chosen, m_values.file, profile));
}

void FormatBar::rebuildMenu(const std::optional<Adoption>& adoption)
{
    if (adoption == m_adoption && (m_menu != nullptr) == adoption.has_value())
        return;
    m_adoption = adoption;
    delete m_menu;
    m_menu = nullptr;
    if (!adoption || !m_model)
        return;
    AssignmentDraft draft;
    draft.id = QUuid::createUuid();
    draft.material = {adoption->first.path()};
    draft.crop = adoption->first;
    draft.safeZoneProfile = adoption->second;
    const AssignmentCommandsPointer commands(m_model.assignmentCommands());
    const Adoption pair = *adoption;
    m_menu = new AdoptIntoAssignmentMenu(
        m_model.faces(), adoption->first.path(),
        [commands, pair](QUuid id) {
            return commands ? commands->adoptCrop(pair.first, pair.second, id) : QtFuture::makeReadyFuture();
        },
        draft, this);
    m_row->addWidget(m_menu);
}

QString FormatBar::status() const
{
    return m_status->text();
}

bool FormatBar::showsSpinner() const
{
    return !m_spinner->isHidden();
}

bool FormatBar::showsReset() const
{
    return !m_reset->isHidden();
}

bool FormatBar::showsSafeZones() const
{
    return !m_picker->isHidden();
}

QString FormatBar::verdictLabel() const
{
    return m_verdict->isHidden() ? QString() : m_verdict->accessibleName();
}

} // namespace quorvel
