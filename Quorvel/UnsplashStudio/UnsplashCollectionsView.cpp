/*
 * Builds the collections tab as a creation form above a list of rows and keeps both in step with
 * the service. A token change swaps the sign-in note and the content, a change of the collections
 * rebuilds all rows, and a portfolio change rebuilds them only when the answer to "is some entry
 * online" flips. Creating runs as a coroutine that waits for the service and then empties the
 * form. The page adds no row of its own after a creation: rows come only from the service's list.
 * The service may go before the page, so its pointer is tested before use.
 */
#include "Quorvel/UnsplashStudio/UnsplashCollectionsView.h"

#include "Quorvel/Components/Headers.h"
#include "Quorvel/Components/SymbolGlyph.h"
#include "Quorvel/Design/Appear.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/UnsplashService/UnsplashService.h"
#include "Quorvel/UnsplashStudio/UnsplashSignInNote.h"

#include "core/GermanFormat.h"
#include "unsplash/UnsplashAttribution.h"
#include "unsplash/UnsplashPortfolio.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace quorvel {

using kelvast::unsplash::UnsplashCollection;

// ---------------------------------------------------------------------------
// UnsplashCollectionRow

UnsplashCollectionRow::UnsplashCollectionRow(UnsplashService* unsplash, const UnsplashCollection& collection,
                                             bool hasOnlinePhotos, QWidget* parent)
    : QWidget(parent), m_unsplash(unsplash), m_collection(collection)
{
    setObjectName(QStringLiteral("UnsplashCollectionRow"));
    setMinimumHeight(minimumRowHeight);
    // With this attribute Qt repaints the row when the mouse enters or leaves it.
    setAttribute(Qt::WA_Hover);

    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(8, 0, 8, 0);
    line->setSpacing(12);
    auto* glyph = new SymbolGlyph(symbol(collection), 16, Palette::ink(), QSize(24, 24), this);
    line->addWidget(glyph, 0, Qt::AlignVCenter);

    auto* textColumn = new QWidget(this);
    auto* texts = new QVBoxLayout(textColumn);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    // Names from Unsplash are plain text.
    m_title = makeLabel(collection.title, Font::text(14, Font::Weight::semibold), Palette::ink(), textColumn);
    m_title->setObjectName(QStringLiteral("title"));
    // Ignored drops the label's own width from the layout, so a long title cannot push the buttons
    // out of the row; it gets the width they leave over.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_count = makeLabel(countText(collection), Font::text(12), Palette::inkMuted(), textColumn);
    m_count->setObjectName(QStringLiteral("count"));
    texts->addWidget(m_title);
    texts->addWidget(m_count);
    line->addWidget(textColumn, 1, Qt::AlignVCenter);

    // Without a page address no button is made and m_page stays null, so callers of pageButton()
    // must test it.
    if (collection.pageURL) {
        m_page = new LinkButton(QStringLiteral("Bei Unsplash"), false, this);
        m_page->setObjectName(QStringLiteral("page"));
        line->addWidget(m_page, 0, Qt::AlignVCenter);
        // Worked out once and captured by value, so the click needs nothing from the collection
        // any more.
        const QUrl address = kelvast::unsplash::UnsplashAttribution::link(*collection.pageURL);
        connect(m_page, &QAbstractButton::clicked, this, [this, address] {
            // Only an https address of the web site opens.
            if (m_unsplash)
                m_unsplash->openWebPage(address);
        });
    }
    m_add = new LinkButton(QStringLiteral("Online-Fotos des Portfolios hinzufügen"), false, this);
    m_add->setObjectName(QStringLiteral("addOnline"));
    // Set once for the life of the row. The view builds new rows when the online state flips, so
    // the row does not follow the portfolio itself.
    m_add->setEnabled(hasOnlinePhotos);
    line->addWidget(m_add, 0, Qt::AlignVCenter);
    connect(m_add, &QAbstractButton::clicked, this, [this] {
        // The work runs on the service; the row may be gone before it ends.
        if (m_unsplash)
            m_unsplash->addOnlinePortfolio(m_collection);
    });
    new HoverTint(this, 6, false);
}

// Only a total of exactly 1 takes the singular; 0 goes through the plural branch like any larger
// number. A private collection with one photo gives "1 Foto · privat".
QString UnsplashCollectionRow::countText(const UnsplashCollection& collection)
{
    QString text = collection.totalPhotos == 1
        ? QStringLiteral("1 Foto")
        : kelvast::GermanFormat::number(collection.totalPhotos) + QStringLiteral(" Fotos");
    if (collection.isPrivate)
        text += QStringLiteral(" · privat");
    return text;
}

