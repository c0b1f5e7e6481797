/*
 * Assembles the target card from the inside out: first the content with tree, summary and optional
 * lock line, then the template button with its menu, and finally the `PanelCard` that receives
 * both. Choosing a template changes nothing in the card itself; the id goes out through
 * `onTemplate`, and tree, summary and button title keep showing what `Fields` held at
 * construction.
 */
#include "Quorvel/OrganizePage/OrganizeTargetCard.h"

#include "Quorvel/Components/SymbolGlyph.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/Surfaces/Panels.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

namespace quorvel {

using TemplateId = kelvast::OrganizeTemplate::ID;

OrganizeTargetCard::OrganizeTargetCard(Fields fields, QWidget* parent) : QWidget(parent), m_fields(std::move(fields))
{
    setObjectName(QStringLiteral("organizeTargetCard"));
    // Starts without a parent, as does the menu button below; both are handed to the `PanelCard`
    // at the end, so they must be complete before it is created.
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(24);
    m_tree = makeLabel(m_fields.tree.join(QLatin1Char('\n')), Font::figures(12, Font::Weight::medium), Palette::ink(),
                       content);
    m_tree->setObjectName(QStringLiteral("targetTree"));
    m_tree->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_tree->setMinimumWidth(220);
    // Keeps Qt from guessing rich text from the content, so a folder name with angle brackets
    // appears as written.
    m_tree->setTextFormat(Qt::PlainText);
    // The tree's indentation is its meaning: keep the spaces.
    m_tree->setText(m_fields.tree.join(QLatin1Char('\n')));
    row->addWidget(m_tree, 0, Qt::AlignTop);
    m_summary = makeLabel(m_fields.layout.summary, Font::text(12), Palette::inkMuted(), content);
    m_summary->setObjectName(QStringLiteral("targetSummary"));
    m_summary->setWordWrap(true);
    m_summary->setMaximumWidth(360);
    row->addWidget(m_summary, 0, Qt::AlignTop);
    row->addStretch(1);
    column->addLayout(row);
    // Without a library neither the row nor its lock glyph is made, and `m_lock` stays null.
    if (m_fields.library) {
        auto* lockRow = new QHBoxLayout;
        lockRow->setContentsMargins(0, 0, 0, 0);
        lockRow->setSpacing(6);
        lockRow->addWidget(
            new SymbolGlyph(QStringLiteral("lock.fill"), 11, Palette::inkMuted(), QSize(14, 14), content));
        m_lock = makeLabel(QStringLiteral("„") + *m_fields.library
                               + QStringLiteral("“ bleibt, wo es ist: Bibliothek oder Backup von Quorvel."),
                           Font::text(12), Palette::inkMuted(), content);
        m_lock->setObjectName(QStringLiteral("targetLock"));
        m_lock->setWordWrap(true);
        m_lock->setToolTip(
            QStringLiteral("Innen ordnet Ordnen die Bibliothek nach Jahr und Abenteuer, das Backup zieht mit."));
        lockRow->addWidget(m_lock, 1);
        column->addLayout(lockRow);
    }

    m_menuButton = new LinkButton(QStringLiteral("Vorlage: ") + m_fields.layout.title);
    m_menuButton->setObjectName(QStringLiteral("targetTemplateMenu"));
    m_menuButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_menu = new QMenu(m_menuButton);
    // One checkable entry per template, in the order of `allIds()`. The check mark follows the
    // current `templateID`, the suffix in the title follows `recommended`, so the two can sit on
    // different entries.
    for (TemplateId id : kelvast::OrganizeTemplate::allIds()) {
        QAction* entry = m_menu->addAction(entryTitle(id, m_fields.recommended));
        entry->setCheckable(true);
        entry->setChecked(id == m_fields.templateID);
        entry->setData(kelvast::toString(id));
        // `id` is captured by value, because the loop variable no longer exists when the entry is
        // chosen.
        connect(entry, &QAction::triggered, this, [this, id] {
            if (m_fields.onTemplate)
                m_fields.onTemplate(id);
        });
    }
    // The point (0, height) is the button's lower left corner, so the menu opens right beneath it.
    // `popup` returns at once, and the choice arrives later through the entry's `triggered`.
    connect(m_menuButton, &QAbstractButton::clicked, this,
            [this] { m_menu->popup(m_menuButton->mapToGlobal(QPoint(0, m_menuButton->height()))); });

    m_panel = new PanelCard(title(m_fields.drive), std::nullopt, content, m_menuButton, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_panel);
}

// The drive part brings its own trailing space, so both forms have single spaces: "So soll es auf
// „SSD“ aussehen" for a drive named SSD, "So soll es aussehen" without one.
QString OrganizeTargetCard::title(const std::optional<QString>& drive)
{
    QString text = QStringLiteral("So soll es ");
    if (drive)
        text += QStringLiteral("auf „") + *drive + QStringLiteral("“ ");
    return text + QStringLiteral("aussehen");
}

QString OrganizeTargetCard::entryTitle(TemplateId id, TemplateId recommended)
{
    QString text = kelvast::OrganizeTemplate::of(id).title;
    if (id == recommended)
        text += QStringLiteral(" (passt zu dir)");
    return text;
}

} // namespace quorvel
