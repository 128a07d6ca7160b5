#pragma once

#include "models/json_value.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QMap>
#include <QRandomGenerator>
#include <QString>

#include <nlohmann/json.hpp>
#include <optional>
#include <utility>
#include <vector>

class DemoMedia;

// A signed-in-able account of the demo server, as tests and the start-up listing see it.
struct DemoAccount {
    qint64 id = 0;
    QString role;
    QString email;
    QString password;
    QString name;
};

// How much monitoring data to seed.
struct DemoDataSize {
    int participants = 24;
    int logbooks = 48;
};

// The programme's data as the demo server keeps it: the accounts of the seed file and the
// participants, logbooks, mentors and attendance generated from the seed's random seed, so
// every run with the same seed shows the same people (dates follow the current day). The
// replies are built in the member names and shapes the client reads; the two writes (a grade,
// a profile change) change the data so that the next read shows them.
class DemoData {
public:
    // Reads the accounts from `seedFile` and generates the rest. `origin` ("https://host:port")
    // prefixes every media address. Throws FileSystemError or FormatError for a bad seed file.
    DemoData(const QString& seedFile, DemoDataSize size, QString origin, DemoMedia& media);

    QList<DemoAccount> accounts() const;

    // The account whose e-mail (compared without letter case) and password match.
    std::optional<qint64> signIn(const QString& email, const QString& password) const;
    bool hasAccount(qint64 userId) const;
    QString roleOf(qint64 userId) const;
    // The account as the client's user reader expects it.
    Json user(qint64 userId) const;

    // The "data" objects of the five live reads.
    Json companionParticipants(qint64 userId) const;
    Json mentorParticipants(qint64 userId) const;
    Json assignedLogbooks(qint64 userId) const;
    Json activeMentors() const;
    Json adminSummary() const;

    enum class GradeResult { graded, unknownLogbook, notAssigned };
    GradeResult gradeLogbook(qint64 mentorId, qint64 logbookId, const QString& grade,
                             int fieldRating, const QString& note);
    Json logbook(qint64 logbookId) const;
    // A new logbook, waiting for review, of one of the participants of `mentorId`, dated today;
    // its id. None when the mentor has no participants.
    std::optional<qint64> addNewLogbook(qint64 mentorId);
    // What a busy minute changes for `mentorId`, different in every `round`: `count` of their
    // logbooks graded or sent back for revision, `count` of their participants with a new
    // attendance percentage and grade, and one logbook and one participant taken from them
    // while those taken the round before come back. Reloads of changed data are measured on it.
    void changeSome(qint64 mentorId, int round, int count);

    bool emailInUse(const QString& email, qint64 exceptUserId) const;
    // Applies the given profile fields ("name", "email", "phone", and for a mentor "nip",
    // "bidang", "posisi_jabatan"); fields that the role does not have are ignored.
    void updateProfile(qint64 userId, const QMap<QString, QString>& fields);

private:
    struct Account {
        QString password;
        Json user;
        Json certifications;
    };
    struct Participant {
        Json json;
        qint64 mentorId = 0;
        qint64 guruId = 0;
    };
    struct Logbook {
        Json json;
        qint64 mentorId = 0;
        std::size_t participant = 0;
    };

    void loadSeed(const QString& seedFile);
    void generateMentors(int participantCount);
    void generateParticipants(int count);
    void generateLogbooks(int count);
    Json photoUrl(const QString& kind, qint64 id, const QString& name, int chance);
    Json attendanceTrend(quint32 scope, int participantCount) const;
    Json participantList(const std::vector<const Participant*>& participants) const;
    Json mentorJson(const Account& account) const;
    std::vector<const Participant*> participantsOf(qint64 mentorId, qint64 guruId) const;
    QString url(const QString& path) const { return origin_ + path; }

    QString origin_;
    DemoMedia& media_;
    quint32 randomSeed_ = 20250714;
    QRandomGenerator random_;
    QDate today_;
    std::vector<Account> accounts_;
    QHash<qint64, std::size_t> accountIndex_;
    std::vector<Json> generatedMentors_;
    std::vector<Participant> participants_;
    std::vector<Logbook> logbooks_;
    // What changeSome() took from a mentor last: the position and the mentor it goes back to.
    std::optional<std::pair<std::size_t, qint64>> takenLogbook_;
    std::optional<std::pair<std::size_t, qint64>> takenParticipant_;
};
