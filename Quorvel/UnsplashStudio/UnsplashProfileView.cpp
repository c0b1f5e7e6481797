/*
 * Shows and edits four texts of the loaded Unsplash profile. The page keeps its own copy of them:
 * load() copies them from the service's profile into the members and the fields, and typing goes
 * from a field to its member and then to the buttons. Saving reads the members, not the fields,
 * and goes through a question before the service is called. showState() decides from the service's
 * profile and sign-in whether the note, the form or neither is there, so it has to run before
 * load(), which fills an existing form. The form's pointers are null whenever there is no form.
 */
#include "Quorvel/UnsplashStudio/UnsplashProfileView.h"

#include "Quorvel/Components/Headers.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/UnsplashService/UnsplashService.h"
#include "Quorvel/UnsplashStudio/UnsplashSignInNote.h"

#include "unsplash/UnsplashAuth.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quorvel {

using kelvast::unsplash::UnsplashProfile;
using kelvast::unsplash::UnsplashProfileUpdate;

namespace detail_unsplashprofileview {

/// The text of the bio field as typed: paragraph and line separators as
/// line breaks, every other character (a no-break space too) as it is.
QString typedText(const QPlainTextEdit* field)
{
    // toPlainText() would turn a no-break space into a plain one, so a bio that holds one would be
    // altered by the first key typed anywhere in the field. In the raw text, Enter stands as a
    // paragraph separator and Shift+Enter as a line separator; both become "\n" here.
    QString text = field->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

QLabel* captionLabel(const QString& text, QWidget* parent)
{
    auto* label = makeLabel(text, Font::text(12, Font::Weight::semibold), Palette::inkMuted(), parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// The caption serves as the accessible name here; the visible caption is a label of its own that
// buildForm() puts beside the field.
QLineEdit* profileLine(const char* name, const QString& placeholder, const QString& caption, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setPlaceholderText(placeholder);
    field->setAccessibleName(caption);
    field->setFont(Font::text(13));
    return field;
}

} // namespace detail_unsplashprofileview

using namespace detail_unsplashprofileview;

UnsplashProfileView::UnsplashProfileView(UnsplashStudioModel* model, UnsplashService* unsplash, QWidget* parent)
    : QWidget(parent), m_model(model), m_unsplash(unsplash)
{
    setObjectName(QStringLiteral("UnsplashProfileView"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(20);
    // The stretch comes first and stays last: note and form are inserted at index 0, above it, and
    // so keep to the top of the page.
    m_column->addStretch(1);
    if (m_unsplash) {
        connect(m_unsplash, &UnsplashService::profileChanged, this, [this] {
            // The form has to exist before load() can fill it, and a form whose profile is gone
            // has to be taken down before the buttons are refreshed.
            showState();
            // A changed profile, counters included, drops what was typed.
            load();
        });
        // A new token can change whether saving is allowed, but not the texts, so load() is left
        // out and typed input survives.
        connect(m_unsplash, &UnsplashService::tokenChanged, this, [this] {
            showState();
            refreshButtons();
        });
    }
    showState();
    load();
}

UnsplashProfileView::~UnsplashProfileView()
{
    // The question belongs to the window; it goes with the page.
    if (m_confirmation) {
        // Cut off first, because closing emits finished, and its handler would otherwise run on a
        // page that is half destroyed.
        m_confirmation->disconnect(this);
        m_confirmation->close();
    }
}

QString UnsplashProfileView::title(const UnsplashProfile& profile)
{
    return profile.name + QStringLiteral(" · @") + profile.username;
}

QString UnsplashProfileView::confirmationText(const QString& host)
{
    return QStringLiteral("Bio, Ort, Portfolio-Link und Instagram-Name stehen dann so auf ") + host + QLatin1Char('.');
}

// Compares the members with the profile the service holds now, not with a copy from the last
// load(). For example, an absent location and an empty field are equal, while "Zürich" and "Zürich
// " differ.
bool UnsplashProfileView::hasChanges() const
{
    if (!m_unsplash || !m_unsplash->profile())
        return false;
    const UnsplashProfile& profile = *m_unsplash->profile();
    return m_bio != profile.bio.value_or(QString()) || m_location != profile.location.value_or(QString())
        || m_portfolioURL != profile.portfolioURL.value_or(QString())
        || m_instagram != profile.instagramUsername.value_or(QString());
}

// Signed in is not enough: the token must also carry the scope for writing the user's data.
// Without it the texts can still be edited and reset, but saving stays disabled.
bool UnsplashProfileView::mayWrite() const
{
    return m_unsplash && m_unsplash->token()
        && m_unsplash->token()->allows(kelvast::unsplash::UnsplashScope::writeUser);
}

// Also the slot of the reset button, which therefore goes back to the profile the service holds at
// that moment. Without a profile the four members keep their last values.
void UnsplashProfileView::load()
{
    if (!m_unsplash || !m_unsplash->profile())
        return;
    const UnsplashProfile& profile = *m_unsplash->profile();
    m_bio = profile.bio.value_or(QString());
    m_location = profile.location.value_or(QString());
    m_portfolioURL = profile.portfolioURL.value_or(QString());
    m_instagram = profile.instagramUsername.value_or(QString());
    if (m_form) {
        // Filling a field emits textChanged, and the handlers would copy the field's text back
        // over the member. A loaded bio with "\r\n" comes back from the field with "\n", so the
        // page would report a change that nobody typed.
        m_filling = true;
        m_bioField->setPlainText(m_bio);
        m_locationField->setText(m_location);
        m_portfolioField->setText(m_portfolioURL);
        m_instagramField->setText(m_instagram);
        m_filling = false;
        // The name or user name may have changed with the profile, and an existing form is not
        // rebuilt for that.
        m_header->titleLabel()->setText(title(profile));
        fitBio();
    }
    refreshButtons();
}

UnsplashProfileUpdate UnsplashProfileView::update() const
{
    // All four texts are set, whether they changed or not, so an emptied field is sent as an empty
    // text.
    UnsplashProfileUpdate update;
    update.bio = m_bio;
    update.location = m_location;
    update.portfolioURL = m_portfolioURL;
    update.instagramUsername = m_instagram;
    return update;
}

// Returns at once; the answer arrives in the finished handler below. The button's state is checked
// again here because the method is public, and an open question keeps a second one from appearing.
void UnsplashProfileView::askSave()
{
    if (!hasChanges() || !mayWrite() || m_confirmation)
        return;
    auto* box = new QMessageBox(window());
    box->setObjectName(QStringLiteral("UnsplashProfileQuestion"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(QMessageBox::Question);
    box->setTextFormat(Qt::PlainText);
    box->setWindowTitle(QStringLiteral("Unsplash"));
    box->setText(QStringLiteral("Profil bei Unsplash ändern?"));
    box->setInformativeText(confirmationText(UnsplashService::webHost()));
    QPushButton* save = box->addButton(QStringLiteral("Speichern"), QMessageBox::AcceptRole);
    QPushButton* cancel = box->addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
    box->setEscapeButton(cancel);
    box->setDefaultButton(save);
    connect(box, &QMessageBox::finished, this, [this, box, save] {
        // The box deletes itself some time after closing, so the pointer is cleared by hand; until
        // then askSave() would refuse a new question.
        m_confirmation = nullptr;
        // The texts as they stand now; the page does not wait for the answer.
        if (box->clickedButton() == save && m_unsplash)
            m_unsplash->updateProfile(update());
    });
    m_confirmation = box;
    box->open();
}

// Acts on transitions and does nothing when the right widget is already there, so a repeated call
// keeps the form with its focus and cursor. A profile brings the form; no profile and no sign-in
// brings the note; signed in with the profile still to come leaves the page empty.
void UnsplashProfileView::showState()
{
    const bool hasProfile = m_unsplash && m_unsplash->profile();
    const bool wantsNote = !hasProfile && !(m_unsplash && m_unsplash->isSignedIn());
    if (wantsNote && !m_note) {
        m_note = new UnsplashSignInNote(m_model, m_unsplash, QStringLiteral("Bio, Ort und Links ändern"), this);
        m_column->insertWidget(0, m_note);
        m_note->show();
    } else if (!wantsNote && m_note) {
        // Hidden now but deleted from the event loop, since this can run while a signal of the
        // widget's own button is still being handled.
        m_note->hide();
        m_column->removeWidget(m_note);
        m_note->deleteLater();
        m_note = nullptr;
    }
    if (hasProfile && !m_form) {
        buildForm();
    } else if (!hasProfile && m_form) {
        // A question about texts whose form is going away is withdrawn. Closing it this way is not
        // a click on "Speichern", so nothing is sent.
        if (m_confirmation)
            m_confirmation->close();
        m_form->hide();
        m_column->removeWidget(m_form);
        m_form->deleteLater();
        // The fields and buttons are children of the form and die with it. The accessors hand
        // these pointers out, and load(), fitBio() and refreshButtons() use them to tell whether
        // there is a form.
        m_form = nullptr;
        m_header = nullptr;
        m_bioField = nullptr;
        m_locationField = nullptr;
        m_portfolioField = nullptr;
        m_instagramField = nullptr;
        m_save = nullptr;
        m_reset = nullptr;
    }
}

// Needs a loaded profile, which it reads for the title. The fields stay empty here; load() fills
// them afterwards.
void UnsplashProfileView::buildForm()
{
    m_form = new QWidget(this);
    m_form->setObjectName(QStringLiteral("profileForm"));
    auto* column = new QVBoxLayout(m_form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    m_header = new SectionHeader(title(*m_unsplash->profile()), QStringLiteral("So steht es auf deinem Profil"),
                                 nullptr, m_form);
    column->addWidget(m_header);

    auto* grid = new QWidget(m_form);
    grid->setObjectName(QStringLiteral("profileGrid"));
    grid->setMaximumWidth(620);
    auto* cells = new QGridLayout(grid);
    cells->setContentsMargins(0, 0, 0, 0);
    cells->setHorizontalSpacing(14);
    cells->setVerticalSpacing(10);
    cells->setColumnStretch(1, 1);

    m_bioField = new QPlainTextEdit(grid);
    m_bioField->setObjectName(QStringLiteral("bio"));
    m_bioField->setPlaceholderText(QStringLiteral("Ein Satz über dich"));
    m_bioField->setAccessibleName(QStringLiteral("Bio"));
    m_bioField->setFont(Font::text(13));
    // Tab moves on to the next field instead of being typed into the bio.
    m_bioField->setTabChangesFocus(true);
    m_bioField->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The height is not the layout's to choose: fitBio() sets it from the number of lines.
    m_bioField->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_locationField = profileLine("location", QStringLiteral("z. B. Zürich"), QStringLiteral("Ort"), grid);
    m_portfolioField = profileLine("portfolioURL", QStringLiteral("https://"), QStringLiteral("Portfolio-Link"), grid);
    m_instagramField = profileLine("instagram", QStringLiteral("Name ohne @"), QStringLiteral("Instagram"), grid);

    // The bio's caption stands on the first line of the field.
    QLabel* bioCaption = captionLabel(QStringLiteral("Bio"), grid);
    bioCaption->setAlignment(Qt::AlignRight | Qt::AlignTop);
    // The caption's font is smaller than the field's, so the baselines are matched through the
    // ascents. With a frame of 1, a document margin of 4 and ascents of 12.5 and 11.6, the
    // difference of 0.9 rounds to 1 and the caption moves down by 1 + 4 + 1 = 6 pixels.
    const double captionAscent = QFontMetricsF(bioCaption->font()).ascent();
    const double fieldAscent = QFontMetricsF(m_bioField->font()).ascent();
    const int firstLine = m_bioField->frameWidth() + int(m_bioField->document()->documentMargin())
        + int(std::lround(fieldAscent - captionAscent));
    bioCaption->setContentsMargins(0, std::max(0, firstLine), 0, 0);
    cells->addWidget(bioCaption, 0, 0, Qt::AlignRight | Qt::AlignTop);
    cells->addWidget(m_bioField, 0, 1);
    const struct {
        const char* caption;
        QLineEdit* field;
    } lines[] = {{"Ort", m_locationField}, {"Portfolio-Link", m_portfolioField}, {"Instagram", m_instagramField}};
    // Row 0 is taken by the bio, so these lines stand in rows 1 to 3.
    int row = 1;
    for (const auto& line : lines) {
        cells->addWidget(captionLabel(QString::fromUtf8(line.caption), grid), row, 0,
                         Qt::AlignRight | Qt::AlignVCenter);
        cells->addWidget(line.field, row, 1);
        ++row;
    }
    column->addWidget(grid);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(12);
    m_save = new PrimaryButton(QStringLiteral("Bei Unsplash speichern …"), m_form);
    m_save->setObjectName(QStringLiteral("profileSave"));
    m_reset = new LinkButton(QStringLiteral("Zurücksetzen"), false, m_form);
    m_reset->setObjectName(QStringLiteral("profileReset"));
    buttons->addWidget(m_save, 0, Qt::AlignVCenter);
    buttons->addWidget(m_reset, 0, Qt::AlignVCenter);
    buttons->addStretch(1);
    column->addLayout(buttons);
    // Any height beyond what the form needs stays below it.
    column->addStretch(1);
    m_column->insertWidget(0, m_form);
    m_form->show();

    connect(m_bioField, &QPlainTextEdit::textChanged, this, [this] {
        if (m_filling)
            return;
        m_bio = typedText(m_bioField);
        refreshButtons();
    });
    // The layout reports a new size when text is typed and also when a changed width wraps it
    // differently, so the height follows both.
    connect(m_bioField->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &UnsplashProfileView::fitBio);
    // Ties a line field to the member it edits, given as a member pointer, so the three fields
    // share one handler.
    const auto follow = [this](QLineEdit* field, QString UnsplashProfileView::*text) {
        connect(field, &QLineEdit::textChanged, this, [this, field, text] {
            if (m_filling)
                return;
            this->*text = field->text();
            refreshButtons();
        });
    };
    follow(m_locationField, &UnsplashProfileView::m_location);
    follow(m_portfolioField, &UnsplashProfileView::m_portfolioURL);
    follow(m_instagramField, &UnsplashProfileView::m_instagram);
    connect(m_save, &QAbstractButton::clicked, this, &UnsplashProfileView::askSave);
    connect(m_reset, &QAbstractButton::clicked, this, &UnsplashProfileView::load);
    fitBio();
}

void UnsplashProfileView::fitBio()
{
    if (!m_bioField)
        return;
    // The field grows with its text from two to four lines, then scrolls.
    const QFontMetricsF metrics(m_bioField->font());
    // A plain text document gives its height in lines, not in pixels. One line is raised to 2,
    // three stay 3, and nine are cut to 4.
    const int lines =
        std::clamp(int(std::ceil(m_bioField->document()->size().height())), minimumBioLines, maximumBioLines);
    const QMargins margins = m_bioField->contentsMargins();
    // Document margin and frame count at the top and at the bottom. With 3 lines of 16.5, a margin
    // of 4 and a frame of 1 this is 49.5 + 10 = 59.5, rounded up to 60 so that the last line is
    // not clipped.
    const double frame = 2 * (m_bioField->document()->documentMargin() + m_bioField->frameWidth());
    const int height = int(std::ceil(lines * metrics.lineSpacing() + frame)) + margins.top() + margins.bottom();
    // Set only on a difference, so a layout change caused by this resize settles. The minimum is
    // compared as well because a field may happen to have the right height without being fixed to
    // it.
    if (m_bioField->height() != height || m_bioField->minimumHeight() != height)
        m_bioField->setFixedHeight(height);
}

void UnsplashProfileView::refreshButtons()
{
    if (!m_form)
        return;
    // Resetting needs a difference and nothing more, while saving also needs the right to write.
    const bool changed = hasChanges();
    m_save->setEnabled(changed && mayWrite());
    m_reset->setEnabled(changed);
}

} // namespace quorvel
