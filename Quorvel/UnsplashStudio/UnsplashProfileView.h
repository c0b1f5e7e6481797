#pragma once

// The "Profil" tab of the Unsplash studio: the signed-in user's name and
// the four public profile texts (bio, location, portfolio link, Instagram
// name), written to Unsplash after a confirmation. The page edits the
// profile the service loaded and fills its fields again whenever that
// profile changes, dropping what was typed. Nothing typed is checked,
// trimmed or completed.

#include "Quorvel/UnsplashService/UnsplashStudioModel.h"

#include "unsplash/UnsplashProfile.h"

#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QWidget>

class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;

namespace quorvel {

class LinkButton;
class PrimaryButton;
class SectionHeader;
class UnsplashService;
class UnsplashSignInNote;

class UnsplashProfileView : public QWidget {
    Q_OBJECT
public:
    static constexpr int minimumBioLines = 2;
    static constexpr int maximumBioLines = 4;

    UnsplashProfileView(UnsplashStudioModel* model, UnsplashService* unsplash, QWidget* parent = nullptr);
    ~UnsplashProfileView() override;

    /// The title over the form: the name, " · @" and the user name.
    static QString title(const kelvast::unsplash::UnsplashProfile& profile);
    /// The confirmation's message, naming the web site by its host name.
    static QString confirmationText(const QString& host);

    // The texts being edited, exactly as they stand.
    const QString& bio() const { return m_bio; }
    const QString& location() const { return m_location; }
    const QString& portfolioURL() const { return m_portfolioURL; }
    const QString& instagram() const { return m_instagram; }
    /// One of the four texts differs from the loaded profile (an absent
    /// value counts as empty); exact, with no trimming.
    bool hasChanges() const;
    /// Fills the four texts from the loaded profile; nothing without one.
    void load();
    /// Opens the confirmation (when saving is allowed).
    void askSave();
    /// What "Speichern" sends: the four texts, the names absent.
    kelvast::unsplash::UnsplashProfileUpdate update() const;

    /// Shown while neither signed in nor a profile is loaded.
    UnsplashSignInNote* signInNote() const { return m_note; }
    /// Header, form and buttons; present while a profile is loaded.
    QWidget* form() const { return m_form; }
    SectionHeader* header() const { return m_header; }
    QPlainTextEdit* bioField() const { return m_bioField; }
    QLineEdit* locationField() const { return m_locationField; }
    QLineEdit* portfolioField() const { return m_portfolioField; }
    QLineEdit* instagramField() const { return m_instagramField; }
    PrimaryButton* saveButton() const { return m_save; }
    LinkButton* resetButton() const { return m_reset; }
    /// The open confirmation, if any.
    QMessageBox* confirmation() const { return m_confirmation; }
    bool isConfirming() const { return m_confirmation != nullptr; }

private:
    /// Note, nothing or the form, by the profile and the sign-in.
    void showState();
    void buildForm();
    void refreshButtons();
    void fitBio();
    bool mayWrite() const;

    UnsplashStudioModelRef m_model;
    QPointer<UnsplashService> m_unsplash;
    QVBoxLayout* m_column;
    UnsplashSignInNote* m_note = nullptr;
    QWidget* m_form = nullptr;
    SectionHeader* m_header = nullptr;
    QPlainTextEdit* m_bioField = nullptr;
    QLineEdit* m_locationField = nullptr;
    QLineEdit* m_portfolioField = nullptr;
    QLineEdit* m_instagramField = nullptr;
    PrimaryButton* m_save = nullptr;
    LinkButton* m_reset = nullptr;
    QPointer<QMessageBox> m_confirmation;
    QString m_bio;
    QString m_location;
    QString m_portfolioURL;
    QString m_instagram;
    /// While the page fills the fields itself.
    bool m_filling = false;
};

} // namespace quorvel
