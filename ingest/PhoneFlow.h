#pragma once
// The card flow of an import that runs on an iPhone, and the phone's local
// notifications.
#include "core/Trail.h"

#include <QString>
#include <cstddef>
#include <optional>

namespace kelvast {

struct PhoneFlow {
    PhoneFlow() = delete;

    enum class Library { notChosen, offline, reading, unreadable, ready };
    enum class Cloud { signedOut, signingIn, connected };

    struct State {
        Library library = Library::notChosen;
        bool hasCard = false;
        bool isCompared = false;
        qint64 newFiles = 0;
        bool isCopying = false;
        bool canRate = false;
        bool canResume = false;
        Cloud cloud = Cloud::signedOut;
        std::optional<qint64> missingInCloud;
        bool isCloudBusy = false;
        bool isUploading = false;
        bool mayUpload = false;
        bool isReleased = false;
        bool operator==(const State&) const = default;
    };

    struct Step {
        enum class Case {
            chooseLibrary,
            findLibrary,
            readLibraryAgain,
            wait,
            resume,
            chooseCard,
            secure,
            rate,
            connectOneDrive,
            upload,
            waitForWiFi,
            uploading,
            recheck,
            free,
        };
        Case which = Case::wait;
        /// The number of new files of `secure`; 0 otherwise.
        qint64 newFiles = 0;
        static Step of(Case c) { return {c, 0}; }
        static Step secure(qint64 n) { return {Case::secure, n}; }
        bool operator==(const Step&) const = default;
    };

    static Step next(const State& state);
    static QString headline(const State& state);
    static Trail trail(const State& state);
    static std::optional<qsizetype> signpost(const State& state);
};

struct PhoneNotice {
    enum class UploadStop { waitingForWiFi, driveMissing, interrupted };
    enum class Case { secured, interrupted, cardFree, uploadStuck };

    Case which = Case::secured;
    /// secured: checked, notSecured, onlyWithOneDrive.
    qint64 checked = 0;
    qint64 notSecured = 0;
    bool onlyWithOneDrive = false;
    /// interrupted: done, total, cardOrDriveMissing.
    qint64 done = 0;
    qint64 total = 0;
    bool cardOrDriveMissing = false;
    /// cardFree: name, files.
    QString cardName;
    qint64 files = 0;
    /// uploadStuck: missing, stop.
    qint64 missing = 0;
    UploadStop stop = UploadStop::interrupted;

    static PhoneNotice secured(qint64 checked, qint64 notSecured, bool onlyWithOneDrive);
    static PhoneNotice interrupted(qint64 done, qint64 total, bool cardOrDriveMissing);
    static PhoneNotice cardFree(const QString& name, qint64 files);
    static PhoneNotice uploadStuck(qint64 missing, UploadStop stop);

    QString identifier() const;
    QString title() const;
    QString body() const;
    static QString permissionQuestion();

    bool operator==(const PhoneNotice&) const = default;
};

size_t qHash(const PhoneFlow::State& state, size_t seed = 0);
size_t qHash(const PhoneFlow::Step& step, size_t seed = 0);
size_t qHash(const PhoneNotice& notice, size_t seed = 0);

} // namespace kelvast
