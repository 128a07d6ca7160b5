#pragma once

#include "models/json_value.h"

#include <QString>

#include <optional>

// The role of an account as the server names it. Only admin, mentor and guruPendamping may
// use this client; peserta (an intern) and verifikator are known but refused.
enum class UserRole { admin, peserta, mentor, guruPendamping, verifikator };

namespace UserRoles {
// Reads a role from any JSON value ("3", 3 and "mentor" are all mentor); unknown values,
// 1.0 included, read as peserta. A null pointer stands for an absent value.
UserRole fromApi(const Json* value);
// The name written to JSON: "admin", "peserta", "mentor", "guru_pendamping", "verifikator".
QString jsonName(UserRole role);
// What the sidebar and the profile page show: "Admin", ..., "Guru / Dosen Pendamping".
QString label(UserRole role);
} // namespace UserRoles

// Whether this client serves the role: the staff (admin, mentor, guruPendamping), not interns
// or verifiers. The login screen refuses the others and the gate never shows a shell for them.
bool isServedRole(UserRole role);

// The signed-in account with its profile fields, read from the server and stored in the
// session store. Immutable: a change is a new record.
struct AppUser {
    qint64 id = 0;
    QString name = QStringLiteral("-");
    QString email = QStringLiteral("-");
    UserRole role = UserRole::peserta;
    std::optional<QString> profilePhoto;
    std::optional<QString> phoneNumber;
    std::optional<QString> mentorNip;
    std::optional<QString> mentorDivision;
    std::optional<QString> mentorPosition;
    std::optional<QString> schoolOrigin;
    std::optional<QString> major;
    std::optional<QString> internshipStartDate;
    std::optional<QString> internshipEndDate;
    bool biometricEnabled = false;

    // Throws TypeError when "id" is present and not a number.
    static AppUser fromJson(const Json& object);
    // The fourteen keys in their fixed order; absent fields as null.
    Json toJson() const;
    // Each given value replaces its field; an absent argument keeps the old value.
    AppUser copyWith(std::optional<QString> name = std::nullopt,
                     std::optional<QString> email = std::nullopt,
                     std::optional<QString> phoneNumber = std::nullopt,
                     std::optional<QString> mentorNip = std::nullopt,
                     std::optional<QString> mentorDivision = std::nullopt,
                     std::optional<QString> mentorPosition = std::nullopt) const;

    friend bool operator==(const AppUser&, const AppUser&) = default;
};
