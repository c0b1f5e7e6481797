#pragma once

// Assignment views that other pages embed.
//
// `AssignmentMessageLine`: the assignment service's latest status sentence
// as one line, cleared six seconds after it appeared (a newer sentence
// starts the six seconds again). Hidden while there is none.

#include <QLabel>
#include <QPointer>
#include <QTimer>

namespace quorvel {

class AppModel;

class AssignmentMessageLine : public QLabel {
    Q_OBJECT
public:
    /// How long a sentence stays.
    static constexpr int showsMs = 6000;

    explicit AssignmentMessageLine(AppModel* model, QWidget* parent = nullptr);

private:
    void follow();

    QPointer<AppModel> m_model;
    QTimer m_clear;
};

} // namespace quorvel
