/*
 * Builds the row for a planned cleanup step once, in the constructor, from an action and the place
 * it belongs to. The two static helpers turn these into the kind label and the displayed path
 * without needing a widget. Each text that goes into the layout is also appended to m_texts, which
 * then supplies both the accessible name and texts(). Nothing is updated afterwards, so a changed
 * action needs a new row.
 */
#include "Quorvel/OrganizeViews/CleanupRow.h"

#include "Quorvel/Components/SymbolGlyph.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/OrganizeViews/OrganizeParts.h"
#include "core/GermanFormat.h"
#include "core/PlatformWords.h"
#include "library/OrganizeJunk.h"

#include <QHBoxLayout>
#include <QLabel>

namespace quorvel {

namespace detail_cleanuprow {
// The word for the computer comes from PlatformWords, so the phrases in label() are joined around
// it instead of spelling it out.
QString computer()
{
    return kelvast::PlatformWords::word(QStringLiteral("Mac"));
}
} // namespace detail_cleanuprow

using namespace detail_cleanuprow;
using Kind = kelvast::OrganizeCleanup::Action::Kind;

QString CleanupRow::label(const Action& action, const std::optional<kelvast::OrganizePlace>& place)
{
    // There is no default case, so a compiler that checks enum switches can point out a newly
    // added kind.
    switch (action.kind) {
    case Kind::trash:
        // A trash step without a junk kind gets an empty label.
        return action.junk ? kelvast::OrganizeJunk::title(*action.junk) : QString();
    case Kind::trashDuplicate:
        // Without a known place for the kept copy, the label can only say that the file is a
        // duplicate.
        if (!action.keepPlace)
            return QStringLiteral("doppelt");
        // The wording depends on where the file to be trashed lies: on the computer it is itself
        // the copy there, elsewhere its equal is what lies on the computer.
        if (place && place->kind == kelvast::OrganizePlace::Kind::mac)
            return QStringLiteral("Kopie auf dem ") + computer();
        return QStringLiteral("liegt gleich auf dem ") + computer();
    case Kind::move:
    case Kind::copy:
        return {};
    case Kind::transfer:
        return QStringLiteral("Katalog vom ") + computer();
    case Kind::note:
        return QStringLiteral("Notiz, Aufnahmen bleiben in OneDrive");
    }
    // Reached only by a value outside the listed kinds.
    return {};
}

QString CleanupRow::shownPath(const Action& action, const std::optional<kelvast::OrganizePlace>& place)
{
    return place ? place->display(action.path) : action.path;
}

CleanupRow::CleanupRow(const Action& action, const std::optional<kelvast::OrganizePlace>& place, QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(10);
    const QString placeName = place ? place->name : QString();
    QLabel* name = makeLabel(placeName, Font::text(12, Font::Weight::medium), Palette::inkMuted(), this);
    // The fixed width makes the paths of stacked rows start at the same x, however long the place
    // names are.
    name->setFixedWidth(80);
    name->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    row->addWidget(name);
    // Empty texts are appended as well, so index 0 stays the place name and index 1 the path.
    m_texts.append(placeName);
    const QString path = shownPath(action, place);
    auto* pathText = new MiddleElidedText(path, Font::figures(11.5, Font::Weight::medium), Palette::ink(), this);
    pathText->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    row->addWidget(pathText, 1);
    m_texts.append(path);
    // Path and target have the same stretch factor, so neither is favoured when they share the
    // spare width.
    if (action.target) {
        row->addWidget(new SymbolGlyph(QStringLiteral("arrow.right"), 9, Palette::inkFaint(), QSize(12, 12), this));
        auto* target =
            new MiddleElidedText(*action.target, Font::figures(11.5, Font::Weight::semibold), Palette::accent(), this);
        row->addWidget(target, 1);
        m_texts.append(*action.target);
    }
    row->addSpacing(8);
    row->addStretch(0);
    const QString kind = label(action, place);
    QLabel* kindLabel = makeLabel(kind, Font::text(11), Palette::inkMuted(), this);
    row->addWidget(kindLabel);
    m_texts.append(kind);
    // A size of 0 adds neither a cell nor a text, so the kind label is then the last entry.
    if (action.bytes >= 1) {
        const QString size = kelvast::GermanFormat::bytes(action.bytes);
        QLabel* bytes = makeLabel(size, Font::figures(11.5, Font::Weight::semibold), Palette::ink(), this);
        bytes->setFixedWidth(76);
        bytes->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(bytes);
        m_texts.append(size);
    }
    setAccessibleName(m_texts.join(QStringLiteral(", ")));
}

QStringList CleanupRow::texts() const
{
    return m_texts;
}

} // namespace quorvel
