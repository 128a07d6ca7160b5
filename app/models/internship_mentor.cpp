/*
 * Converts mentor directory entries between server JSON and the InternshipMentor and
 * MentorCertification records. fromJson reads each field through the shared reading rules:
 * presentMember treats a null member as missing, firstPresent takes the first of the server's
 * alternative member names, and textOr falls back to the default. toJson writes each field under
 * the name fromJson tries first, so a written mentor reads back equal.
 */
#include "models/internship_mentor.h"

#include "models/json_value.h"

#include <nlohmann/json.hpp>

MentorCertification MentorCertification::fromJson(const Json& object) {
    MentorCertification certification;
    certification.id = readInt(presentMember(object, "id"));
    // With neither name present the text is empty; an empty "name" still counts as present and
    // wins over "nama_sertifikasi".
    certification.name = textOr(firstPresent(object, {"name", "nama_sertifikasi"}), QString());
    certification.issuer = textOr(firstPresent(object, {"issuer", "instansi_pemberi"}), QString());
    return certification;
}

InternshipMentor InternshipMentor::fromJson(const Json& object) {
    InternshipMentor mentor;
    mentor.id = readInt(presentMember(object, "id"));
    // A missing or null name keeps the "-" default rather than the empty text the other fields
    // get.
    mentor.name = textOr(presentMember(object, "name"), mentor.name);
    mentor.email = textOr(presentMember(object, "email"), QString());
    mentor.phone = textOr(firstPresent(object, {"phone", "phone_number", "no_hp"}), QString());
    // Absent when the member is missing, null or blank after trimming.
    mentor.profilePhoto = nullableText(presentMember(object, "profile_photo"));
    mentor.nip = textOr(presentMember(object, "nip"), QString());
    mentor.division = textOr(firstPresent(object, {"bidang", "field"}), QString());
    mentor.position = textOr(firstPresent(object, {"posisi_jabatan", "position"}), QString());

    const Json* certifications = presentMember(object, "certifications");
    // A certifications member that is not an array leaves the list empty; entries that are not
    // objects are skipped, so one bad entry does not drop the rest.
    if (certifications != nullptr && certifications->is_array()) {
        for (const Json& member : *certifications) {
            if (member.is_object()) {
                mentor.certifications.append(MentorCertification::fromJson(member));
            }
        }
    }
    return mentor;
}

Json MentorCertification::toJson() const {
    return Json{{"id", id}, {"name", utf8Text(name)}, {"issuer", utf8Text(issuer)}};
}

Json InternshipMentor::toJson() const {
    Json list = Json::array();
    for (const MentorCertification& certification : certifications) {
        list.push_back(certification.toJson());
    }
    // "phone", "bidang" and "posisi_jabatan" are the first names fromJson looks for, which is what
    // makes the read-back exact.
    return Json{{"id", id},
                {"name", utf8Text(name)},
                {"email", utf8Text(email)},
                {"phone", utf8Text(phone)},
                {"profile_photo", optionalJson(profilePhoto)},
                {"nip", utf8Text(nip)},
                {"bidang", utf8Text(division)},
                {"posisi_jabatan", utf8Text(position)},
                {"certifications", std::move(list)}};
}
