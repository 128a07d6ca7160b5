/*
 * Checks how AppUser and UserRoles read the API's JSON and write it back, and how AppSession
 * decides whether an access token is fresh and reads the "exp" claim of a JWT. Each *_data slot
 * fills a table of named rows, and the slot of the same name fetches those columns by name and
 * asserts on one row at a time. The helpers in the anonymous namespace build a user with every
 * field set, base64url-encode payloads and wrap them into three-part tokens. The sentinel none
 * marks qint64 columns whose expected outcome is a failure or an absent value.
 */
#include "models/app_user.h"
#include "services/errors.h"
#include "services/session_service.h"

#include <QTest>

#include <limits>
#include <nlohmann/json.hpp>

namespace {

// The value of a text field by its JSON name, so one table can cover every fallback chain.
std::optional<QString> field(const AppUser& user, const QString& name) {
    // The table is rebuilt on each call, and its keys are the AppUser member names. A new text
    // field on AppUser needs a row here before any test row can ask for it.
    const QHash<QString, std::optional<QString>> fields{
        {QStringLiteral("name"), user.name},
        {QStringLiteral("email"), user.email},
        {QStringLiteral("profilePhoto"), user.profilePhoto},
        {QStringLiteral("phoneNumber"), user.phoneNumber},
        {QStringLiteral("mentorNip"), user.mentorNip},
        {QStringLiteral("mentorDivision"), user.mentorDivision},
        {QStringLiteral("mentorPosition"), user.mentorPosition},
        {QStringLiteral("schoolOrigin"), user.schoolOrigin},
        {QStringLiteral("major"), user.major},
        {QStringLiteral("internshipStartDate"), user.internshipStartDate},
        {QStringLiteral("internshipEndDate"), user.internshipEndDate},
    };
    // Catches a misspelt field name in a test row, but only in debug builds. With Q_ASSERT
    // compiled out, value() returns an empty optional, so a typo would look like an absent field.
    Q_ASSERT(fields.contains(name));
    return fields.value(name);
}

// Every field gets a non-default value, so a round trip that drops or swaps a field shows up as an
// inequality. Only the role changes between rows, and biometricEnabled stays at its default of
// false.
AppUser fullUser(UserRole role) {
    AppUser user;
    // 9007199254740993 is 2^53 + 1; a double rounds it to 9007199254740992, so any trip through a
    // floating-point value breaks equality.
    user.id = 9007199254740993; // beyond a double's exact range: must stay an integer
    user.name = QStringLiteral("Siti Rahma");
    user.email = QStringLiteral("siti@example.id");
    user.role = role;
    user.profilePhoto = QStringLiteral("https://example.id/foto.png");
    user.phoneNumber = QStringLiteral("0812");
    user.mentorNip = QStringLiteral("1987");
    user.mentorDivision = QStringLiteral("TI");
    user.mentorPosition = QStringLiteral("Kepala");
    // The non-ASCII bullet makes the round trip through compact text exercise UTF-8 encoding and
    // decoding.
    user.schoolOrigin = QStringLiteral("SMK 1 • Bandung");
    user.major = QString(); // present but empty stays empty
    user.internshipStartDate = QStringLiteral("2024-01-02");
    user.internshipEndDate = QStringLiteral("2024-06-30");
    return user;
}

// Uses the URL-safe alphabet ('-' and '_' instead of '+' and '/') with no trailing '=', the form
// that JWT segments take.
QString base64Url(const QByteArray& bytes) {
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Builds a three-segment token in which only the middle payload segment varies. The first and last
// segments are fixed text.
QString token(const QByteArray& payload) {
    return QStringLiteral("eyJhbGciOiJIUzI1NiJ9.") + base64Url(payload) + QStringLiteral(".c2ln");
}

// For example, tokenExpiringAt(1700000000) encodes the payload {"sub":1,"exp":1700000000}, so exp
// is whole seconds since the epoch.
QString tokenExpiringAt(qint64 secondsSinceEpoch) {
    return token("{\"sub\":1,\"exp\":" + QByteArray::number(secondsSinceEpoch) + '}');
}

// No row uses the smallest qint64 as a real id, offset or millisecond value, so it can safely mean
// "expect failure or nothing".
constexpr qint64 none = std::numeric_limits<qint64>::min();

} // namespace

class TestAppUser : public QObject {
    Q_OBJECT
private slots:
    // Integers 1 to 4 and the strings "3" and "5" map to roles, as do the exact lower-case names.
    // Anything else falls back to peserta: other numbers, reals such as 1.0, padded or differently
    // cased text, booleans, null and arrays.
    void roleFromApi_data() {
        QTest::addColumn<QByteArray>("json"); // empty: the value is absent
        QTest::addColumn<UserRole>("role");
        QTest::newRow("absent") << QByteArray() << UserRole::peserta;
        QTest::newRow("1") << QByteArray("1") << UserRole::admin;
        QTest::newRow("\"admin\"") << QByteArray("\"admin\"") << UserRole::admin;
        QTest::newRow("2") << QByteArray("2") << UserRole::peserta;
        QTest::newRow("3") << QByteArray("3") << UserRole::mentor;
        QTest::newRow("\"3\"") << QByteArray("\"3\"") << UserRole::mentor;
        QTest::newRow("\"mentor\"") << QByteArray("\"mentor\"") << UserRole::mentor;
        QTest::newRow("\"Mentor\" is case-sensitive")
            << QByteArray("\"Mentor\"") << UserRole::peserta;
        QTest::newRow("4") << QByteArray("4") << UserRole::guruPendamping;
        QTest::newRow("\"guru_pendamping\"")
            << QByteArray("\"guru_pendamping\"") << UserRole::guruPendamping;
        QTest::newRow("\"5\"") << QByteArray("\"5\"") << UserRole::verifikator;
        QTest::newRow("\"verifikator\"") << QByteArray("\"verifikator\"") << UserRole::verifikator;
        QTest::newRow("1.0 is not 1") << QByteArray("1.0") << UserRole::peserta;
        QTest::newRow("\" 1\"") << QByteArray("\" 1\"") << UserRole::peserta;
        QTest::newRow("unknown 6") << QByteArray("6") << UserRole::peserta;
        QTest::newRow("true") << QByteArray("true") << UserRole::peserta;
        QTest::newRow("null") << QByteArray("null") << UserRole::peserta;
        QTest::newRow("array") << QByteArray("[1]") << UserRole::peserta;
    }
    void roleFromApi() {
        QFETCH(QByteArray, json);
        QFETCH(UserRole, role);
        const Json value = parseJson(json);
        // The value is parsed for every row, but the empty row passes nullptr so that fromApi sees
        // a missing key rather than a JSON value.
        QCOMPARE(UserRoles::fromApi(json.isEmpty() ? nullptr : &value), role);
    }

