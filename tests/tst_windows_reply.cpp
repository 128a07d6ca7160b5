#include "support/array_layout.h"
#include "windows/windows_reply.h"

#include <QTest>

#include <string>

// Reading a reply straight from its bytes must give exactly what decoding the reply and running
// the readers gives, for every shape a server may send: these tests compare the two on replies
// of every kind the reader tables use, and on the corners where JSON parsers part ways.

namespace {

constexpr WindowsReplyParts everyPart = WindowsReplyPart::participants |
                                        WindowsReplyPart::logbooks | WindowsReplyPart::mentors |
                                        WindowsReplyPart::attendanceTrend | WindowsReplyPart::data;
// The lists without the "data" object: read on demand, each member on its own.
constexpr WindowsReplyParts listParts = WindowsReplyPart::participants |
                                        WindowsReplyPart::logbooks | WindowsReplyPart::mentors |
                                        WindowsReplyPart::attendanceTrend;

// A reply of `count` entries of each list, with the texts that repeat in real replies.
QByteArray largeReply(int count) {
    Json participants = Json::array();
    Json logbooks = Json::array();
    Json mentors = Json::array();
    for (int i = 0; i < count; ++i) {
        const std::string number = std::to_string(i);
        participants.push_back(
            {{"id", i},
             {"name", "Peserta " + number},
             {"profile_photo", i % 3 == 0 ? Json() : Json("https://cdn.example/" + number)},
             {"phone", "0812" + number},
             {"school", i % 2 == 0 ? "SMK Negeri 1 Bandung" : "Politeknik Negeri Jakarta"},
             {"major", "Rekayasa Perangkat Lunak"},
             {"attendance_percent", i % 2 == 0 ? Json(85) : Json(90.5)},
             {"grade", "A"},
             {"performance_rating", i % 4 == 0 ? Json("4.5") : Json(3)},
             {"attendance_today",
              {{"date", "2024-05-20"},
               {"check_in_time", "07:0" + std::to_string(i % 10)},
               {"check_in_status", "tepat_waktu"},
               {"check_out_time", nullptr}}}});
        logbooks.push_back({{"id", i},
                            {"participant", "Peserta " + number},
                            {"title", "Menyusun laporan"},
                            {"summary", "  Hari ini saya menyusun laporan " + number + ".  "},
                            {"evidence_files",
                             Json::array({{{"name", "foto.jpg"},
                                           {"url", "https://cdn.example/bukti/" + number + ".jpg"},
                                           {"mime_type", "image/jpeg"},
                                           {"file_size", 40000 + i}}})},
                            {"review_status", i % 2 == 0 ? "menunggu_review" : "DINILAI"},
                            {"date", "2024-05-20"},
                            {"grade", i % 2 == 0 ? Json() : Json("B")},
                            {"field_rating", i % 2 == 0 ? Json() : Json(4.0)},
                            {"note", nullptr}});
        mentors.push_back({{"id", i},
                           {"name", "Mentor " + number},
                           {"email", "mentor" + number + "@example.id"},
                           {"bidang", "Keuangan"},
                           {"posisi_jabatan", "Supervisor"},
                           {"certifications", Json::array({{{"id", 1}, {"name", "BNSP"}}})}});
    }
    const Json trend = Json::array({{{"date", "2024-05-19"},
                                     {"avg_check_in_time", "07:31:00"},
                                     {"avg_check_out_time", "16:02"},
                                     {"check_in_count", 9},
                                     {"check_out_count", 8}},
                                    {{"date", ""}, {"avg_check_in_time", "07:00"}},
                                    {{"date", "2024-05-20"}, {"avg_check_in_time", nullptr}}});
    const Json reply = {{"success", true},
                        {"data",
                         {{"total_peserta", count},
                          {"rata_rata", 4.0},
                          {"participants", participants},
                          {"logbooks", logbooks},
                          {"mentors", mentors},
                          {"attendance_trend", trend}}}};
    return compactJson(reply);
}

// A reply whose first logbook's note nests `depth` levels deep in all (the reply's own four
// levels included), with `inner` at the bottom.
QByteArray nestedReply(int depth, const QByteArray& inner,
                       const QByteArray& id = QByteArrayLiteral("1")) {
    const int arrays = depth - 4 - (inner == "[]" ? 1 : 0);
    return R"({"data": {"logbooks": [{"id": )" + id + R"(, "note": )" + QByteArray(arrays, '[') +
           inner + QByteArray(arrays, ']') + "}]}}";
}

// What the readers make of the decoded reply; none when the bytes do not decode.
std::optional<WindowsReplyRecords> readDecoded(const QByteArray& bytes) {
    const Json reply = parseJson(bytes);
    if (reply.is_discarded()) {
        return std::nullopt;
    }
    return readWindowsReply(reply, everyPart);
}

} // namespace

