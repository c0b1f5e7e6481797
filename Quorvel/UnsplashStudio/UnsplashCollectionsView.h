#pragma once

// The "Sammlungen" tab of the Unsplash studio: the signed-in account's
// collections, one row each, with the row that creates a new one. The page
// loads nothing by itself: it shows the list the service keeps, and follows
// it, the sign-in and the portfolio. Without a sign-in it shows only the
// sign-in note.

#include "Quorvel/UnsplashService/UnsplashStudioModel.h"

#include "unsplash/UnsplashProfile.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoroTask>

class QCheckBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace quorvel {

class EmptyState;
class LinkButton;
class SecondaryButton;
class UnsplashService;
class UnsplashSignInNote;

/// One collection: its symbol, title and count, and its two actions.
class UnsplashCollectionRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int minimumRowHeight = 48;

    UnsplashCollectionRow(UnsplashService* unsplash, const kelvast::unsplash::UnsplashCollection& collection,
                          bool hasOnlinePhotos, QWidget* parent = nullptr);

    /// "1 Foto", otherwise the German number and " Fotos"; " · privat" after
    /// either for a private collection.
    static QString countText(const kelvast::unsplash::UnsplashCollection& collection);
    /// "lock" for a private collection, else "square.stack".
    static QString symbol(const kelvast::unsplash::UnsplashCollection& collection);

    const kelvast::unsplash::UnsplashCollection& collection() const { return m_collection; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* countLabel() const { return m_count; }
    /// Absent without a page address.
    LinkButton* pageButton() const { return m_page; }
    LinkButton* addButton() const { return m_add; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<UnsplashService> m_unsplash;
    kelvast::unsplash::UnsplashCollection m_collection;
    QLabel* m_title;
    QLabel* m_count;
    LinkButton* m_page = nullptr;
    LinkButton* m_add;
};

class UnsplashCollectionsView : public QWidget {
    Q_OBJECT
public:
    UnsplashCollectionsView(UnsplashStudioModel* model, UnsplashService* unsplash, QWidget* parent = nullptr);

    /// The text with spaces and tabs removed at both ends (nothing else).
    static QString trimmedTitle(const QString& text);

    // The form: `title`, `details` and `isPrivate` are what the fields hold.
    QString title() const;
    QString details() const;
    bool isPrivate() const;

    /// Creates the collection from the form, then empties both text fields
    /// once the service is done, whatever came of it; "Privat" stays. Nothing
    /// while the title is only spaces and tabs.
    void create();

    /// Shown while signed out, otherwise absent.
    UnsplashSignInNote* signInNote() const { return m_note; }
    /// The creation row, the empty state and the rows; hidden while signed out.
    QWidget* content() const { return m_content; }
    QLineEdit* titleField() const { return m_titleField; }
    QLineEdit* detailsField() const { return m_detailsField; }
    QCheckBox* privateBox() const { return m_private; }
    SecondaryButton* createButton() const { return m_create; }
    /// Present while the account has no collection.
    EmptyState* emptyState() const { return m_empty; }
    const QList<UnsplashCollectionRow*>& rows() const { return m_rows; }

private:
    /// The note or the content, by the sign-in.
    void showState();
    /// The empty state or the rows, from the service's list.
    void rebuildList();
    void refreshCreate();
    /// Some portfolio entry is online.
    bool hasOnlinePhotos() const;
    /// After a creation has returned.
    void emptyForm();
    /// Waits for the creation on the service, then reaches the page again,
    /// if it is still there.
    static QCoro::Task<> createFlow(QPointer<UnsplashService> unsplash, QPointer<UnsplashCollectionsView> page,
                                    QString title, QString details, bool isPrivate);

    UnsplashStudioModelRef m_model;
    QPointer<UnsplashService> m_unsplash;
    QVBoxLayout* m_column;
    UnsplashSignInNote* m_note = nullptr;
    QWidget* m_content;
    QLineEdit* m_titleField;
    QLineEdit* m_detailsField;
    QCheckBox* m_private;
    SecondaryButton* m_create;
    QVBoxLayout* m_list;
    EmptyState* m_empty = nullptr;
    QList<UnsplashCollectionRow*> m_rows;
    /// What the rows were built with.
    bool m_online = false;
};

} // namespace quorvel
