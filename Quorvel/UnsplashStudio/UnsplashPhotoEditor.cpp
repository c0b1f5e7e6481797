/*
 * Lets the user edit the text of one of their own photos in a window-modal sheet and send it to
 * Unsplash. The fields are filled on the first show, and each change rebuilds the metadata to
 * decide whether sending is possible. Sending goes from confirm() through a question to send() and
 * on to the coroutine sendFlow(), which closes the sheet at the end. m_sending blocks a second
 * round meanwhile.
 */
#include "Quorvel/UnsplashStudio/UnsplashPhotoEditor.h"

#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/UnsplashService/UnsplashService.h"
#include "Quorvel/UnsplashViews/UnsplashTextFields.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel {

using kelvast::unsplash::UnsplashOwnPhoto;
using kelvast::unsplash::UnsplashPhotoMetadata;

namespace detail_unsplashphotoeditor {

constexpr int sheetMargin = 28;
constexpr int sheetSpacing = 14;

} // namespace detail_unsplashphotoeditor

using namespace detail_unsplashphotoeditor;

UnsplashPhotoEditor::UnsplashPhotoEditor(UnsplashService* unsplash, UnsplashOwnPhoto photo, QWidget* parent)
    : QDialog(parent), m_unsplash(unsplash), m_photo(std::move(photo))
{
    setWindowModality(Qt::WindowModal);
    setWindowTitle(QStringLiteral("Text bei Unsplash"));
    setFixedSize(sheetWidth, sheetHeight);
    // Always light, on paper, with the accent as the tint of its controls.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Palette::paper());
    palette.setColor(QPalette::WindowText, Palette::ink());
    palette.setColor(QPalette::Base, Palette::white());
    palette.setColor(QPalette::Text, Palette::ink());
    palette.setColor(QPalette::Highlight, Palette::accent());
    palette.setColor(QPalette::HighlightedText, Palette::white());
    palette.setColor(QPalette::Link, Palette::accent());
    setPalette(palette);
    setAutoFillBackground(true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(sheetMargin, sheetMargin, sheetMargin, sheetMargin);
    column->setSpacing(sheetSpacing);
    column->addWidget(makeLabel(QStringLiteral("Text bei Unsplash"), Font::text(12, Font::Weight::semibold),
                                Palette::inkMuted(), this));
    m_name = makeLabel(photoName(m_photo), Font::text(19, 650.0), Palette::ink(), this);
    // A long file name does not add to the width the layout asks for; the label takes what the
    // sheet offers.
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(m_name);
    m_fields = new UnsplashTextFields(this);
    column->addWidget(m_fields);
    column->addStretch(1);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(0);
    m_cancel = new LinkButton(QStringLiteral("Abbrechen"), false, this);
    connect(m_cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);
    m_send = new PrimaryButton(QStringLiteral("An Unsplash schicken …"), this);
    connect(m_send, &QAbstractButton::clicked, this, &UnsplashPhotoEditor::confirm);
    buttons->addWidget(m_send);
    column->addLayout(buttons);

    connect(m_fields, &UnsplashTextFields::descriptionChanged, this, &UnsplashPhotoEditor::updateSend);
    connect(m_fields, &UnsplashTextFields::placeChanged, this, &UnsplashPhotoEditor::updateSend);
    connect(m_fields, &UnsplashTextFields::tagsChanged, this, &UnsplashPhotoEditor::updateSend);
    // Sets the first state of the button, as no field has changed yet.
    updateSend();
}

// A photo without a known original is named by its id: the id "abc" gives "Foto abc".
QString UnsplashPhotoEditor::photoName(const UnsplashOwnPhoto& photo)
{
    if (photo.original)
        return photo.original->name();
    return QStringLiteral("Foto ") + photo.photo.id;
}

// An empty place leaves locationName unset rather than holding an empty string. Keywords are split
// at commas without empty parts: "Wald,, See" gives "Wald" and " See", and cleanTags() gets these
// pieces with their blanks.
UnsplashPhotoMetadata UnsplashPhotoEditor::build(const QString& description, const QString& place, const QString& tags)
{
    UnsplashPhotoMetadata made;
    made.description = description;
    if (!place.isEmpty())
        made.locationName = place;
    made.tags = UnsplashPhotoMetadata::cleanTags(tags.split(QLatin1Char(','), Qt::SkipEmptyParts));
    return made;
}

QString UnsplashPhotoEditor::confirmationMessage(const QString& host)
{
    return QStringLiteral("Das ändert Beschreibung, Ort und Stichworte auf ") + host
        + QStringLiteral(". Was dort schon steht, wird ersetzt.");
}

UnsplashPhotoMetadata UnsplashPhotoEditor::metadata() const
{
    return build(m_fields->description(), m_fields->place(), m_fields->tags());
}

void UnsplashPhotoEditor::fill()
{
    // Marks the fields as filled for good, so a later show event does not overwrite what has been
    // typed.
    m_filled = true;
    std::optional<kelvast::unsplash::UnsplashPortfolioEntry> entry;
    // The portfolio is looked up by the original's path, so a photo without one goes straight to
    // its online description.
    if (m_photo.original && m_unsplash)
        entry = m_unsplash->portfolio().entry(*m_photo.original);
    // An entry whose text is empty counts like no entry: the description then comes from the
    // online photo, while place and keywords start empty.
    if (entry && !entry->metadata.isEmpty()) {
        m_fields->setDescription(descriptionText(entry->metadata));
        m_fields->setPlace(entry->metadata.locationName.value_or(QString()));
        // Joined with commas because build() splits there: "Wald" and "See" become "Wald, See" and
        // are parted again on reading.
        m_fields->setTags(entry->metadata.tags.join(QStringLiteral(", ")));
    } else {
        m_fields->setDescription(m_photo.photo.description.value_or(QString()));
        m_fields->setPlace(QString());
        m_fields->setTags(QString());
    }
    // Called directly, so the button is right whether or not the setters above emit a change.
    updateSend();
}

void UnsplashPhotoEditor::showEvent(QShowEvent* event)
{
    // Filled before the base class handles the event, so the sheet starts with its texts in place.
    if (!m_filled)
        fill();
    QDialog::showEvent(event);
}

void UnsplashPhotoEditor::keyPressEvent(QKeyEvent* event)
{
    // Return is the send button's (the default action); with the button
    // disabled it does nothing, and it never closes the sheet.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (m_send->isEnabled())
            confirm();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void UnsplashPhotoEditor::updateSend()
{
    // The flag keeps the button disabled during sending, even if a field changes in that time.
    m_send->setEnabled(!m_sending && !metadata().isEmpty());
}

void UnsplashPhotoEditor::confirm()
{
    // Covers the ways here by button and by Return: one question at a time, none while sending,
    // and none without a text to send.
    if (m_confirmation || m_sending || metadata().isEmpty())
        return;
    const QString host = UnsplashService::webHost();
    auto* box = new QMessageBox(this);
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(QMessageBox::NoIcon);
    // Shown literally, so nothing in the message, the inserted host included, is read as markup.
    box->setTextFormat(Qt::PlainText);
    box->setText(QStringLiteral("Text an Unsplash schicken?"));
    box->setInformativeText(confirmationMessage(host));
    QPushButton* action = box->addButton(QStringLiteral("An Unsplash schicken"), QMessageBox::AcceptRole);
    box->addButton(QMessageBox::Cancel);
    box->setDefaultButton(action);
    // The box deletes itself on closing; each new question builds a fresh one.
    box->setAttribute(Qt::WA_DeleteOnClose);
    m_confirmation = box;
    // Only the accepting button leads to send(); cancelling just closes the question and leaves
    // the sheet with its texts.
    connect(box, &QMessageBox::buttonClicked, this, [this, action](QAbstractButton* clicked) {
        if (clicked == action)
            send();
    });
    // open() returns at once, so the answer arrives through the signal above and not as a return
    // value.
    box->open();
}

void UnsplashPhotoEditor::send()
{
    if (m_sending)
        return;
    // Set before the coroutine starts and not reset here, because sendFlow() ends by closing the
    // sheet.
    m_sending = true;
    updateSend();
    // The fields are read now, after the question was answered, and the values are handed over as
    // copies.
    sendFlow(QPointer<UnsplashPhotoEditor>(this), m_unsplash, metadata(), m_photo);
}

// Static with parameters by value, so they live in the coroutine's frame and the sheet may be
// deleted during the wait. If the service is already gone, nothing is sent and the sheet still
// closes.
QCoro::Task<> UnsplashPhotoEditor::sendFlow(QPointer<UnsplashPhotoEditor> editor, QPointer<UnsplashService> unsplash,
                                            UnsplashPhotoMetadata metadata, UnsplashOwnPhoto photo)
{
    if (unsplash)
        co_await unsplash->sendText(std::move(metadata), std::move(photo));
    // Closed whatever the outcome: the service's message tells it.
    if (editor)
        editor->accept();
}

} // namespace quorvel
