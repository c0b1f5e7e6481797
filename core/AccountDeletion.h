#pragma once

// What deleting the Quorvel-Konto removes and what stays, the short question
// trail of the deletion sheet, and the texts of the confirmation and of the
// done message. Built from the account's e-mail address alone.

#include "core/Trail.h"

#include <QList>
#include <QString>

namespace kelvast {

struct AccountDeletion {
    /// One line of the summary; its identity in lists is the title.
    struct Point {
        QString symbol;
        QString title;
        QString detail;
        bool operator==(const Point&) const = default;
        const QString& id() const { return title; }
    };

    /// The device on which the deletion is asked for.
    enum class Device { mac, phone };

    QString email;
    QList<Point> removed;
    QList<Point> kept;

    bool operator==(const AccountDeletion&) const = default;

    /// The summary for an account: one point removed, two kept.
    explicit AccountDeletion(QString email);

    /// "<address> endgültig löschen?"
    QString question() const;
    /// "removed" ("Gelöscht") and "kept" ("Bleibt"), both required.
    static QList<StepTrail::Step> steps();
    /// The sheet's trail: on the first step, which counts as read already.
    static StepTrail trail();

    static QString summit();
    static QString confirmTitle();
    static QString confirmDetail();
    static QString confirmChoice();
    static QString doneSentence();
    static QString doneDetail();
};

size_t qHash(const AccountDeletion::Point& point, size_t seed = 0) noexcept;
size_t qHash(AccountDeletion::Device device, size_t seed = 0) noexcept;
size_t qHash(const AccountDeletion& summary, size_t seed = 0) noexcept;

} // namespace kelvast
