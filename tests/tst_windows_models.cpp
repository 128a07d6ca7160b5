/*
 * Checks the readers that turn server replies into participant, logbook, mentor, evidence-file and
 * attendance-trend records, and the value helpers beneath them. Reply tests pass whole replies,
 * whose lists the readers look for under the "data" object; record tests pass single objects to
 * fromJson. Table rows carry JSON as bytes, usually built by jsonBytes, and each test parses them
 * into a fresh Json value with the json helper before comparing results member by member and with
 * operator==. Q_DECLARE_METATYPE lets the record and optional types serve as table columns.
 */
#include "windows/windows_models.h"

#include <QTest>

#include <limits>
#include <nlohmann/json.hpp>

// The server's replies are read defensively: every field has a default, wrong kinds are
// coerced, and nothing in a reply may make reading fail. These tests feed the readers the
// shapes that real servers and older server versions send.

Q_DECLARE_METATYPE(WindowsParticipant)
Q_DECLARE_METATYPE(WindowsLogbook)
Q_DECLARE_METATYPE(InternshipMentor)
Q_DECLARE_METATYPE(QList<WindowsEvidenceFile>)
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Invalid JSON in a row aborts the whole run through qFatal, so a typo in test data fails loudly
// instead of reaching a reader as a discarded value.
Json json(const QByteArray& text) {
    const Json value = parseJson(text);
    if (value.is_discarded()) {
        qFatal("bad JSON in test: %s", text.constData());
    }
    return value;
}

// The default name is the one the rows expect whenever a file's name is blank, null or missing,
// and whenever a file comes from the fallback address.
WindowsEvidenceFile evidence(const QString& url,
                             const QString& name = QStringLiteral("Bukti pekerjaan"),
                             std::optional<QString> mimeType = std::nullopt,
                             std::optional<qint64> fileSize = std::nullopt) {
    WindowsEvidenceFile file;
    file.url = url;
    file.name = name;
    file.mimeType = std::move(mimeType);
    file.fileSize = fileSize;
    return file;
}

// A value as the bytes of its JSON text, for the rows of the data tables.
template <typename Value> QByteArray jsonBytes(const Value& value) {
    // Serialises through Json, so strings gain their quotes and escapes and reals keep a form that
    // parses back to the same value, for example 85.9.
    return compactJson(Json(value));
}
// The no-argument form gives the JSON null, which the rows use for a missing value.
QByteArray jsonBytes() {
    return QByteArrayLiteral("null");
}

} // namespace

// Addresses in the JSON texts below are written "https:\/\/..." as many servers send them
// (and because a "//" inside a raw string confuses moc).
class TestWindowsModels : public QObject {
    Q_OBJECT
private slots:
    // --- Replies of the wrong shape