class TestWindowsReply : public QObject {
    Q_OBJECT
private slots:
    void bytesGiveTheRecordsOfTheDecodedReply_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("large reply") << largeReply(300);
        QTest::newRow("null") << QByteArray("null");
        QTest::newRow("text") << QByteArray(R"("participants")");
        QTest::newRow("reply is an array") << QByteArray(R"([{"data": {}}])");
        QTest::newRow("no data") << QByteArray(R"({"participants": [{"name": "Ani"}]})");
        QTest::newRow("data null") << QByteArray(R"({"data": null})");
        QTest::newRow("data is an array") << QByteArray(R"({"data": [{"mentors": [{}]}]})");
        QTest::newRow("lists of the wrong kind") << QByteArray(
            R"({"data": {"participants": {"0": {"name": "Ani"}}, "logbooks": "x",
                         "mentors": 3, "attendance_trend": {"date": "2024-05-01"}}})");
        QTest::newRow("members that are not objects") << QByteArray(
            R"({"data": {"participants": [7, "Budi", {"name": "Ani"}, null, [], {}],
                         "logbooks": [true, {"id": 2}], "mentors": ["x", {"name": "Joko"}]}})");
        // A name given twice keeps its first place and its last value.
        QTest::newRow("repeated member names") << QByteArray(
            R"({"data": {"mentors": [{"name": "Awal"}]}, "x": 1,
                "data": {"mentors": [{"name": "A", "name": "B", "nip": 1}],
                         "mentors": [{"name": "Akhir", "nip": 1, "nip": "2"}]}})");
        QTest::newRow("numbers of every kind") << QByteArray(
            R"({"data": {"participants": [{"id": -0, "name": -0.0, "school": 1E2,
                "major": 18446744073709551615, "phone": -9223372036854775808,
                "attendance_percent": 1e300, "grade": 0.1, "performance_rating": -1e-400}]}})");
        // Beyond the fast parser: the reply is decoded whole.
        QTest::newRow("integer beyond 64 bits")
            << QByteArray(R"({"data": {"logbooks": [{"id": 18446744073709551616}]}})");
        QTest::newRow("negative integer beyond 64 bits")
            << QByteArray(R"({"data": {"logbooks": [{"id": -9223372036854775809}]}})");
        QTest::newRow("nested a thousand levels") << nestedReply(1000, "1");
        // Nested deeper than the readers take: refused by both.
        QTest::newRow("nested deeper than the limit") << nestedReply(1500, "[]");
        // (Written without a raw string: escaped quotes inside one confuse moc.)
        QTest::newRow("escapes") << QByteArray(
            "{\"data\": {\"logbooks\": [{\"title\": \"\\u00e9\\ud83d\\ude00 \\\"q\\\" "
            "\\\\ \\/ \\b\\f\\n\\r\\t \\u0000\", \"evidence_files\": [{\"url\": "
            "\" https:\\/\\/x\\/a.jpg \", \"name\": \"  \"}], \"status\": "
            "\"MENUNGGU_review\"}]}}");
        QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF{\"data\": {\"mentors\": []}}");
        // Not JSON: neither reads anything.
        QTest::newRow("real beyond range") << QByteArray(R"({"data": {"x": 1e400}})");
        QTest::newRow("lone surrogate") << QByteArray(R"({"data": {"x": "\ud800"}})");
        QTest::newRow("invalid UTF-8") << QByteArray("{\"data\": {\"x\": \"\xED\xA0\x80\"}}");
        QTest::newRow("truncated") << largeReply(3).chopped(5);
        QTest::newRow("trailing comma") << QByteArray(R"({"data": {"mentors": [{},]}})");
        QTest::newRow("text after the reply") << QByteArray(R"({"data": {}} x)");
        QTest::newRow("empty") << QByteArray();
    }
    void bytesGiveTheRecordsOfTheDecodedReply() {
        QFETCH(QByteArray, bytes);
        const std::optional<WindowsReplyRecords> expected = readDecoded(bytes);
        const std::optional<WindowsReplyRecords> read =
            readWindowsReply(QByteArrayView(bytes), everyPart);
        // Bytes given up, read in place: let go once read, kept when they are not JSON.
        QByteArray given = bytes;
        given.reserve(given.size() + 64);
        const std::optional<WindowsReplyRecords> readInPlace = readWindowsReply(given, everyPart);
        QCOMPARE(read.has_value(), expected.has_value());
        QCOMPARE(readInPlace.has_value(), expected.has_value());
        if (!expected) {
            QCOMPARE(given, bytes);
            return;
        }
        QVERIFY(given.isEmpty());
        for (const WindowsReplyRecords* records : {&*read, &*readInPlace}) {
            QCOMPARE(records->participants, expected->participants);
            QCOMPARE(records->logbooks, expected->logbooks);
            QCOMPARE(records->mentors, expected->mentors);
            QCOMPARE(records->attendanceTrend, expected->attendanceTrend);
            QCOMPARE(compactJson(records->data), compactJson(expected->data)); // order, 4.0 kept
        }
        // The lists alone, from a view and in place, and again with what the first read holds.
        QByteArray listsGiven = bytes;
        listsGiven.reserve(listsGiven.size() + 64);
        const auto lists = readWindowsReply(QByteArrayView(bytes), listParts);
        const auto listsInPlace = readWindowsReply(listsGiven, listParts);
        QVERIFY(lists && listsInPlace);
        const auto listsAgain = readWindowsReply(QByteArrayView(bytes), listParts, *lists);
        QVERIFY(listsAgain);
        for (const WindowsReplyRecords* records : {&*lists, &*listsInPlace, &*listsAgain}) {
            QCOMPARE(records->participants, expected->participants);
            QCOMPARE(records->logbooks, expected->logbooks);
            QCOMPARE(records->mentors, expected->mentors);
            QCOMPARE(records->attendanceTrend, expected->attendanceTrend);
            QVERIFY(records->data == Json::object());
        }
    }

    // Replies may nest 1024 levels deep and no deeper, on either way of reading: the fast
    // parser's (which takes what nests 1024 levels with the innermost array empty) and the
    // whole decoding it leaves the rest to (a number beyond 64 bits sends a reply there).
    void nestingDeeperThanTheLimitIsRefused_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("read");
        const QByteArray beyond64Bits = QByteArrayLiteral("18446744073709551616");
        QTest::newRow("fast: 1024") << nestedReply(1024, "[]") << true;
        QTest::newRow("fast: 1025") << nestedReply(1025, "[]") << false;
        QTest::newRow("decoded whole: 1024") << nestedReply(1024, "[]", beyond64Bits) << true;
        QTest::newRow("decoded whole: 1025") << nestedReply(1025, "[]", beyond64Bits) << false;
        QTest::newRow("decoded whole: 1024, value inside") << nestedReply(1024, "1") << true;
        QTest::newRow("decoded whole: 1025, value inside") << nestedReply(1025, "1") << false;
    }
    void nestingDeeperThanTheLimitIsRefused() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, read);
        const std::optional<WindowsReplyRecords> fromView =
            readWindowsReply(QByteArrayView(bytes), everyPart);
        QByteArray given = bytes;
        given.reserve(given.size() + 64);
        const std::optional<WindowsReplyRecords> inPlace = readWindowsReply(given, everyPart);
        QCOMPARE(fromView.has_value(), read);
        QCOMPARE(inPlace.has_value(), read);
        const std::optional<WindowsReplyRecords> lists =
            readWindowsReply(QByteArrayView(bytes), listParts);
        QCOMPARE(lists.has_value(), read);
        if (!read) {
            return;
        }
        const Json decoded = Json::parse(bytes.begin(), bytes.end());
        const QString note = jsonText(decoded["data"]["logbooks"][0]["note"]);
        for (const WindowsReplyRecords* records : {&*fromView, &*inPlace}) {
            QCOMPARE(records->logbooks.size(), 1);
            QCOMPARE(records->logbooks.at(0).note, std::optional(note));
            QCOMPARE(compactJson(records->data), compactJson(decoded["data"]));
        }
    }

    // Bytes are read in place only when the array's own memory goes on for 64 bytes after
    // their end; room in front of the data (Qt 6 keeps it after remove(0, n)) is no room after
    // it. Read in place or from a copy, the records are the same.
    void readsInPlaceOnlyWithRoomAfterTheData_data() {
        QTest::addColumn<qsizetype>("front");
        QTest::addColumn<qsizetype>("back");
        QTest::newRow("no room") << qsizetype(0) << qsizetype(0);
        QTest::newRow("room in front only") << qsizetype(200) << qsizetype(0);
        QTest::newRow("room in front, too little after") << qsizetype(200) << qsizetype(63);
        QTest::newRow("room after") << qsizetype(0) << qsizetype(64);
        QTest::newRow("room on both sides") << qsizetype(200) << qsizetype(64);
    }
    void readsInPlaceOnlyWithRoomAfterTheData() {
        QFETCH(qsizetype, front);
        QFETCH(qsizetype, back);
        const QByteArray reply = largeReply(5);
        QByteArray bytes = laidOut(reply, front, back);
        QCOMPARE(bytes, reply);
        QCOMPARE(bytes.capacity() - bytes.size(), front + back);
        QCOMPARE(spareBytesAfter(bytes), back);

        const std::optional<WindowsReplyRecords> expected = readDecoded(reply);
        const std::optional<WindowsReplyRecords> read = readWindowsReply(bytes, everyPart);
        QVERIFY(expected && read);
        QVERIFY(bytes.isEmpty());
        QCOMPARE(read->participants, expected->participants);
        QCOMPARE(read->logbooks, expected->logbooks);
        QCOMPARE(read->mentors, expected->mentors);
        QCOMPARE(compactJson(read->data), compactJson(expected->data));
    }

    // Only the parts asked for are read.
    void readsOnlyThePartsAskedFor() {
        const QByteArray bytes = largeReply(4);
        const auto read = readWindowsReply(QByteArrayView(bytes), WindowsReplyPart::logbooks);
        QVERIFY(read);
        QCOMPARE(read->logbooks.size(), 4);
        QVERIFY(read->participants.isEmpty());
        QVERIFY(read->mentors.isEmpty());
        QVERIFY(read->attendanceTrend.isEmpty());
        QVERIFY(read->data == Json::object());
    }

    // A text that repeats across the entries is held once from its second appearance on (the
    // first is made before anything says it will repeat); a text that comes once is not shared
    // with anything.
    void equalTextsShareOneBuffer() {
        const QByteArray bytes = largeReply(40);
        const auto read = readWindowsReply(QByteArrayView(bytes), everyPart);
        QVERIFY(read);
        const QList<WindowsParticipant>& participants = read->participants;
        QCOMPARE(participants.at(2).school, participants.at(0).school);
        QCOMPARE(participants.at(4).school.constData(), participants.at(2).school.constData());
        QCOMPARE(participants.at(39).major.constData(), participants.at(1).major.constData());
        QCOMPARE(participants.at(20).checkInStatus->constData(),
                 participants.at(10).checkInStatus->constData());
        const QList<WindowsLogbook>& logbooks = read->logbooks;
        QCOMPARE(logbooks.at(3).status, QStringLiteral("Dinilai"));
        QCOMPARE(logbooks.at(3).status.constData(), logbooks.at(1).status.constData());
        QCOMPARE(logbooks.at(4).date.constData(), logbooks.at(1).date.constData());
        QCOMPARE(read->mentors.at(9).certifications.at(0).name.constData(),
                 read->mentors.at(5).certifications.at(0).name.constData());
        QVERIFY(participants.at(1).name.constData() != participants.at(2).name.constData());
    }

    // What did not change since the records held is given back as held: a whole list that
    // did not change as the held list itself, a record that did not change as the held record
    // (of its id, wherever it moved), and a changed record as read.
    void unchangedRecordsAreTheHeldOnes() {
        const QByteArray bytes = largeReply(20);
        const auto held = readWindowsReply(QByteArrayView(bytes), everyPart);
        QVERIFY(held);

        auto again = readWindowsReply(QByteArrayView(bytes), everyPart);
        QVERIFY(again);
        keepHeldRecords(*again, *held);
        QCOMPARE(again->participants.constData(), held->participants.constData());
        QCOMPARE(again->logbooks.constData(), held->logbooks.constData());
        QCOMPARE(again->mentors.constData(), held->mentors.constData());
        QCOMPARE(again->attendanceTrend.constData(), held->attendanceTrend.constData());

        Json changed = parseJson(bytes);
        Json& logbooks = changed["data"]["logbooks"];
        logbooks[3]["grade"] = "A";
        std::swap(logbooks[0], logbooks[1]);
        auto later = readWindowsReply(QByteArrayView(compactJson(changed)), everyPart);
        QVERIFY(later);
        const WindowsReplyRecords read = *later;
        keepHeldRecords(*later, *held);
        QCOMPARE(later->logbooks, read.logbooks);
        QVERIFY(later->logbooks.constData() != held->logbooks.constData());
        QCOMPARE(later->logbooks.at(0).id, held->logbooks.at(1).id);
        QCOMPARE(later->logbooks.at(0).summary.constData(),
                 held->logbooks.at(1).summary.constData());
        QCOMPARE(later->logbooks.at(5).summary.constData(),
                 held->logbooks.at(5).summary.constData());
        QCOMPARE(later->logbooks.at(3).grade, std::optional(QStringLiteral("A")));
        QVERIFY(later->logbooks.at(3).summary.constData() !=
                held->logbooks.at(3).summary.constData());
        // The other lists of the reply did not change.
        QCOMPARE(later->participants.constData(), held->participants.constData());
    }

    // A member seen in the reply before (by its fingerprint, wherever it moved) is the held
    // record of that member and is not read again; everything else reads as a fresh read does,
    // whatever moved, went, came or changed.
    void membersSeenBeforeAreNotReadAgain() {
        // Both ways of reading: the whole document, and the lists on demand.
        for (const WindowsReplyParts parts : {everyPart, listParts}) {
            const QByteArray bytes = largeReply(20);
            const auto held = readWindowsReply(QByteArrayView(bytes), parts);
            QVERIFY(held);
            QCOMPARE(held->sources.logbooks.size(), held->logbooks.size());
            QCOMPARE(held->sources.participants.size(), held->participants.size());
            QCOMPARE(held->sources.mentors.size(), held->mentors.size());

            // The same bytes: every list is the held list itself.
            const auto again = readWindowsReply(QByteArrayView(bytes), parts, *held);
            QVERIFY(again);
            QCOMPARE(again->logbooks.constData(), held->logbooks.constData());
            QCOMPARE(again->participants.constData(), held->participants.constData());
            QCOMPARE(again->mentors.constData(), held->mentors.constData());

            // Changed, moved, removed and added members.
            Json changed = parseJson(bytes);
            Json& logbooks = changed["data"]["logbooks"];
            logbooks[3]["grade"] = "A";
            std::swap(logbooks[0], logbooks[1]);
            logbooks.erase(logbooks.begin() + 7);
            Json added = logbooks[9];
            added["id"] = 99;
            logbooks.push_back(added);
            changed["data"]["participants"][4]["attendance_today"]["check_out_time"] = "16:00";
            const QByteArray later = compactJson(changed);
            const auto fresh = readWindowsReply(QByteArrayView(later), parts);
            const auto read = readWindowsReply(QByteArrayView(later), parts, *held);
            QVERIFY(fresh && read);
            QCOMPARE(read->logbooks, fresh->logbooks);
            QCOMPARE(read->participants, fresh->participants);
            QCOMPARE(read->mentors.constData(), held->mentors.constData());
            QCOMPARE(read->sources.logbooks, fresh->sources.logbooks);
            QCOMPARE(read->logbooks.at(0).title.constData(),
                     held->logbooks.at(1).title.constData());
            QCOMPARE(read->logbooks.at(3).grade, std::optional(QStringLiteral("A")));

            // What is taken by fingerprint is the held record as it is held, without a look at the
            // member: a held record marked here comes back marked.
            WindowsReplyRecords marked = *held;
            marked.logbooks[5].summary = QStringLiteral("tanda");
            const auto taken = readWindowsReply(QByteArrayView(later), parts, marked);
            QVERIFY(taken);
            QCOMPARE(taken->logbooks.at(5).summary, QStringLiteral("tanda"));
            // Without fingerprints the reader reads every member.
            marked.sources = {};
            const auto unmarked = readWindowsReply(QByteArrayView(later), parts, marked);
            QVERIFY(unmarked);
            QCOMPARE(unmarked->logbooks.at(5).summary, fresh->logbooks.at(5).summary);
        }
    }

    // Members that differ in the least way a server could change them never pass for each
    // other: the record read is the member's own.
    void nearlyEqualMembersAreToldApart_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("text between two members")
            << QByteArray("{\"id\":1,\"title\":\"ab\",\"summary\":\"c\"}")
            << QByteArray("{\"id\":1,\"title\":\"a\",\"summary\":\"bc\"}");
        QTest::newRow("repeated member, order")
            << QByteArray("{\"id\":1,\"grade\":\"A\",\"grade\":\"B\"}")
            << QByteArray("{\"id\":1,\"grade\":\"B\",\"grade\":\"A\"}");
        QTest::newRow("text and number") << QByteArray("{\"id\":1,\"field_rating\":\"4\"}")
                                         << QByteArray("{\"id\":1,\"field_rating\":5}");
        QTest::newRow("nested file")
            << QByteArray("{\"id\":1,\"evidence_files\":[{\"url\":\"https://a/1\"}]}")
            << QByteArray("{\"id\":1,\"evidence_files\":[{\"url\":\"https://a/2\"}]}");
        QTest::newRow("member name and value")
            << QByteArray("{\"id\":1,\"title\":\"x\",\"summary\":\"y\"}")
            << QByteArray("{\"id\":1,\"titlex\":\"\",\"summary\":\"y\"}");
    }

    void nearlyEqualMembersAreToldApart() {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        const auto reply = [](const QByteArray& member) {
            return QByteArray("{\"data\":{\"logbooks\":[") + member + "]}}";
        };
        for (const WindowsReplyParts parts : {everyPart, listParts}) {
            const auto held = readWindowsReply(QByteArrayView(reply(before)), parts);
            const auto fresh = readWindowsReply(QByteArrayView(reply(after)), parts);
            const auto read = readWindowsReply(QByteArrayView(reply(after)), parts, *held);
            QVERIFY(held && fresh && read);
            QVERIFY(held->logbooks != fresh->logbooks);
            QCOMPARE(read->logbooks, fresh->logbooks);
            QVERIFY(read->sources.logbooks != held->sources.logbooks);
        }
    }
};

QTEST_GUILESS_MAIN(TestWindowsReply)
#include "tst_windows_reply.moc"
