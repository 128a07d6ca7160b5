/*
 * Converts user records between the server's JSON and AppUser, and maps roles between their API
 * text, their JSON name and their display label. fromJson reads each field from the first of
 * several accepted keys, so both the server's names and the ones toJson writes are understood.
 * toJson writes one key per field and the role by name. Unknown or missing roles become peserta,
 * and biometricEnabled is forced to false when reading, writing and copying.
 */
#include "models/app_user.h"

#include "services/errors.h"

#include <cstdint>
#include <initializer_list>
#include <nlohmann/json.hpp>

namespace {

struct RoleName {
    const char16_t* text;
    UserRole role;
};

// The server sends either the numeric role id or the role's name; both are compared as text,
// so 3 and "3" agree while 1.0 ("1.0") matches nothing.
constexpr RoleName roleNames[] = {
    {u"1", UserRole::admin},          {u"admin", UserRole::admin},
    {u"2", UserRole::peserta},        {u"peserta", UserRole::peserta},
    {u"3", UserRole::mentor},         {u"mentor", UserRole::mentor},
    {u"4", UserRole::guruPendamping}, {u"guru_pendamping", UserRole::guruPendamping},
    {u"5", UserRole::verifikator},    {u"verifikator", UserRole::verifikator},
};

// Takes the first listed key that firstPresent finds. The result is nullopt only when none of the
// keys is present.
std::optional<QString> optionalText(const Json& object, std::initializer_list<const char*> keys) {
    if (const Json* value = firstPresent(object, keys)) {
        return jsonText(*value);
    }
    return std::nullopt;
}

// A missing id reads as 0. A present id that saturatedInteger cannot read as an integer throws
// TypeError rather than defaulting.
qint64 readId(const Json& object) {
    const Json* value = presentMember(object, "id");
    if (value == nullptr) {
        return 0;
    }
    if (const std::optional<qint64> id = saturatedInteger(*value)) {
        return *id;
    }
    throw TypeError(QStringLiteral("ID pengguna bukan angka."));
}

} // namespace

namespace UserRoles {

UserRole fromApi(const Json* value) {
    if (value == nullptr) {
        return UserRole::peserta;
    }
    // The comparison is exact and case-sensitive: 4 and "guru_pendamping" both give
    // guruPendamping, while "Mentor" falls through to peserta.
    const QString text = jsonText(*value);
    for (const RoleName& entry : roleNames) {
        if (text == QStringView(entry.text)) {
            return entry.role;
        }
    }
    // An unknown value, like a missing one, defaults to peserta rather than failing.
    return UserRole::peserta;
}

// Returns the text name, never the numeric id. fromApi maps each name back to the same role, so a
// role survives toJson followed by fromJson.
QString jsonName(UserRole role) {
    switch (role) {
    case UserRole::admin:
        return QStringLiteral("admin");
    case UserRole::peserta:
        return QStringLiteral("peserta");
    case UserRole::mentor:
        return QStringLiteral("mentor");
    case UserRole::guruPendamping:
        return QStringLiteral("guru_pendamping");
    case UserRole::verifikator:
        return QStringLiteral("verifikator");
    }
    return QStringLiteral("peserta");
}

QString label(UserRole role) {
    switch (role) {
    case UserRole::admin:
        return QStringLiteral("Admin");
    case UserRole::peserta:
        return QStringLiteral("Peserta");
    case UserRole::mentor:
        return QStringLiteral("Mentor");
    case UserRole::guruPendamping:
        return QStringLiteral("Guru / Dosen Pendamping");
    case UserRole::verifikator:
        return QStringLiteral("Verifikator");
    }
    return QStringLiteral("Peserta");
}

} // namespace UserRoles

AppUser AppUser::fromJson(const Json& object) {
    AppUser user;
    user.id = readId(object);
    // An absent name or email becomes "-", not empty text, while the optional fields below stay
    // nullopt.
    user.name = optionalText(object, {"name"}).value_or(QStringLiteral("-"));
    user.email = optionalText(object, {"email"}).value_or(QStringLiteral("-"));
    user.role = UserRoles::fromApi(firstPresent(object, {"role", "role_id"}));
    user.profilePhoto = optionalText(object, {"profile_photo"});
    // Where several keys are listed, the first present wins: with both phone and phone_number set,
    // phone is read. Likewise role is tried before role_id.
    user.phoneNumber = optionalText(object, {"phone", "phone_number"});
    user.mentorNip = optionalText(object, {"nip", "mentor_nip"});
    user.mentorDivision = optionalText(object, {"bidang", "mentor_division"});
    user.mentorPosition = optionalText(object, {"posisi_jabatan", "mentor_position"});
    user.schoolOrigin = optionalText(object, {"school_origin", "asal_sekolah", "institution"});
    user.major = optionalText(object, {"major", "jurusan"});
    user.internshipStartDate = optionalText(object, {"internship_start_date", "periode_mulai"});
    user.internshipEndDate = optionalText(object, {"internship_end_date", "periode_selesai"});
    user.biometricEnabled = false;
    return user;
}

// Writes, for each field, one of the keys fromJson accepts, so this output reads back through
// fromJson with the same values.
Json AppUser::toJson() const {
    Json object = Json::object();
    object["id"] = static_cast<std::int64_t>(id);
    object["name"] = utf8Text(name);
    object["email"] = utf8Text(email);
    object["role"] = utf8Text(UserRoles::jsonName(role));
    object["profile_photo"] = optionalJson(profilePhoto);
    object["phone_number"] = optionalJson(phoneNumber);
    object["mentor_nip"] = optionalJson(mentorNip);
    object["mentor_division"] = optionalJson(mentorDivision);
    object["mentor_position"] = optionalJson(mentorPosition);
    object["school_origin"] = optionalJson(schoolOrigin);
    object["major"] = optionalJson(major);
    object["internship_start_date"] = optionalJson(internshipStartDate);
    object["internship_end_date"] = optionalJson(internshipEndDate);
    object["biometric_enabled"] = false;
    return object;
}

AppUser AppUser::copyWith(std::optional<QString> name, std::optional<QString> email,
                          std::optional<QString> phoneNumber, std::optional<QString> mentorNip,
                          std::optional<QString> mentorDivision,
                          std::optional<QString> mentorPosition) const {
    // Fields that are not passed stay as they are. A passed value replaces the field, so an empty
    // string sets empty text, but an optional field cannot be cleared back to nullopt here.
    AppUser copy = *this;
    if (name) {
        copy.name = std::move(*name);
    }
    if (email) {
        copy.email = std::move(*email);
    }
    if (phoneNumber) {
        copy.phoneNumber = std::move(phoneNumber);
    }
    if (mentorNip) {
        copy.mentorNip = std::move(mentorNip);
    }
    if (mentorDivision) {
        copy.mentorDivision = std::move(mentorDivision);
    }
    if (mentorPosition) {
        copy.mentorPosition = std::move(mentorPosition);
    }
    copy.biometricEnabled = false;
    return copy;
}

bool isServedRole(UserRole role) {
    // True for exactly three roles; peserta and verifikator give false.
    return role == UserRole::admin || role == UserRole::mentor || role == UserRole::guruPendamping;
}
