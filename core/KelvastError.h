#pragma once

// The base of every error the system throws. It is a QException, so an error
// thrown inside QtConcurrent::run reaches the waiting QFuture intact, and it
// carries the German sentence that the user sees.

#include <QException>
#include <QString>

#include <string>

namespace kelvast {

class KelvastError : public QException {
public:
    /// The German sentence a user sees for this error.
    virtual QString message() const = 0;
    const char* what() const noexcept override;

private:
    mutable std::string m_what;
};

/// Gives a concrete error its clone() and raise(): `class E : public ErrorBase<E, KelvastError>`.
template <typename Derived, typename Base = KelvastError> class ErrorBase : public Base {
public:
    using Base::Base;
    void raise() const override { throw static_cast<const Derived&>(*this); }
    QException* clone() const override { return new Derived(static_cast<const Derived&>(*this)); }
};

/// The one error of reading stored JSON. The user sees the platform's
/// sentence; `detail` says what exactly did not fit (for tests and notes).
class DecodingError : public ErrorBase<DecodingError> {
public:
    explicit DecodingError(QString detail = {}) : m_detail(std::move(detail)) {}
    QString message() const override;
    const QString& detail() const { return m_detail; }

private:
    QString m_detail;
};

} // namespace kelvast