    void roleNamesAndLabels_data() {
        QTest::addColumn<UserRole>("role");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("label");
        QTest::newRow("admin") << UserRole::admin << QStringLiteral("admin")
                               << QStringLiteral("Admin");
        QTest::newRow("peserta") << UserRole::peserta << QStringLiteral("peserta")
                                 << QStringLiteral("Peserta");
        QTest::newRow("mentor") << UserRole::mentor << QStringLiteral("mentor")
                                << QStringLiteral("Mentor");
        QTest::newRow("guruPendamping")
            << UserRole::guruPendamping << QStringLiteral("guru_pendamping")
            << QStringLiteral("Guru / Dosen Pendamping");
        QTest::newRow("verifikator") << UserRole::verifikator << QStringLiteral("verifikator")
                                     << QStringLiteral("Verifikator");
    }
    // Besides the name and label, this checks that the name jsonName writes is read back by
    // fromApi as the same role, so stored roles survive a reload.
    void roleNamesAndLabels() {
        QFETCH(UserRole, role);
        QFETCH(QString, name);
        QFETCH(QString, label);
        QCOMPARE(UserRoles::jsonName(role), name);
        QCOMPARE(UserRoles::label(role), label);
        // The written name reads back as the same role.
        const Json written(utf8Text(name));
        QCOMPARE(UserRoles::fromApi(&written), role);
    }

    // A user parsed from an object with no keys gets id 0, name and email "-", role peserta, no
    // optional text fields and biometricEnabled false.
    void fromJsonOfEmptyObjectGivesDefaults() {
        const AppUser user = AppUser::fromJson(Json::object());
        QCOMPARE(user.id, 0);
        QCOMPARE(user.name, QStringLiteral("-"));
        QCOMPARE(user.email, QStringLiteral("-"));
        QCOMPARE(user.role, UserRole::peserta);
        for (const char* name :
             {"profilePhoto", "phoneNumber", "mentorNip", "mentorDivision", "mentorPosition",
              "schoolOrigin", "major", "internshipStartDate", "internshipEndDate"}) {
            QVERIFY2(!field(user, QString::fromLatin1(name)), name);
        }
        QVERIFY(!user.biometricEnabled);
        // Even an explicit true for biometric_enabled yields false, so the flag is never taken
        // from the JSON.
        QCOMPARE(AppUser::fromJson(parseJson(R"({"biometric_enabled": true})")).biometricEnabled,
                 false);
    }

