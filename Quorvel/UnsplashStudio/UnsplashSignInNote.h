#pragma once

// What a page of the Unsplash studio shows in place of its content while no
// Unsplash account is signed in: what the page would do, why it needs the
// sign-in, and the button that starts it. The note follows the sign-in
// state, the maker account and the access key by itself.

#include "Quorvel/UnsplashService/UnsplashStudioModel.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class QVBoxLayout;

namespace quorvel {

class EmptyState;
class PrimaryButton;
class UnsplashService;

class UnsplashSignInNote : public QWidget {
    Q_OBJECT
public:
    /// `purpose`: what the page wants to do, as a German infinitive phrase
    /// ("Sammlungen anlegen und füllen").
    UnsplashSignInNote(UnsplashStudioModel* model, UnsplashService* unsplash, QString purpose,
                       QWidget* parent = nullptr);

    /// The detail text: the purpose, why it needs the sign-in, the sign-in
    /// hint and the closing full stop.
    static QString detail(const QString& purpose, const QString& hint);

    const QString& purpose() const { return m_purpose; }
    /// The detail text shown now.
    const QString& detailText() const { return m_detail; }
    EmptyState* emptyState() const { return m_state; }
    PrimaryButton* button() const { return m_button; }

private:
    bool accountSignedIn() const;
    /// Button text and state, and the detail when the hint changed.
    void refresh();

    UnsplashStudioModelRef m_model;
    QPointer<UnsplashService> m_unsplash;
    QString m_purpose;
    QString m_detail;
    QVBoxLayout* m_column;
    PrimaryButton* m_button;
    EmptyState* m_state = nullptr;
};

} // namespace quorvel
