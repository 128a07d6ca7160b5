/*
 * Checks the toolbar search of the list pages. searchQuery turns the typed text into a trimmed,
 * lower-cased query. filterParticipants, filterLogbooks and filterMentors return the positions of
 * the matching entries, in ascending order, within the list they are given. entriesAt turns those
 * positions back into records. Each fixture list is parsed once through the same readers used for
 * server data, so the expected positions refer to the order written in that fixture.
 */
#include "windows/windows_search.h"

#include <QTest>
#include <nlohmann/json.hpp>

// The toolbar search of the list pages: which entries each search text keeps, and that they
// keep their stored order.

namespace {

// Parses fixture text and stops the whole run with qFatal if it is not JSON. A typo in a fixture
// then fails loudly instead of reading as an empty list and making the "not searched" rows pass by
// accident.
Json json(const char* text) {
    const Json value = parseJson(QByteArray(text));
    if (value.is_discarded()) {
        qFatal("bad JSON in test: %s", text);
    }
    return value;
}

// Entry 2 uses the older members asal_sekolah and program, and entry 3 has letters beyond ASCII.
// Phone, grade and attendance are present only to prove they are ignored.
const QList<WindowsParticipant>& participants() {
    static const QList<WindowsParticipant> list = readWindowsParticipants(json(R"({"data": {
        "participants": [
            {"id": 1, "name": "Budi Santoso", "school": "SMK Negeri 1 Surabaya",
             "major": "Rekayasa Perangkat Lunak", "phone": "081234", "grade": "A"},
            {"id": 2, "name": "Sari Dewi", "school": "SMA Negeri 3 Bandung",
             "major": "Akuntansi", "phone": "0857"},
            {"id": 3, "name": "Ani", "asal_sekolah": "Politeknik Negeri Malang",
             "program": "Teknik Informatika",
             "attendance_today": {"check_in_status": "terlambat"}},
            {"id": 4, "name": "Çağlar Nur", "school": "Sekolah Indonesia Ankara",
             "major": "Tata Boga"}]}})"));
    return list;
}

// Entry 1 has "jaringan" in its note, so the "title" row below, expecting only {0}, also shows
// that notes are not searched. Entry 0 stores its status in the server's underscore form.
const QList<WindowsLogbook>& logbooks() {
    static const QList<WindowsLogbook> list = readWindowsLogbooks(json(R"({"data": {
        "logbooks": [
            {"id": 10, "participant": "Budi Santoso", "title": "Instalasi jaringan kantor",
             "review_status": "menunggu_review", "summary": "Memasang router di gudang"},
            {"id": 11, "participant": "Sari Dewi", "title": "Rekap faktur pajak",
             "status": "DINILAI", "note": "jaringan"},
            {"id": 12, "participant": "Ani", "title": "Desain poster",
             "review_status": "revisi"}]}})"));
    return list;
}

// Entry 1 uses the older members field and position; e-mail, nip and phone are there to show which
// fields are left out.
const QList<InternshipMentor>& mentors() {
    static const QList<InternshipMentor> list = readWindowsMentors(json(R"({"data": {
        "mentors": [
            {"id": 1, "name": "Rina Kartika", "bidang": "Keuangan",
             "posisi_jabatan": "Supervisor Akuntansi", "email": "rina@contoh.id"},
            {"id": 2, "name": "Joko Widodo", "field": "Teknologi Informasi",
             "position": "Kepala Jaringan", "nip": "19850101"},
            {"id": 3, "name": "Made Ayu", "bidang": "Pemasaran", "posisi_jabatan": "Staf",
             "phone": "0812"}]}})"));
    return list;
}

} // namespace