QString UnsplashCollectionRow::symbol(const UnsplashCollection& collection)
{
    return collection.isPrivate ? QStringLiteral("lock") : QStringLiteral("square.stack");
}

void UnsplashCollectionRow::paintEvent(QPaintEvent*)
{
    // The hover tint lies behind, painted by its own helper.
    QPainter painter(this);
    // One pixel along the bottom edge: in a row 48 high it covers y 47 to 48.
    painter.fillRect(QRectF(0, height() - 1, width(), 1), Palette::hairline());
}

// ---------------------------------------------------------------------------
// UnsplashCollectionsView

UnsplashCollectionsView::UnsplashCollectionsView(UnsplashStudioModel* model, UnsplashService* unsplash, QWidget* parent)
    : QWidget(parent), m_model(model), m_unsplash(unsplash)
{
    setObjectName(QStringLiteral("UnsplashCollectionsView"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(16);

    // The form and the list share this one widget, so showState() can hide both with a single
    // call. The sign-in note goes into m_column beside it and stays visible.
    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("collectionsContent"));
    auto* content = new QVBoxLayout(m_content);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(16);

    auto* creation = new QHBoxLayout;
    creation->setContentsMargins(0, 0, 0, 0);
    creation->setSpacing(10);
    m_titleField = new QLineEdit(m_content);
    m_titleField->setObjectName(QStringLiteral("collectionTitle"));
    m_titleField->setPlaceholderText(QStringLiteral("Neue Sammlung"));
    m_titleField->setAccessibleName(QStringLiteral("Neue Sammlung"));
    m_titleField->setFixedWidth(220);
    m_detailsField = new QLineEdit(m_content);
    m_detailsField->setObjectName(QStringLiteral("collectionDetails"));
    m_detailsField->setPlaceholderText(QStringLiteral("Beschreibung (freiwillig)"));
    m_detailsField->setAccessibleName(QStringLiteral("Beschreibung"));
    m_private = new QCheckBox(QStringLiteral("Privat"), m_content);
    m_private->setObjectName(QStringLiteral("collectionPrivate"));
    m_create = new SecondaryButton(QStringLiteral("Anlegen"), m_content);
    m_create->setObjectName(QStringLiteral("collectionCreate"));
    for (QLineEdit* field : {m_titleField, m_detailsField})
        field->setFont(Font::text(13));
    m_private->setFont(Font::text(13));
    creation->addWidget(m_titleField, 0, Qt::AlignVCenter);
    creation->addWidget(m_detailsField, 1, Qt::AlignVCenter);
    creation->addWidget(m_private, 0, Qt::AlignVCenter);
    creation->addWidget(m_create, 0, Qt::AlignVCenter);
    content->addLayout(creation);

    m_list = new QVBoxLayout;
    m_list->setContentsMargins(0, 0, 0, 0);
    // The rows follow one another, each with its own hairline.
    m_list->setSpacing(0);
    content->addLayout(m_list);
    m_column->addWidget(m_content);
    // Takes the spare height, so the content stays at the top instead of being spread over the
    // page.
    m_column->addStretch(1);

    // textChanged also fires when code changes the text, so emptying the form after a creation
    // disables the button again without a further call.
    connect(m_titleField, &QLineEdit::textChanged, this, &UnsplashCollectionsView::refreshCreate);
    connect(m_create, &QAbstractButton::clicked, this, &UnsplashCollectionsView::create);
    // Without a service there is nothing to follow; the calls below then leave an empty list and
    // the sign-in note.
    if (m_unsplash) {
        connect(m_unsplash, &UnsplashService::tokenChanged, this, &UnsplashCollectionsView::showState);
        connect(m_unsplash, &UnsplashService::collectionsChanged, this, &UnsplashCollectionsView::rebuildList);
        connect(m_unsplash, &UnsplashService::portfolioChanged, this, [this] {
            // The rows read only whether some entry is online.
            if (hasOnlinePhotos() != m_online)
                rebuildList();
        });
    }
    // The signals connected above report only later changes, so the first state is set by hand.
    refreshCreate();
    rebuildList();
    showState();
}

// Two indices move inwards over the blanks. For a tab, a space, "Wald" and a space, begin stops at
// 2 and end at 6, so mid(2, 4) returns "Wald". With nothing but blanks begin reaches end, the
// second loop does not run and the result is empty. Line breaks and other white space stay, unlike
// with QString::trimmed().
QString UnsplashCollectionsView::trimmedTitle(const QString& text)
{
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && blank(text.at(begin)))
        ++begin;
    while (end > begin && blank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

QString UnsplashCollectionsView::title() const
{
    return m_titleField->text();
}

QString UnsplashCollectionsView::details() const
{
    return m_detailsField->text();
}

bool UnsplashCollectionsView::isPrivate() const
{
    return m_private->isChecked();
}

void UnsplashCollectionsView::create()
{
    // Tested here as well as in refreshCreate(), because create() is public and can be called
    // without the button. The title goes out trimmed, the details as typed.
    const QString trimmed = trimmedTitle(title());
    if (trimmed.isEmpty() || !m_unsplash)
        return;
    // A second creation may start while the first still runs.
    createFlow(m_unsplash, this, trimmed, details(), isPrivate());
}

// Static and with its parameters by value, because a coroutine keeps these in its own frame across
// the wait. A reference or a plain this could point to something already deleted when it resumes;
// the QPointers turn null instead.
QCoro::Task<> UnsplashCollectionsView::createFlow(QPointer<UnsplashService> unsplash,
                                                  QPointer<UnsplashCollectionsView> page, QString title,
                                                  QString details, bool isPrivate)
{
    if (!unsplash)
        co_return;
    co_await unsplash->createCollection(title, details, isPrivate);
    // The page may have been closed during the wait; the creation has run its course all the same.
    if (page)
        page->emptyForm();
}

void UnsplashCollectionsView::emptyForm()
{
    m_titleField->clear();
    m_detailsField->clear();
}

bool UnsplashCollectionsView::hasOnlinePhotos() const
{
    return m_unsplash
        && !m_unsplash->portfolio().entriesIn(kelvast::unsplash::UnsplashPortfolioState::online).isEmpty();
}

void UnsplashCollectionsView::refreshCreate()
{
    // Uses the same trimming as create(), so the button is enabled exactly when the title would be
    // accepted.
    m_create->setEnabled(!trimmedTitle(title()).isEmpty());
}

void UnsplashCollectionsView::showState()
{
    const bool signedIn = m_unsplash && m_unsplash->isSignedIn();
    // Each branch acts only when the note does not match the sign-in, so repeated token changes
    // neither add a second note nor remove one twice.
    if (!signedIn && !m_note) {
        m_note = new UnsplashSignInNote(m_model, m_unsplash, QStringLiteral("Sammlungen anlegen und füllen"), this);
        m_column->insertWidget(0, m_note);
        // A child made after its parent came on screen starts hidden, so it is shown explicitly.
        m_note->show();
    } else if (signedIn && m_note) {
        // Hidden first, because deleteLater() leaves the widget alive until control returns to the
        // event loop.
        m_note->hide();
        m_column->removeWidget(m_note);
        m_note->deleteLater();
        // Cleared at once: the test above and signInNote() take null to mean that there is no
        // note.
        m_note = nullptr;
    }
    m_content->setVisible(signedIn);
}

void UnsplashCollectionsView::rebuildList()
{
    // The rows are hidden and taken out now but deleted later, since a rebuild may be set off
    // while a row's own click handler is still running.
    for (UnsplashCollectionRow* row : std::as_const(m_rows)) {
        row->hide();
        m_list->removeWidget(row);
        row->deleteLater();
    }
    // Emptied before the rows are really deleted, so rows() hands out no row that is about to go.
    m_rows.clear();
    if (m_empty) {
        m_empty->hide();
        m_list->removeWidget(m_empty);
        m_empty->deleteLater();
        m_empty = nullptr;
    }
    // Remembered before the early returns, so the next portfolio change is compared with the state
    // of this build even when no row was made.
    m_online = hasOnlinePhotos();
    if (!m_unsplash)
        return;
    const QList<UnsplashCollection>& collections = m_unsplash->collections();
    if (collections.isEmpty()) {
        m_empty = new EmptyState(QStringLiteral("Noch keine Sammlung."),
                                 QStringLiteral("Eine Sammlung bündelt Fotos auf deinem Profil."), std::nullopt,
                                 nullptr, m_content);
        m_list->addWidget(m_empty);
        m_empty->show();
        return;
    }
    for (const UnsplashCollection& collection : collections) {
        // The row keeps its own copy of the collection and does not depend on the service's list
        // afterwards.
        auto* row = new UnsplashCollectionRow(m_unsplash, collection, m_online, m_content);
        m_list->addWidget(row);
        row->show();
        m_rows.append(row);
    }
}

} // namespace quorvel