    void malformedRepliesGiveNothing_data() {
        // Every row lacks a data object, or holds lists that are not arrays; all four readers must
        // return empty lists.
        QTest::addColumn<QByteArray>("replyText");
        QTest::newRow("null reply") << jsonBytes();
        QTest::newRow("reply is an array") << QByteArray(R"([{"data": {}}])");
        QTest::newRow("no data") << QByteArray(R"({"participants": [{"name": "Ani"}]})");
        QTest::newRow("data null") << QByteArray(R"({"data": null})");
        QTest::newRow("data is an array")
            << QByteArray(R"({"data": [{"participants": [{"name": "Ani"}]}]})");
        QTest::newRow("data is a text") << QByteArray(R"({"data": "participants"})");
        QTest::newRow("lists of the wrong kind") << QByteArray(
            R"({"data": {"participants": {"0": {"name": "Ani"}}, "logbooks": "x",
                         "mentors": 3, "attendance_trend": {"date": "2024-05-01"}}})");
    }
    void malformedRepliesGiveNothing() {
        QFETCH(QByteArray, replyText);
        const Json reply = json(replyText);
        QVERIFY(readWindowsParticipants(reply).isEmpty());
        QVERIFY(readWindowsLogbooks(reply).isEmpty());
        QVERIFY(readWindowsMentors(reply).isEmpty());
        QVERIFY(readWindowsAttendanceTrend(reply).isEmpty());
        // Only the last row has a data object, so the dataMap checks cover the other rows.
        const bool hasDataObject =
            reply.is_object() && reply.contains("data") && reply["data"].is_object();
        if (!hasDataObject) {
            QVERIFY(dataMap(reply) == Json::object());
            // The temporary exercises the overload that takes the reply by value or rvalue, next
            // to the const-reference one above.
            QVERIFY(dataMap(Json(reply)) == Json::object());
        }
    }

    void dataMapKeepsTheSummaryAsSent() {
        const char* text = R"({"data": {"total_peserta": 12, "rata_rata": 4.0,
                                         "status": "aktif", "participants": [1]}})";
        const Json expected = json(R"({"total_peserta": 12, "rata_rata": 4.0,
                                       "status": "aktif", "participants": [1]})");
        const Json copied = dataMap(json(text));
        // Comparing serialised text shows that dataMap keeps member order and keeps 4.0 a real,
        // which would print as 4 if it had become an integer.
        QCOMPARE(compactJson(copied), compactJson(expected)); // order and 4.0 kept
        Json reply = json(text);
        QCOMPARE(compactJson(dataMap(std::move(reply))), compactJson(expected));
    }

    // Numbers, strings, null, arrays and booleans in a list are skipped; objects are kept in reply
    // order, so six participant entries give two records.
    void listsSkipMembersThatAreNotObjectsAndKeepOrder() {
        const Json reply = json(R"({"data": {
            "participants": [7, "Budi", {"name": "Ani"}, null, [], {"name": "Citra"}],
            "logbooks": [true, {"id": 2}, {"id": 1}],
            "mentors": ["x", {"name": "Pak Joko"}]}})");
        const QList<WindowsParticipant> participants = readWindowsParticipants(reply);
        QCOMPARE(participants.size(), 2);
        WindowsParticipant ani;
        ani.name = QStringLiteral("Ani");
        // Uses operator==, so any field read as something other than its default fails here.
        QCOMPARE(participants.at(0), ani); // every other field at its default
        QCOMPARE(participants.at(1).name, QStringLiteral("Citra"));

        const QList<WindowsLogbook> logbooks = readWindowsLogbooks(reply);
        QCOMPARE(logbooks.size(), 2);
        QCOMPARE(logbooks.at(0).id, 2);
        QCOMPARE(logbooks.at(1).id, 1);

        const QList<InternshipMentor> mentors = readWindowsMentors(reply);
        QCOMPARE(mentors.size(), 1);
        QCOMPARE(mentors.at(0).name, QStringLiteral("Pak Joko"));
    }

    // Every member of every record holding the same value of one kind: reading must not
    // fail and the text fields take the value's text form.
    void membersOfAnyKindNeverFail_data() {
        // number is what integer fields such as id must read, and text what text fields such as
        // name must read, for the same value.
        QTest::addColumn<QByteArray>("valueText");
        QTest::addColumn<qint64>("number");
        QTest::addColumn<QString>("text");
        QTest::newRow("true") << jsonBytes(true) << qint64(0) << QStringLiteral("true");
        QTest::newRow("array") << QByteArray("[1, 2]") << qint64(0) << QStringLiteral("[1,2]");
        QTest::newRow("object") << QByteArray(R"({"a": 1})") << qint64(0)
                                << QStringLiteral(R"({"a":1})");
        // 1e300 clamps to the largest qint64, and its text form is the JSON library's printing of
        // the double: a one, 300 zeros and ".0".
        QTest::newRow("huge real")
            << jsonBytes(1e300) << std::numeric_limits<qint64>::max()
            << QStringLiteral("1") + QString(300, u'0') + QStringLiteral(".0");
        QTest::newRow("huge negative real")
            << jsonBytes(-1e300) << std::numeric_limits<qint64>::min()
            << QStringLiteral("-1") + QString(300, u'0') + QStringLiteral(".0");
        // The JSON library parses this as an unsigned 64-bit integer; numeric fields clamp it to
        // the qint64 maximum, while text fields keep its digits.
        QTest::newRow("largest unsigned")
            << QByteArray("18446744073709551615") << std::numeric_limits<qint64>::max()
            << QStringLiteral("18446744073709551615");
        // Text fields such as name keep the blanks as sent rather than trimming them.
        QTest::newRow("blank text") << jsonBytes("  ") << qint64(0) << QStringLiteral("  ");
    }
    void membersOfAnyKindNeverFail() {
        QFETCH(QByteArray, valueText);
        const Json value = json(valueText);
        QFETCH(qint64, number);
        QFETCH(QString, text);
        Json record = Json::object();
        // Keys of all three record kinds and of the trend go into one record; each reader takes
        // its own and ignores the rest.
        for (const char* key : {"id",
                                "name",
                                "profile_photo",
                                "phone",
                                "school",
                                "major",
                                "attendance_percent",
                                "grade",
                                "performance_rating",
                                "attendance_today",
                                "participant",
                                "title",
                                "summary",
                                "evidence_files",
                                "evidence",
                                "review_status",
                                "date",
                                "field_rating",
                                "note",
                                "email",
                                "nip",
                                "bidang",
                                "posisi_jabatan",
                                "certifications",
                                "avg_check_in_time",
                                "avg_check_out_time",
                                "check_in_count"}) {
            record[key] = value;
        }
        Json data = Json::object();
        for (const char* key : {"participants", "logbooks", "mentors", "attendance_trend"}) {
            data[key] = Json::array({record});
        }
        const Json reply = Json::object({{"data", data}});
        const QList<WindowsParticipant> participants = readWindowsParticipants(reply);
        const QList<WindowsLogbook> logbooks = readWindowsLogbooks(reply);
        const QList<InternshipMentor> mentors = readWindowsMentors(reply);
        QCOMPARE(participants.size(), 1);
        QCOMPARE(logbooks.size(), 1);
        QCOMPARE(mentors.size(), 1);
        QCOMPARE(participants.at(0).id, number);
        QCOMPARE(participants.at(0).attendancePercent, number);
        QCOMPARE(participants.at(0).name, text);
        QCOMPARE(logbooks.at(0).title, text);
        QCOMPARE(mentors.at(0).position, text);
        QVERIFY(readWindowsAttendanceTrend(reply).isEmpty()); // no clock in any of these
    }

    // --- Value rules

    void readInt_data() {
        // Reals are cut toward zero. Text may have surrounding blanks and a leading sign, but a
        // fraction, hexadecimal form or digits beyond range all read as 0, as do null and false.
        QTest::addColumn<QByteArray>("valueText");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("integer") << jsonBytes(42) << qint64(42);
        QTest::newRow("negative integer") << jsonBytes(-7) << qint64(-7);
        QTest::newRow("real cut towards zero") << jsonBytes(85.9) << qint64(85);
        QTest::newRow("negative real cut towards zero") << jsonBytes(-85.9) << qint64(-85);
        QTest::newRow("text") << jsonBytes("85") << qint64(85);
        QTest::newRow("text with blanks and sign") << jsonBytes(" \t+85 ") << qint64(85);
        QTest::newRow("negative text") << jsonBytes("-12") << qint64(-12);
        QTest::newRow("text with fraction") << jsonBytes("85.5") << qint64(0);
        QTest::newRow("text not a number") << jsonBytes("abc") << qint64(0);
        QTest::newRow("hexadecimal text") << jsonBytes("0x10") << qint64(0);
        QTest::newRow("text beyond range") << jsonBytes("99999999999999999999") << qint64(0);
        // Too large for any integer type, the JSON library parses this literal as a real, which
        // then clamps to the qint64 maximum.
        QTest::newRow("integer beyond range, parsed as real")
            << QByteArray("123456789012345678901234567890") << std::numeric_limits<qint64>::max();
        QTest::newRow("missing") << jsonBytes() << qint64(0);
        QTest::newRow("false") << jsonBytes(false) << qint64(0);
    }
    void readInt() {
        QFETCH(QByteArray, valueText);
        const Json value = json(valueText);
        QFETCH(qint64, expected);
        QCOMPARE(::readInt(value), expected);
    }

    // The result is empty unless a number can be read: text that is not a number, "nan",
    // overflowing text such as 1e999, null and booleans all give no value, while integers widen to
    // double.
    void readDouble_data() {
        QTest::addColumn<QByteArray>("valueText");
        QTest::addColumn<std::optional<double>>("expected");
        QTest::newRow("real") << jsonBytes(4.5) << std::optional<double>(4.5);
        QTest::newRow("integer") << jsonBytes(4) << std::optional<double>(4.0);
        QTest::newRow("text") << jsonBytes(" 4.5 ") << std::optional<double>(4.5);
        QTest::newRow("text not a number") << jsonBytes("x") << std::optional<double>();
        QTest::newRow("text nan") << jsonBytes("nan") << std::optional<double>();
        QTest::newRow("text beyond range") << jsonBytes("1e999") << std::optional<double>();
        QTest::newRow("missing") << jsonBytes() << std::optional<double>();
        QTest::newRow("true") << jsonBytes(true) << std::optional<double>();
    }
    void readDouble() {
        QFETCH(QByteArray, valueText);
        const Json value = json(valueText);
        QFETCH(std::optional<double>, expected);
        QCOMPARE(::readDouble(value), expected);
    }

    // Text is trimmed, and blank or null gives no value; other scalars take their JSON text, so
    // 4.0 gives "4.0" and false gives "false".
    void nullableText_data() {
        QTest::addColumn<QByteArray>("valueText");
        QTest::addColumn<std::optional<QString>>("expected");
        QTest::newRow("missing") << jsonBytes() << std::optional<QString>();
        QTest::newRow("blank") << jsonBytes(" \t ") << std::optional<QString>();
        QTest::newRow("trimmed") << jsonBytes(" 07:30 ") << std::optional<QString>(u"07:30"_qs);
        QTest::newRow("number") << jsonBytes(4.0) << std::optional<QString>(u"4.0"_qs);
        QTest::newRow("false") << jsonBytes(false) << std::optional<QString>(u"false"_qs);
    }
    void nullableText() {
        QFETCH(QByteArray, valueText);
        const Json value = json(valueText);
        QFETCH(std::optional<QString>, expected);
        QCOMPARE(::nullableText(value), expected);
    }

    // Minutes are hours × 60 + minutes with any seconds dropped: "7:5:00" gives 7 × 60 + 5 = 425,
    // and " 08 : 30 " gives 510. Hours must lie in 0–23, minutes in 0–59, the separator must be a
    // colon, and a non-text value gives no value.
    void minutesFromClock_data() {
        QTest::addColumn<QByteArray>("valueText");
        QTest::addColumn<std::optional<int>>("expected");
        QTest::newRow("seconds ignored, short minute")
            << jsonBytes("7:5:00") << std::optional<int>(425);
        QTest::newRow("last minute") << jsonBytes("23:59") << std::optional<int>(1439);
        QTest::newRow("midnight") << jsonBytes("00:00") << std::optional<int>(0);
        QTest::newRow("blanks around parts") << jsonBytes(" 08 : 30 ") << std::optional<int>(510);
        QTest::newRow("hour 24") << jsonBytes("24:00") << std::optional<int>();
        QTest::newRow("minute 60") << jsonBytes("12:60") << std::optional<int>();
        QTest::newRow("negative hour") << jsonBytes("-1:00") << std::optional<int>();
        QTest::newRow("dot instead of colon") << jsonBytes("08.30") << std::optional<int>();
        QTest::newRow("no minute") << jsonBytes("08:") << std::optional<int>();
        QTest::newRow("number") << jsonBytes(8) << std::optional<int>();
        QTest::newRow("missing") << jsonBytes() << std::optional<int>();
    }
    void minutesFromClock() {
        QFETCH(QByteArray, valueText);
        const Json value = json(valueText);
        QFETCH(std::optional<int>, expected);
        QCOMPARE(::minutesFromClock(value), expected);
    }

    // Outer blanks are trimmed and the text is split on underscores, dropping empty parts. Each
    // part is lower-cased with its first character capitalised, and the parts are joined by single
    // spaces. Text that is empty after trimming gives "-".
    void readableStatus_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("underscore") << u"abc_def"_qs << u"Abc Def"_qs;
        QTest::newRow("capitals") << u"DINILAI"_qs << u"Dinilai"_qs;
        QTest::newRow("blanks and double underscore") << u"  abc__DEF \t"_qs << u"Abc Def"_qs;
        QTest::newRow("dash") << u"-"_qs << u"-"_qs;
        QTest::newRow("empty") << QString() << u"-"_qs;
        QTest::newRow("blank") << u"   "_qs << u"-"_qs;
        // Three underscores are not empty after trimming, so they go through splitting, leave no
        // parts, and join to an empty string rather than the dash.
        QTest::newRow("underscores only") << u"___"_qs << QString();
        QTest::newRow("review pending") << u"menunggu_review"_qs << u"Menunggu Review"_qs;
        // A tab is not a separator, so "a\tB" is a single part: only its first letter is raised
        // and the rest, B included, is lowered.
        QTest::newRow("tab is not a separator") << u"a\tB_c"_qs << u"A\tb C"_qs;
        QTest::newRow("digits and capitals inside") << u"TAHAP_2B"_qs << u"Tahap 2b"_qs;
        QTest::newRow("letters beyond ASCII") << u" ÉTÉ__ÇOK_güzel "_qs << u"Été Çok Güzel"_qs;
        // Case mapping also applies beyond ASCII: "_é_" leaves one part, "é", which becomes "É".
        QTest::newRow("beyond ASCII, underscores only") << u"_é_"_qs << u"É"_qs;
    }
    void readableStatus() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(::readableStatus(text), expected);
    }

    void initialsFor_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // The result is the capitalised first letters of the first and last name parts, split on
        // any whitespace; with no part it is "?", and with one part a single letter.
        QTest::newRow("empty") << QString() << u"?"_qs;
        QTest::newRow("blanks") << u" \t "_qs << u"?"_qs;
        QTest::newRow("one part") << u"ani"_qs << u"A"_qs;
        QTest::newRow("runs of blanks") << u"  budi   santoso  "_qs << u"BS"_qs;
        QTest::newRow("middle part ignored") << u"siti nur aisyah"_qs << u"SA"_qs;
        QTest::newRow("tab and newline") << u"dewi\t\nlestari"_qs << u"DL"_qs;
        // A character outside the basic plane is a surrogate pair and must be taken whole, not cut
        // to half of it.
        QTest::newRow("character beyond the basic plane") << u"𝒜nna budi"_qs << u"𝒜B"_qs;
        // Titles before the name and degrees after it are not the name's.
        QTest::newRow("degree after a comma") << u"Siti Rahmawati, M.T."_qs << u"SR"_qs;
        // Titles before the name (Dr., Prof., Ir., H., dr., drs., Hj., K.H.) and degrees after it,
        // whether behind a comma, dotted or in bare capitals, are dropped before the initials are
        // taken.
        QTest::newRow("title and degree") << u"Dr. Retno Wulandari, M.Kom."_qs << u"RW"_qs;
        QTest::newRow("several titles and degrees")
            << u"Prof. Dr. Ir. H. Budi Santoso, M.Sc., Ph.D."_qs << u"BS"_qs;
        QTest::newRow("titles run together") << u"Prof.Dr. Agus Salim"_qs << u"AS"_qs;
        QTest::newRow("degrees without a comma") << u"Dewi Lestari S.Pd. M.Pd."_qs << u"DL"_qs;
        QTest::newRow("degree without dots, in capitals") << u"Andi Wijaya ST"_qs << u"AW"_qs;
        QTest::newRow("degrees without dots") << u"Rina Kartika SKom, MM"_qs << u"RK"_qs;
        QTest::newRow("diploma") << u"Yusuf Hamdani, A.Md.Kom."_qs << u"YH"_qs;
        QTest::newRow("physician and specialist") << u"dr. Maya Sari, Sp.A."_qs << u"MS"_qs;
        QTest::newRow("titles in lower case") << u"drs. hendra gunawan"_qs << u"HG"_qs;
        QTest::newRow("honorifics") << u"Hj. Nur Aini"_qs << u"NA"_qs;
        QTest::newRow("kyai haji") << u"K.H. Ahmad Dahlan"_qs << u"AD"_qs;
        // When dropping titles would leave nothing, the title itself gives the initial.
        QTest::newRow("title only") << u"Dr."_qs << u"D"_qs;
        QTest::newRow("one name and a degree") << u"Sukarno, S.T."_qs << u"S"_qs;
        // A family name that reads like a degree stays, and so does an initial.
        QTest::newRow("family name Ma") << u"Jack Ma"_qs << u"JM"_qs;
        QTest::newRow("an initial") << u"M. Ridwan"_qs << u"MR"_qs;
        QTest::newRow("middle parts still ignored") << u"Dr. siti nur aisyah, M.Pd."_qs << u"SA"_qs;
    }
    void initialsFor() {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(::initialsFor(name), expected);
    }

    // --- Records

    void participant_data() {
        QTest::addColumn<QByteArray>("objectText");
        QTest::addColumn<WindowsParticipant>("expected");
        // p is reused: it is reset with p = {} between groups, and within a group one field
        // changes from row to row.
        WindowsParticipant p;
        QTest::newRow("empty object") << QByteArray("{}") << p;

        p = {};
        p.attendancePercent = 85;
        QTest::newRow("attendance as text") << QByteArray(R"({"attendance_percent": "85"})") << p;
        QTest::newRow("attendance as real") << QByteArray(R"({"attendance_percent": 85.9})") << p;
        // A present attendance_percent that cannot be read gives 0, and present_percent is not
        // consulted; only a null attendance_percent falls back, as the next row shows.
        p.attendancePercent = 0;
        QTest::newRow("attendance as text with fraction")
            << QByteArray(R"({"attendance_percent": "85.5", "present_percent": 70})") << p;
        p.attendancePercent = 70;
        QTest::newRow("attendance null, present percent")
            << QByteArray(R"({"attendance_percent": null, "present_percent": 70})") << p;

        p = {};
        p.performanceRating = 4.5;
        QTest::newRow("rating as text") << QByteArray(R"({"performance_rating": "4.5"})") << p;
        p.performanceRating = 4.0;
        QTest::newRow("rating as integer") << QByteArray(R"({"performance_rating": 4})") << p;
        p.performanceRating = 0.0;
        QTest::newRow("rating unreadable") << QByteArray(R"({"performance_rating": "x"})") << p;

        p = {};
        QTest::newRow("blank photo") << QByteArray(R"({"profile_photo": "   "})") << p;
        p.profilePhoto = u"https://cdn.example.id/p/1.jpg"_qs;
        QTest::newRow("photo trimmed")
            << QByteArray(R"({"profile_photo": " https:\/\/cdn.example.id/p/1.jpg "})") << p;

        p = {};
        QTest::newRow("empty phone wins")
            << QByteArray(R"({"phone": "", "phone_number": "081234567890"})") << p;
        p.phone = u"081234567890"_qs;
        QTest::newRow("null phone falls back")
            << QByteArray(R"({"phone": null, "phone_number": "081234567890"})") << p;

        p = {};
        // The row expects an empty name kept as sent, along with school and major read from the
        // older asal_sekolah and program members.
        p.name = QString();
        p.grade = u"A"_qs;
        p.school = u"SMK Negeri 2 Malang"_qs;
        p.major = u"Akuntansi"_qs;
        QTest::newRow("empty name and older member names")
            << QByteArray(R"({"name": "", "grade": "A", "asal_sekolah": "SMK Negeri 2 Malang",
                        "program": "Akuntansi"})")
            << p;

        p = {};
        QTest::newRow("attendance today not an object")
            << QByteArray(R"({"attendance_today": "2024-05-01"})") << p;

        // Expectations for the complete row: "17" as text reads as 17; asal_sekolah and
        // present_percent are passed over because school and attendance_percent are present; the
        // check-in time is trimmed; and the empty check-out time and null status leave their
        // fields unset.
        p = {};
        p.id = 17;
        p.name = u"Budi Santoso"_qs;
        p.phone = u"0812"_qs;
        p.school = u"SMK Negeri 1 Surabaya"_qs;
        p.major = u"Rekayasa Perangkat Lunak"_qs;
        p.attendancePercent = 92;
        p.grade = u"B"_qs;
        p.performanceRating = 4.25;
        p.attendanceDate = u"2024-05-01"_qs;
        p.checkInTime = u"07:45"_qs;
        p.checkInStatus = u"tepat_waktu"_qs;
        QTest::newRow("complete") << QByteArray(R"({
            "id": "17", "name": "Budi Santoso", "profile_photo": null, "phone": "0812",
            "school": "SMK Negeri 1 Surabaya", "asal_sekolah": "ignored",
            "major": "Rekayasa Perangkat Lunak", "attendance_percent": 92,
            "present_percent": 10, "grade": "B", "performance_rating": 4.25,
            "attendance_today": {"date": "2024-05-01", "check_in_time": " 07:45 ",
                                 "check_in_status": "tepat_waktu", "check_out_time": "",
                                 "check_out_status": null}})")
                                  << p;
    }
    void participant() {
        QFETCH(QByteArray, objectText);
        const Json object = json(objectText);
        QFETCH(WindowsParticipant, expected);
        // Single fields are compared first so that a failure names the field; operator== then
        // covers the rest.
        const WindowsParticipant actual = WindowsParticipant::fromJson(object);
        QCOMPARE(actual.id, expected.id);
        QCOMPARE(actual.name, expected.name);
        QCOMPARE(actual.phone, expected.phone);
        QCOMPARE(actual.attendancePercent, expected.attendancePercent);
        QCOMPARE(actual.performanceRating, expected.performanceRating);
        QCOMPARE(actual.profilePhoto, expected.profilePhoto);
        QCOMPARE(actual.checkOutTime, expected.checkOutTime);
        QVERIFY(actual == expected); // and every other field
    }

    void logbook_data() {
        QTest::addColumn<QByteArray>("objectText");
        QTest::addColumn<WindowsLogbook>("expected");
        WindowsLogbook l;
        QTest::newRow("empty object") << QByteArray("{}") << l;

        // Status comes from review_status through readableStatus, and falls back to status only
        // when review_status is null; an empty review_status reads as "-".
        l = {};
        l.status = u"Abc Def"_qs;
        QTest::newRow("review status null, status")
            << QByteArray(R"({"review_status": null, "status": "abc_def"})") << l;
        l.status = u"-"_qs;
        QTest::newRow("empty review status wins")
            << QByteArray(R"({"review_status": "", "status": "dinilai"})") << l;
        l.status = u"Dinilai"_qs;
        QTest::newRow("review status first")
            << QByteArray(R"({"review_status": "DINILAI", "status": "pending"})") << l;

        l = {};
        // An unreadable field rating gives 0, text with blanks reads as 4, and null leaves the
        // rating unset.
        l.fieldRating = 0;
        QTest::newRow("field rating not a number") << QByteArray(R"({"field_rating": "x"})") << l;
        l.fieldRating = 4;
        QTest::newRow("field rating as text") << QByteArray(R"({"field_rating": " 4 "})") << l;
        l.fieldRating = std::nullopt;
        QTest::newRow("field rating null") << QByteArray(R"({"field_rating": null})") << l;

        l = {};
        // When evidence_files yields no file, because it is empty or not an array, the trimmed
        // evidence address becomes the single file under the default name.
        l.evidenceFiles = {evidence(u"https://cdn.example.id/bukti/1.pdf"_qs)};
        QTest::newRow("empty files, evidence fallback")
            << QByteArray(
                   R"({"evidence_files": [], "evidence": "https:\/\/cdn.example.id/bukti/1.pdf"})")
            << l;
        QTest::newRow("files not an array, evidence fallback")
            << QByteArray(
                   R"({"evidence_files": "x", "evidence": " https:\/\/cdn.example.id/bukti/1.pdf "})")
            << l;
        l.evidenceFiles = {evidence(u"https://cdn.example.id/a.png"_qs, u"Foto kegiatan"_qs)};
        QTest::newRow("files win over evidence")
            << QByteArray(R"({"evidence_files": [{"url": "https:\/\/cdn.example.id/a.png",
                                            "name": "Foto kegiatan"}],
                        "evidence": "https:\/\/cdn.example.id/bukti/1.pdf"})")
            << l;

        // In the complete row field_rating 5.0 reads as 5 and the grade is trimmed, but the date
        // keeps its blanks.
        l = {};
        l.id = 5;
        l.participant = u"Sari Dewi"_qs;
        l.title = u"Rekap absensi gudang"_qs;
        l.summary = u"Mencocokkan data stok."_qs;
        l.status = u"Menunggu Review"_qs;
        l.date = u" 2024-05-02 "_qs;
        l.grade = u"A"_qs;
        l.fieldRating = 5;
        l.note = u"Bagus"_qs;
        l.participantComment = u"Terima kasih"_qs;
        l.participantCommentedAt = u"2024-05-03T08:00:00Z"_qs;
        QTest::newRow("complete") << QByteArray(R"({
            "id": 5, "participant": "Sari Dewi", "title": "Rekap absensi gudang",
            "summary": "Mencocokkan data stok.", "review_status": "menunggu_review",
            "date": " 2024-05-02 ", "grade": " A ", "field_rating": 5.0, "note": "Bagus",
            "participant_comment": "Terima kasih",
            "participant_commented_at": "2024-05-03T08:00:00Z"})")
                                  << l;
    }
    void logbook() {
        QFETCH(QByteArray, objectText);
        const Json object = json(objectText);
        QFETCH(WindowsLogbook, expected);
        const WindowsLogbook actual = WindowsLogbook::fromJson(object);
        QCOMPARE(actual.status, expected.status);
        QCOMPARE(actual.fieldRating, expected.fieldRating);
        QCOMPARE(actual.evidenceFiles.size(), expected.evidenceFiles.size());
        QCOMPARE(actual.date, expected.date);
        QVERIFY(actual == expected);
    }

    void evidenceFiles_data() {
        QTest::addColumn<QByteArray>("valueText");
        QTest::addColumn<QString>("fallback");
        QTest::addColumn<QList<WindowsEvidenceFile>>("expected");
        const QString fallback = u"https://cdn.example.id/bukti/7.jpg"_qs;
        // The fallback address applies only when the list yields no file, and a fallback that is
        // "-" or blank gives none.
        QTest::newRow("fallback is a dash")
            << QByteArray("[]") << u" - "_qs << QList<WindowsEvidenceFile>();
        QTest::newRow("fallback is blank")
            << QByteArray("[]") << u"  "_qs << QList<WindowsEvidenceFile>();
        // The only entry has an empty url, so it is dropped, the list is empty, and the fallback
        // applies.
        QTest::newRow("entry with empty url, fallback applies")
            << QByteArray(R"([{"url": "", "name": "Laporan"}])") << fallback
            << QList<WindowsEvidenceFile>{evidence(fallback)};
        QTest::newRow("url trimmed, blank name")
            << QByteArray(R"([{"url": "  x  ", "name": "   "}])") << QString()
            << QList<WindowsEvidenceFile>{evidence(u"x"_qs)};
        // Entries that are not objects, or have no url or a null one, are dropped. In the kept
        // entries name and mime type are trimmed, "2048" as text reads as 2048, and a blank mime
        // type, null name and null size fall to their defaults.
        QTest::newRow("mixed members")
            << QByteArray(R"([1, {"name": "no address"}, {"url": null},
                        {"url": "https:\/\/cdn.example.id/l.pdf", "name": " Laporan.pdf ",
                         "mime_type": "application/pdf", "file_size": "2048"},
                        {"url": "https:\/\/cdn.example.id/f.jpg", "name": null,
                         "mime_type": " ", "file_size": null}])")
            << fallback
            << QList<WindowsEvidenceFile>{evidence(u"https://cdn.example.id/l.pdf"_qs,
                                                   u"Laporan.pdf"_qs, u"application/pdf"_qs, 2048),
                                          evidence(u"https://cdn.example.id/f.jpg"_qs)};
        // A lone object instead of an array gives no files, and with an empty fallback nothing is
        // added.
        QTest::newRow("not an array")
            << QByteArray(R"({"url": "x"})") << QString() << QList<WindowsEvidenceFile>();
    }
    void evidenceFiles() {
        QFETCH(QByteArray, valueText);
        const Json value = json(valueText);
        QFETCH(QString, fallback);
        QFETCH(QList<WindowsEvidenceFile>, expected);
        const QList<WindowsEvidenceFile> actual = readWindowsEvidenceFiles(value, fallback);
        QCOMPARE(actual.size(), expected.size());
        // Files are compared member by member, so a failure names the member and the index.
        for (qsizetype i = 0; i < actual.size(); ++i) {
            QCOMPARE(actual.at(i).url, expected.at(i).url);
            QCOMPARE(actual.at(i).name, expected.at(i).name);
            QCOMPARE(actual.at(i).mimeType, expected.at(i).mimeType);
            QCOMPARE(actual.at(i).fileSize, expected.at(i).fileSize);
        }
    }

    void mentorsWithCertifications() {
        // Phone takes the first non-null of phone, phone_number and no_hp; an empty profile_photo
        // leaves no photo, and a numeric nip becomes text. Only object entries become
        // certifications, where name and issuer win over nama_sertifikasi and instansi_pemberi.
        // bidang wins over field even when empty, and a certifications member that is not an array
        // gives none.
        const Json reply = json(R"({"data": {"mentors": [
            {"id": 3, "name": "Rina Kartika", "email": "rina@example.id", "phone": null,
             "phone_number": null, "no_hp": "0813", "profile_photo": "",
             "nip": 19850101, "field": "Keuangan", "position": "Supervisor",
             "certifications": [
                {"id": "9", "nama_sertifikasi": "Brevet A", "instansi_pemberi": "IAI"},
                "Brevet B", 4, null,
                {"name": "K3 Umum", "issuer": "Kemnaker", "nama_sertifikasi": "ignored"}]},
            {"bidang": "", "field": "ignored", "posisi_jabatan": "Kepala Gudang",
             "certifications": {"name": "not a list"}}]}})");
        const QList<InternshipMentor> mentors = readWindowsMentors(reply);
        QCOMPARE(mentors.size(), 2);

        const InternshipMentor& rina = mentors.at(0);
        QCOMPARE(rina.id, 3);
        QCOMPARE(rina.name, u"Rina Kartika"_qs);
        QCOMPARE(rina.email, u"rina@example.id"_qs);
        QCOMPARE(rina.phone, u"0813"_qs);
        QVERIFY(!rina.profilePhoto); // blank
        QCOMPARE(rina.nip, u"19850101"_qs);
        QCOMPARE(rina.division, u"Keuangan"_qs);
        QCOMPARE(rina.position, u"Supervisor"_qs);
        QCOMPARE(rina.certifications.size(), 2);
        // The id "9" is read from text; the second certification has no id, so it reads 0.
        QCOMPARE(rina.certifications.at(0), (MentorCertification{9, u"Brevet A"_qs, u"IAI"_qs}));
        QCOMPARE(rina.certifications.at(1),
                 (MentorCertification{0, u"K3 Umum"_qs, u"Kemnaker"_qs}));

        const InternshipMentor& second = mentors.at(1);
        // A mentor without a name is shown as "-".
        QCOMPARE(second.name, u"-"_qs);
        QCOMPARE(second.email, QString());
        QCOMPARE(second.division, QString()); // a present empty text wins
        QCOMPARE(second.position, u"Kepala Gudang"_qs);
        QVERIFY(second.certifications.isEmpty());
    }

    // Servers differ in the order of members; the records must not depend on it.
    void memberOrderDoesNotMatter() {
        const Json participant = json(R"({"id": 4, "name": "Ani", "phone_number": "0857",
            "asal_sekolah": "SMK 1", "program": "Multimedia", "present_percent": 80,
            "grade": "B", "performance_rating": 3.5,
            "attendance_today": {"date": "2024-05-01", "check_in_time": "07:10",
                                 "check_in_status": "tepat_waktu"}})");
        const Json logbook = json(R"({"id": 9, "participant": "Ani", "title": "Poster",
            "summary": "Desain", "evidence_files": [{"url": "a.png", "name": "Poster",
            "mime_type": "image/png", "file_size": 12}], "status": "dinilai",
            "date": "2024-05-01", "grade": "A", "field_rating": 4, "note": "Rapi"})");
        const Json mentor = json(R"({"id": 2, "name": "Rina", "email": "r@contoh.id",
            "no_hp": "0813", "nip": "1985", "field": "Keuangan", "position": "Staf",
            "certifications": [{"id": 1, "nama_sertifikasi": "Brevet",
                                "instansi_pemberi": "IAI"}]})");
        // Rebuilds the object by inserting its members in reverse order; the check below shows
        // that the Json type keeps insertion order, so the reversal really changes what the
        // readers iterate over.
        const auto reversed = [](const Json& object) {
            const auto& members = object.get_ref<const Json::object_t&>();
            Json result = Json::object();
            for (auto it = members.rbegin(); it != members.rend(); ++it) {
                result[it->first] = it->second;
            }
            return result;
        };
        QCOMPARE(compactJson(reversed(json(R"({"a": 1, "b": 2})"))),
                 QByteArray(R"({"b":2,"a":1})"));
        QVERIFY(WindowsParticipant::fromJson(reversed(participant)) ==
                WindowsParticipant::fromJson(participant));
        // The school still comes from asal_sekolah and the mentor's phone from no_hp when the
        // members arrive reversed.
        QCOMPARE(WindowsParticipant::fromJson(reversed(participant)).school, u"SMK 1"_qs);
        QVERIFY(WindowsLogbook::fromJson(reversed(logbook)) == WindowsLogbook::fromJson(logbook));
        QCOMPARE(WindowsLogbook::fromJson(reversed(logbook)).evidenceFiles.size(), 1);
        QVERIFY(InternshipMentor::fromJson(reversed(mentor)) == InternshipMentor::fromJson(mentor));
        QCOMPARE(InternshipMentor::fromJson(reversed(mentor)).phone, u"0813"_qs);
    }

    void trendKeepsPlottableDaysInReplyOrder() {
        // A day is kept only with a non-empty date and at least one readable clock, in reply order
        // and unsorted. The first entry gives 7 × 60 + 50 = 470 and 16 × 60 + 5 = 965, with counts
        // read from "12" and 11.0. The day with only null clocks, the entries without a date, the
        // one with "24:00" and "08.30", and the bare string are all dropped. In the last entry
        // "17:5" gives 1025, and its missing counts read 0.
        const Json reply = json(R"({"data": {"attendance_trend": [
            {"date": "2024-05-03", "avg_check_in_time": "07:50:12",
             "avg_check_out_time": "16:05", "check_in_count": "12", "check_out_count": 11.0},
            {"date": "2024-05-01", "avg_check_in_time": null, "avg_check_out_time": null,
             "check_in_count": 3},
            {"date": "", "avg_check_in_time": "07:00"},
            {"avg_check_in_time": "07:00"},
            {"date": "2024-05-02", "avg_check_in_time": "24:00", "avg_check_out_time": "08.30"},
            "2024-05-04",
            {"date": "2024-05-02", "avg_check_in_time": "", "avg_check_out_time": "17:5"}]}})");
        const QList<WindowsAttendanceTrend> days = readWindowsAttendanceTrend(reply);
        QCOMPARE(days.size(), 2);
        QCOMPARE(days.at(0),
                 (WindowsAttendanceTrend{u"2024-05-03"_qs, 470, 965, qint64(12), qint64(11)}));
        QCOMPARE(days.at(1), (WindowsAttendanceTrend{u"2024-05-02"_qs, std::nullopt, 1025, 0, 0}));
    }
};

QTEST_GUILESS_MAIN(TestWindowsModels)
#include "tst_windows_models.moc"
