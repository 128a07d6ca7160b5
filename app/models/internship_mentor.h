#pragma once

#include "models/json_value.h"

#include <QList>
#include <QString>

#include <optional>

// One certification a mentor holds, as the mentor directory lists it.
struct MentorCertification {
    qint64 id = 0;
    QString name;
    QString issuer;

    // Never fails: members that are missing or of the wrong kind take the defaults above.
    static MentorCertification fromJson(const Json& object);
    // The certification in the shape of the server's reply, which fromJson reads back whole.
    Json toJson() const;

    friend bool operator==(const MentorCertification&, const MentorCertification&) = default;
};

// One mentor of the programme, read from the active-mentors reply. An immutable value: the
// shell replaces its list of mentors whole on every load.
struct InternshipMentor {
    qint64 id = 0;
    QString name = QStringLiteral("-");
    QString email;
    QString phone;
    std::optional<QString> profilePhoto;
    QString nip;
    QString division;
    QString position;
    QList<MentorCertification> certifications;

    // Never fails: a value that is not an object gives a mentor with every field at its
    // default; certifications that are not objects are skipped.
    static InternshipMentor fromJson(const Json& object);
    // The mentor in the shape of the server's reply, which fromJson reads back whole.
    Json toJson() const;

    friend bool operator==(const InternshipMentor&, const InternshipMentor&) = default;
};