class TestWindowsSearch : public QObject {
    Q_OBJECT
private slots:
    void searchQueryTrimsAndLowerCases_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("query");
        QTest::newRow("capitals") << u"BUDI"_qs << u"budi"_qs;
        QTest::newRow("blanks around") << u" \tSari Dewi  "_qs << u"sari dewi"_qs;
        // A blank query comes back as a null string, the same as no query at all.
        QTest::newRow("only blanks") << u"   "_qs << QString();
    }
    void searchQueryTrimsAndLowerCases() {
        QFETCH(QString, text);
        QFETCH(QString, query);
        QCOMPARE(searchQuery(text), query);
    }

    void participants_data() {
        QTest::addColumn<QString>("text");
        // Positions are indices into ::participants(), listed in ascending order.
        QTest::addColumn<QList<qsizetype>>("positions");
        QTest::newRow("empty") << QString() << QList<qsizetype>{0, 1, 2, 3};
        QTest::newRow("only blanks") << u"  \t "_qs << QList<qsizetype>{0, 1, 2, 3};
        QTest::newRow("name in capitals") << u"BUDI"_qs << QList<qsizetype>{0};
        QTest::newRow("name with blanks around") << u" sari "_qs << QList<qsizetype>{1};
        QTest::newRow("school") << u"surabaya"_qs << QList<qsizetype>{0};
        QTest::newRow("school from older member") << u"politeknik"_qs << QList<qsizetype>{2};
        QTest::newRow("major") << u"akuntansi"_qs << QList<qsizetype>{1};
        // "negeri" occurs in the schools of entries 0, 1 and 2 but not in "Sekolah Indonesia
        // Ankara", and the result keeps their stored order.
        QTest::newRow("several, in stored order") << u"negeri"_qs << QList<qsizetype>{0, 1, 2};
        QTest::newRow("phone is not searched") << u"0812"_qs << QList<qsizetype>{};
        QTest::newRow("attendance is not searched") << u"terlambat"_qs << QList<qsizetype>{};
        QTest::newRow("no match") << u"zzz"_qs << QList<qsizetype>{};
        // "ÇAĞ" finding "Çağlar" shows lower-casing covers letters beyond ASCII. "é" finding
        // nothing shows accents are not folded away.
        QTest::newRow("letters beyond ASCII") << u"ÇAĞ"_qs << QList<qsizetype>{3};
        QTest::newRow("ASCII query in a field beyond ASCII") << u"nur"_qs << QList<qsizetype>{3};
        QTest::newRow("query beyond ASCII, fields in ASCII") << u"é"_qs << QList<qsizetype>{};
    }
    void participants() {
        QFETCH(QString, text);
        QFETCH(QList<qsizetype>, positions);
        // The :: prefix reaches the namespace function, because the slot participants() hides that
        // name inside the class.
        QCOMPARE(filterParticipants(::participants(), text), positions);
    }

    void logbooks_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<qsizetype>>("positions");
        QTest::newRow("empty") << QString() << QList<qsizetype>{0, 1, 2};
        QTest::newRow("title") << u"JARINGAN"_qs << QList<qsizetype>{0};
        QTest::newRow("participant") << u"dewi"_qs << QList<qsizetype>{1};
        // The readable form matches while the underscore form finds nothing. Status is therefore
        // searched as the reader presents it, not as the server wrote it.
        QTest::newRow("readable status") << u"menunggu review"_qs << QList<qsizetype>{0};
        QTest::newRow("status as the server writes it")
            << u"menunggu_review"_qs << QList<qsizetype>{};
        QTest::newRow("status in capitals") << u"Dinilai"_qs << QList<qsizetype>{1};
        QTest::newRow("summary is not searched") << u"router"_qs << QList<qsizetype>{};
        // "an" is in "Instalasi jaringan kantor" (0) and in participant "Ani" (2). Entry 1 has
        // "an" nowhere it is searched: not in its title, "Sari Dewi" or "DINILAI".
        QTest::newRow("several, in stored order") << u"an"_qs << QList<qsizetype>{0, 2};
    }
    void logbooks() {
        QFETCH(QString, text);
        QFETCH(QList<qsizetype>, positions);
        QCOMPARE(filterLogbooks(::logbooks(), text), positions);
    }

    void mentors_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<qsizetype>>("positions");
        QTest::newRow("blank") << u" "_qs << QList<qsizetype>{0, 1, 2};
        QTest::newRow("name") << u"made"_qs << QList<qsizetype>{2};
        // "uang" is inside "Keuangan", so matching is by substring, not by whole word.
        QTest::newRow("division fragment") << u"uang"_qs << QList<qsizetype>{0};
        QTest::newRow("division from older member") << u"teknologi"_qs << QList<qsizetype>{1};
        QTest::newRow("position fragment") << u"SUPERVISOR"_qs << QList<qsizetype>{0};
        QTest::newRow("position from older member") << u"kepala"_qs << QList<qsizetype>{1};
        QTest::newRow("e-mail is not searched") << u"contoh"_qs << QList<qsizetype>{};
        QTest::newRow("staff number is not searched") << u"1985"_qs << QList<qsizetype>{};
        // "in" is in "Rina Kartika" (0) and, after lower-casing, in "Teknologi Informasi" (1).
        // Entry 2's "Made Ayu", "Pemasaran" and "Staf" lack it.
        QTest::newRow("several, in stored order") << u"in"_qs << QList<qsizetype>{0, 1};
    }
    void mentors() {
        QFETCH(QString, text);
        QFETCH(QList<qsizetype>, positions);
        QCOMPARE(filterMentors(::mentors(), text), positions);
    }

    // "i" matches all four participants: Budi, Sari, Ani and, through its school, "Sekolah
    // Indonesia Ankara". An empty position list yields an empty record list.
    void entriesAtGivesTheMatchingRecords() {
        const QList<WindowsParticipant> found =
            entriesAt(::participants(), filterParticipants(::participants(), u"i"_qs));
        QCOMPARE(found.size(), 4);
        const QList<WindowsParticipant> one =
            entriesAt(::participants(), filterParticipants(::participants(), u"sari"_qs));
        QCOMPARE(one.size(), 1);
        QCOMPARE(one.at(0), ::participants().at(1));
        QVERIFY(entriesAt(::mentors(), filterMentors(::mentors(), u"zzz"_qs)).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestWindowsSearch)
#include "tst_windows_search.moc"
