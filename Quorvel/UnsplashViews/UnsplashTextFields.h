#pragma once

// The three text fields of an Unsplash photo text (description, place,
// keywords), shared by the pages that edit such a text. The fields only
// edit their texts; storing them is the embedding page's business, which
// sets the texts and hears every change.

#include "unsplash/UnsplashProfile.h"

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace quorvel {

/// The text the description field of a photo text starts with: title and
/// description, each trimmed, the empty ones left out, joined by one line
/// break.
QString descriptionText(const kelvast::unsplash::UnsplashPhotoMetadata& metadata);

class UnsplashTextFields : public QWidget {
    Q_OBJECT
public:
    static constexpr int minimumLines = 2;
    static constexpr int maximumLines = 4;

    explicit UnsplashTextFields(QWidget* parent = nullptr);

    QString description() const;
    QString place() const;
    QString tags() const;
    /// Set from the page; none of them reports a change.
    void setDescription(const QString& text);
    void setPlace(const QString& text);
    void setTags(const QString& text);

    QPlainTextEdit* descriptionField() const { return m_description; }
    QLineEdit* placeField() const { return m_place; }
    QLineEdit* tagsField() const { return m_tags; }

signals:
    /// The user changed a text.
    void descriptionChanged(const QString& text);
    void placeChanged(const QString& text);
    void tagsChanged(const QString& text);

private:
    void fitDescription();

    QPlainTextEdit* m_description;
    QLineEdit* m_place;
    QLineEdit* m_tags;
    bool m_setting = false;
};

} // namespace quorvel