    // role_id is consulted only when role is absent or null. A present role that is not
    // recognised, such as "Mentor" or 1.0, gives peserta without falling back to role_id.
    void fromJsonRole_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<UserRole>("role");
        QTest::newRow("role_id when role absent")
            << QByteArray(R"({"role_id": "4"})") << UserRole::guruPendamping;
        QTest::newRow("role_id when role null")
            << QByteArray(R"({"role": null, "role_id": 1})") << UserRole::admin;
        QTest::newRow("role wins over role_id")
            << QByteArray(R"({"role": "3", "role_id": 1})") << UserRole::mentor;
        QTest::newRow("unknown role does not fall back")
            << QByteArray(R"({"role": "Mentor", "role_id": 1})") << UserRole::peserta;
        QTest::newRow("role 1.0") << QByteArray(R"({"role": 1.0})") << UserRole::peserta;
    }
    void fromJsonRole() {
        QFETCH(QByteArray, json);
        QFETCH(UserRole, role);
        QCOMPARE(AppUser::fromJson(parseJson(json)).role, role);
    }

    // Each text field has an ordered chain of keys: school_origin, then asal_sekolah, then
    // institution; phone, then phone_number; nip before mentor_nip. A null moves on to the next
    // key, while an empty string counts as present and ends the chain. Non-string scalars become
    // text, for example 81234567 becomes "81234567", true becomes "true" and 4.0 becomes "4.0".
    void fromJsonTextFields_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("field");
        QTest::addColumn<std::optional<QString>>("value");
        const auto text = [](const char* utf8) {
            return std::optional<QString>(QString::fromUtf8(utf8));
        };
        QTest::newRow("school_origin null falls to asal_sekolah")
            << QByteArray(R"({"school_origin": null, "asal_sekolah": "SMA 3", "institution": "X"})")
            << QStringLiteral("schoolOrigin") << text("SMA 3");
        QTest::newRow("institution third")
            << QByteArray(R"({"institution": "Universitas Y"})") << QStringLiteral("schoolOrigin")
            << text("Universitas Y");
        QTest::newRow("school_origin first")
            << QByteArray(R"({"institution": "U", "school_origin": "S"})")
            << QStringLiteral("schoolOrigin") << text("S");
        QTest::newRow("numeric phone") << QByteArray(R"({"phone": 81234567})")
                                       << QStringLiteral("phoneNumber") << text("81234567");
        QTest::newRow("phone_number fallback")
            << QByteArray(R"({"phone": null, "phone_number": "0812"})")
            << QStringLiteral("phoneNumber") << text("0812");
        QTest::newRow("empty text counts as present")
            << QByteArray(R"({"phone": "", "phone_number": "0812"})")
            << QStringLiteral("phoneNumber") << text("");
        QTest::newRow("nip") << QByteArray(R"({"nip": "1", "mentor_nip": "2"})")
                             << QStringLiteral("mentorNip") << text("1");
        QTest::newRow("mentor_division") << QByteArray(R"({"mentor_division": "TI"})")
                                         << QStringLiteral("mentorDivision") << text("TI");
        QTest::newRow("bidang") << QByteArray(R"({"bidang": true})")
                                << QStringLiteral("mentorDivision") << text("true");
        QTest::newRow("posisi_jabatan") << QByteArray(R"({"posisi_jabatan": "Staf"})")
                                        << QStringLiteral("mentorPosition") << text("Staf");
        QTest::newRow("jurusan") << QByteArray(R"({"jurusan": "RPL"})") << QStringLiteral("major")
                                 << text("RPL");
        QTest::newRow("periode_mulai")
            << QByteArray(R"({"periode_mulai": "2024-01-02"})")
            << QStringLiteral("internshipStartDate") << text("2024-01-02");
        QTest::newRow("periode_selesai")
            << QByteArray(R"({"periode_selesai": "2024-06-30"})")
            << QStringLiteral("internshipEndDate") << text("2024-06-30");
        // Only name and email default to "-", and only when their value is null or missing. An
        // empty name string is kept as it is.
        QTest::newRow("null name")
            << QByteArray(R"({"name": null})") << QStringLiteral("name") << text("-");
        QTest::newRow("empty name stays")
            << QByteArray(R"({"name": ""})") << QStringLiteral("name") << text("");
        QTest::newRow("real email keeps fraction")
            << QByteArray(R"({"email": 4.0})") << QStringLiteral("email") << text("4.0");
        QTest::newRow("utf-8 name") << QByteArray(R"({"name": "Dewi ★ Lestari"})")
                                    << QStringLiteral("name") << text("Dewi ★ Lestari");
        // A key named "photo" is not one of the keys read for the profile photo, so the field
        // stays empty.
        QTest::newRow("profile_photo absent")
            << QByteArray(R"({"photo": "x"})") << QStringLiteral("profilePhoto")
            << std::optional<QString>();
    }
    void fromJsonTextFields() {
        QFETCH(QByteArray, json);
        QFETCH(QString, field);
        QFETCH(std::optional<QString>, value);
        QCOMPARE(::field(AppUser::fromJson(parseJson(json)), field), value);
    }

    // A numeric id is truncated toward zero (12.9 gives 12, -3.7 gives -3), and reals beyond the
    // qint64 range saturate (1e300 gives the maximum). Strings, booleans and objects make fromJson
    // throw TypeError instead of defaulting.
    void fromJsonId_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("id"); // `none`: fromJson fails
        QTest::newRow("absent") << QByteArray("{}") << qint64(0);
        QTest::newRow("null") << QByteArray(R"({"id": null})") << qint64(0);
        QTest::newRow("integer") << QByteArray(R"({"id": 42})") << qint64(42);
        QTest::newRow("12.9 truncates") << QByteArray(R"({"id": 12.9})") << qint64(12);
        QTest::newRow("-3.7 toward zero") << QByteArray(R"({"id": -3.7})") << qint64(-3);
        QTest::newRow("huge real saturates")
            << QByteArray(R"({"id": 1e300})") << std::numeric_limits<qint64>::max();
        QTest::newRow("text fails") << QByteArray(R"({"id": "12"})") << none;
        QTest::newRow("bool fails") << QByteArray(R"({"id": true})") << none;
        QTest::newRow("object fails") << QByteArray(R"({"id": {}})") << none;
    }
    void fromJsonId() {
        QFETCH(QByteArray, json);
        QFETCH(qint64, id);
        // The sentinel selects the failure path; every other row expects a parsed id.
        if (id == none) {
            QVERIFY_THROWS_EXCEPTION(TypeError, AppUser::fromJson(parseJson(json)));
        } else {
            QCOMPARE(AppUser::fromJson(parseJson(json)).id, id);
        }
    }

    // The defaults row covers the peserta role and empty optionals, and the full rows cover the
    // other four roles with every field set.
    void toJsonWritesFourteenKeysAndReadsBack_data() {
        QTest::addColumn<AppUser>("user");
        QTest::newRow("defaults") << AppUser{};
        QTest::newRow("admin") << fullUser(UserRole::admin);
        QTest::newRow("mentor") << fullUser(UserRole::mentor);
        QTest::newRow("guruPendamping") << fullUser(UserRole::guruPendamping);
        QTest::newRow("verifikator") << fullUser(UserRole::verifikator);
    }
    // Joining the keys into one string checks their order as well as the set. The later asserts
    // pin the types: id stays an integer, biometric_enabled is false, role is written by its name,
    // and a missing photo is written as null.
    void toJsonWritesFourteenKeysAndReadsBack() {
        QFETCH(AppUser, user);
        const Json json = user.toJson();
        QStringList keys;
        for (const auto& member : json.items()) {
            keys << qtText(member.key());
        }
        QCOMPARE(keys.join(u','),
                 QStringLiteral("id,name,email,role,profile_photo,phone_number,mentor_nip,"
                                "mentor_division,mentor_position,school_origin,major,"
                                "internship_start_date,internship_end_date,"
                                "biometric_enabled"));
        QCOMPARE(keys.size(), 14);
        QVERIFY(json.at("id").is_number_integer());
        QCOMPARE(json.at("id").get<qint64>(), user.id);
        QVERIFY(json.at("biometric_enabled") == Json(false));
        QCOMPARE(jsonText(json.at("role")), UserRoles::jsonName(user.role));
        QCOMPARE(json.at("profile_photo").is_null(), !user.profilePhoto.has_value());
        // Round-trip equality depends on AppUser's operator== covering every field, including the
        // empty-but-present major.
        QCOMPARE(AppUser::fromJson(json), user);
        // Through the stored text form as well.
        QCOMPARE(AppUser::fromJson(parseJson(compactJson(json))), user);
    }

    // copyWith takes positional optionals in the order name, email, phone, NIP, division,
    // position. std::nullopt keeps the current value, and fields outside that list, such as role
    // and schoolOrigin, are always carried over unchanged.
    void copyWithReplacesOnlyGivenFields() {
        const AppUser user = fullUser(UserRole::mentor);
        QCOMPARE(user.copyWith(), user);

        const AppUser changed = user.copyWith(std::nullopt, QStringLiteral("baru@example.id"));
        AppUser expected = user;
        expected.email = QStringLiteral("baru@example.id");
        QCOMPARE(changed, expected);

        const AppUser all =
            AppUser{}.copyWith(QStringLiteral("N"), QStringLiteral("E"), QStringLiteral("P"),
                               QStringLiteral("NIP"), QStringLiteral("D"), QStringLiteral("J"));
        QCOMPARE(all.name, QStringLiteral("N"));
        QCOMPARE(all.phoneNumber, QStringLiteral("P"));
        QCOMPARE(all.mentorNip, QStringLiteral("NIP"));
        QCOMPARE(all.mentorDivision, QStringLiteral("D"));
        QCOMPARE(all.mentorPosition, QStringLiteral("J"));
        QCOMPARE(all.role, UserRole::peserta);
        QVERIFY(!all.schoolOrigin);
    }

    // A token is fresh only when it is non-empty and expires more than some margin ahead: 61 s
    // passes and 30 s fails. A stored expiresAt wins over the token's own exp, which is used only
    // when expiresAt is unset. An opaque token with no stored expiry is never fresh.
    void hasFreshAccessToken_data() {
        QTest::addColumn<QString>("token"); // "<jwt>": a token whose "exp" is now + jwtOffset
        QTest::addColumn<bool>("hasToken");
        QTest::addColumn<qint64>("jwtOffset");
        QTest::addColumn<qint64>("expiresOffset"); // `none`: no expiresAt
        QTest::addColumn<bool>("fresh");
        const QString jwt = QStringLiteral("<jwt>");
        const QString opaque = QStringLiteral("abc");
        QTest::newRow("61 s ahead") << opaque << true << qint64(0) << qint64(61) << true;
        QTest::newRow("30 s ahead") << opaque << true << qint64(0) << qint64(30) << false;
        QTest::newRow("already expired") << opaque << true << qint64(0) << qint64(-10) << false;
        QTest::newRow("empty token, a day ahead")
            << QString() << true << qint64(0) << qint64(86400) << false;
        QTest::newRow("no token, a day ahead")
            << QString() << false << qint64(0) << qint64(86400) << false;
        QTest::newRow("no expiry, opaque token") << opaque << true << qint64(0) << none << false;
        QTest::newRow("jwt exp an hour ahead") << jwt << true << qint64(3600) << none << true;
        QTest::newRow("jwt exp 30 s ahead") << jwt << true << qint64(30) << none << false;
        QTest::newRow("stored expiry wins over jwt")
            << jwt << true << qint64(3600) << qint64(-10) << false;
    }
    void hasFreshAccessToken() {
        QFETCH(QString, token);
        QFETCH(bool, hasToken);
        QFETCH(qint64, jwtOffset);
        QFETCH(qint64, expiresOffset);
        QFETCH(bool, fresh);
        // now is read once, and the margins in the table are wide enough that the milliseconds
        // between this read and the check cannot flip a row.
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        AppSession session;
        if (hasToken) {
            // The "<jwt>" placeholder becomes a real token here because its exp must be computed
            // from the current time. A row with hasToken false leaves accessToken unset, which
            // differs from the empty-string row.
            session.accessToken = token == u"<jwt>" ? tokenExpiringAt(now + jwtOffset) : token;
        }
        if (expiresOffset != none) {
            session.expiresAt = QDateTime::currentDateTime().addSecs(expiresOffset);
        }
        QCOMPARE(session.hasFreshAccessToken(), fresh);
    }

    // The same instants are expressed at offsets of -12 h and +14 h. Freshness must follow the
    // instant (120 s ahead is fresh, 30 s is not), not the local wall-clock reading.
    void freshnessDoesNotDependOnTimeZone() {
        AppSession session;
        session.accessToken = QStringLiteral("abc");
        session.expiresAt =
            QDateTime::currentDateTimeUtc().addSecs(120).toOffsetFromUtc(-12 * 3600);
        QVERIFY(session.hasFreshAccessToken());
        session.expiresAt = QDateTime::currentDateTimeUtc().addSecs(30).toOffsetFromUtc(14 * 3600);
        QVERIFY(!session.hasFreshAccessToken());
    }

    // jwtExpiry returns exp seconds times 1000 as epoch milliseconds. It returns nothing when
    // there are not exactly three segments, when the payload fails base64url, UTF-8 or JSON
    // decoding, is not an object, or has an exp that is not a number or lies outside plus or minus
    // 8640000000000 seconds.
    void jwtExpiry_data() {
        QTest::addColumn<std::optional<QString>>("token");
        QTest::addColumn<qint64>("msecs"); // `none`: no expiry
        const auto some = [](const QString& text) { return std::optional<QString>(text); };
        const QString payload = base64Url(R"({"exp":1700000000})");
        QTest::newRow("absent") << std::optional<QString>() << none;
        QTest::newRow("empty") << some(QString()) << none;
        QTest::newRow("abc") << some(QStringLiteral("abc")) << none;
        QTest::newRow("two parts") << some(QStringLiteral("a.") + payload) << none;
        QTest::newRow("four parts")
            << some(QStringLiteral("a.") + payload + QStringLiteral(".b.c")) << none;
        QTest::newRow("array payload") << some(token("[1700000000]")) << none;
        QTest::newRow("exp as text") << some(token(R"({"exp":"1700000000"})")) << none;
        QTest::newRow("no exp") << some(token(R"({"sub":1})")) << none;
        QTest::newRow("exp null") << some(token(R"({"exp":null})")) << none;
        QTest::newRow("not base64") << some(QStringLiteral("a.!!!!.b")) << none;
        // A five-character segment has a length of 1 mod 4, which no base64 encoding produces, so
        // decoding must fail rather than drop bits.
        QTest::newRow("impossible length") << some(QStringLiteral("a.eyJhb.b")) << none;
        // The bytes 0xFF and 0xFE can never appear in valid UTF-8, so the payload is rejected even
        // though the exp claim is well formed.
        QTest::newRow("not utf-8") << some(token("{\"n\":\"\xff\xfe\",\"exp\":1}")) << none;
        QTest::newRow("not json") << some(token("{\"exp\":")) << none;
        // One second past the accepted bound is rejected, while the edge row below shows that
        // -8640000000000 s is still accepted and becomes -8640000000000000 ms.
        QTest::newRow("beyond range") << some(tokenExpiringAt(8640000000001)) << none;
        QTest::newRow("huge real") << some(token(R"({"exp":1e300})")) << none;
        QTest::newRow("unpadded payload")
            << some(tokenExpiringAt(1700000000)) << qint64(1700000000000);
        QTest::newRow("padded payload")
            << some(QStringLiteral("a.") +
                    QString::fromLatin1(QByteArray(R"({"exp":1700000000})")
                                            .toBase64(QByteArray::Base64UrlEncoding)) +
                    QStringLiteral(".b"))
            << qint64(1700000000000);
        QTest::newRow("fraction truncated")
            << some(token(R"({"exp":1700000000.9})")) << qint64(1700000000000);
        // Fractions are truncated toward zero before scaling, so -1.5 s becomes -1 s and then
        // -1000 ms, not -1500 ms.
        QTest::newRow("negative fraction toward zero")
            << some(token(R"({"exp":-1.5})")) << qint64(-1000);
        QTest::newRow("edge of range")
            << some(tokenExpiringAt(-8640000000000)) << qint64(-8640000000000000);
        QTest::newRow("utf-8 claims")
            << some(token(R"({"name":"Budi ★","exp":5})")) << qint64(5000);
    }
    void jwtExpiry() {
        QFETCH(std::optional<QString>, token);
        QFETCH(qint64, msecs);
        const std::optional<QDateTime> expiry = AppSession::jwtExpiry(token);
        // The sentinel selects the rows where no expiry is expected; every other row compares the
        // exact millisecond value.
        if (msecs == none) {
            QVERIFY(!expiry);
        } else {
            QVERIFY(expiry);
            QCOMPARE(expiry->toMSecsSinceEpoch(), msecs);
        }
    }
};

// Runs the suite without a GUI application object. The .moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestAppUser)
#include "tst_app_user.moc"
