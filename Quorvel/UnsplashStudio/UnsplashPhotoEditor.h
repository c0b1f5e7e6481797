#pragma once

// The sheet that changes the text of one own photo at Unsplash: the photo's
// name, the three text fields, and the send button, which asks before it
// sends. The fields start from the text noted in the portfolio for the
// photo's original, else from the photo's current description at Unsplash;
// they live only as long as the sheet. The sending runs on the service; the
// sheet closes when it returns, whatever the outcome.

#include "unsplash/UnsplashOwnPhotos.h"
#include "unsplash/UnsplashProfile.h"

#include <QDialog>
#include <QMessageBox>
#include <QPointer>

#include <QCoroTask>

class QLabel;

namespace quorvel {

class LinkButton;
class PrimaryButton;
class UnsplashService;
class UnsplashTextFields;

class UnsplashPhotoEditor : public QDialog {
    Q_OBJECT
public:
    static constexpr int sheetWidth = 520;
    static constexpr int sheetHeight = 420;

    UnsplashPhotoEditor(UnsplashService* unsplash, kelvast::unsplash::UnsplashOwnPhoto photo,
                        QWidget* parent = nullptr);

    /// The original's file name, else "Foto " and the Unsplash id.
    static QString photoName(const kelvast::unsplash::UnsplashOwnPhoto& photo);
    /// The photo text of the three fields: no title, the description as
    /// typed, the place when not empty, the keywords split at "," (empty
    /// pieces dropped) and cleaned.
    static kelvast::unsplash::UnsplashPhotoMetadata build(const QString& description, const QString& place,
                                                          const QString& tags);
    /// "Das ändert Beschreibung, Ort und Stichworte auf <host>. Was dort schon steht, wird ersetzt."
    static QString confirmationMessage(const QString& host);

    const kelvast::unsplash::UnsplashOwnPhoto& photo() const { return m_photo; }
    /// The photo text built from the fields now.
    kelvast::unsplash::UnsplashPhotoMetadata metadata() const;
    /// Fills the fields from the portfolio or the photo (when it comes on screen).
    void fill();

    UnsplashTextFields* fields() const { return m_fields; }
    QLabel* nameLabel() const { return m_name; }
    LinkButton* cancelButton() const { return m_cancel; }
    PrimaryButton* sendButton() const { return m_send; }
    /// The question before sending, while it is shown.
    QMessageBox* confirmation() const { return m_confirmation; }
    /// The text is on its way to Unsplash.
    bool isSending() const { return m_sending; }

    /// Asks whether to send (the send button and Return do this).
    void confirm();
    /// Sends the text of the fields now and closes once the service returns.
    void send();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    static QCoro::Task<> sendFlow(QPointer<UnsplashPhotoEditor> editor, QPointer<UnsplashService> unsplash,
                                  kelvast::unsplash::UnsplashPhotoMetadata metadata,
                                  kelvast::unsplash::UnsplashOwnPhoto photo);
    void updateSend();

    QPointer<UnsplashService> m_unsplash;
    kelvast::unsplash::UnsplashOwnPhoto m_photo;
    QLabel* m_name;
    UnsplashTextFields* m_fields;
    LinkButton* m_cancel;
    PrimaryButton* m_send;
    QPointer<QMessageBox> m_confirmation;
    bool m_filled = false;
    bool m_sending = false;
};

} // namespace quorvel
