// How long reading a large reply and filtering it on a keystroke take. A programme can have
// ten thousand participants and logbooks; each step should fit in one frame (16 ms).
//
// Reading is measured both ways: decoding the whole reply and running the readers over it
// (*BytesToRecords), and reading the records straight from the bytes as the workspace does, off
// the UI thread (*FromBytes, readWindowsReply).
//
// The replies are generated with a fixed seed so that every run measures the same bytes.

#include "windows/windows_models.h"
#include "windows/windows_reply.h"
#include "windows/windows_search.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QString>

#include <array>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

namespace {

// Every generator below makes this many records, with ids 1 through entryCount and no gaps, so
// each reply holds 10,000 entries.
constexpr int entryCount = 10000;

// personName joins one of these 28 first names with one of the 20 last names, giving only 560
// distinct names; across 10,000 records each name comes back many times.
constexpr std::array firstNames{"Budi",   "Sari",   "Ani",   "Dewi",  "Rina",  "Agus",  "Siti",
                                "Putri",  "Rizky",  "Dimas", "Ayu",   "Fajar", "Nur",   "Indah",
                                "Bayu",   "Made",   "Wayan", "Joko",  "Eko",   "Sri",   "Yusuf",
                                "Aisyah", "Rahmat", "Citra", "Galih", "Intan", "Kevin", "Larasati"};
constexpr std::array lastNames{"Santoso", "Wijaya",   "Saputra",   "Lestari",   "Pratama",
                               "Hidayat", "Nugroho",  "Kusuma",    "Setiawan",  "Permata",
                               "Siregar", "Nasution", "Rahmawati", "Sarumpaet", "Purnomo",
                               "Wibowo",  "Utami",    "Halim",     "Gunawan",   "Syahputra"};
constexpr std::array cities{"Surabaya", "Bandung",    "Malang",   "Semarang",  "Medan",
                            "Makassar", "Yogyakarta", "Denpasar", "Palembang", "Sarolangun"};
constexpr std::array majors{"Rekayasa Perangkat Lunak",     "Akuntansi dan Keuangan Lembaga",
                            "Teknik Komputer dan Jaringan", "Otomatisasi Tata Kelola Perkantoran",
                            "Bisnis Daring dan Pemasaran",  "Multimedia",
                            "Teknik Informatika",           "Manajemen Bisnis"};
constexpr std::array activities{"Menginput data",     "Menyusun laporan", "Memperbaiki jaringan",
                                "Mendesain poster",   "Merapikan arsip",  "Mengecek stok",
                                "Membantu pelayanan", "Menguji aplikasi"};
constexpr std::array places{"gudang utama", "kantor cabang",    "bagian keuangan",
                            "ruang server", "divisi pemasaran", "loket pelayanan"};
// Two of the four review statuses differ only in case and separator, so the logbook reader and
// filter meet both forms.
constexpr std::array statuses{"menunggu_review", "dinilai", "revisi", "Menunggu Review"};
constexpr std::array divisions{"Keuangan",    "Teknologi Informasi",
                               "Pemasaran",   "Sumber Daya Manusia",
                               "Operasional", "Hubungan Masyarakat"};
constexpr std::array positions{"Supervisor", "Kepala Bagian", "Staf Senior", "Manajer",
                               "Koordinator Lapangan"};

// Takes one engine output modulo the list's size, so each call moves the engine on exactly once.
// The order of pick calls therefore fixes every later value: reordering or adding a field in a
// generator changes all the bytes after it.
template <typename List> std::string pick(std::mt19937& random, const List& list) {
    return list[random() % list.size()];
}

std::string personName(std::mt19937& random) {
    return pick(random, firstNames) + " " + pick(random, lastNames);
}

// The day is drawn from 1 to 28 and zero-padded, so it is always a valid May date; a remainder of
// 4 gives "2024-05-05".
std::string day(std::mt19937& random) {
    const int date = 1 + static_cast<int>(random() % 28);
    return "2024-05-" + std::string(date < 10 ? "0" : "") + std::to_string(date);
}

// The nine-byte buffer holds "HH:MM:00" plus its terminator; clock(7, 5) gives "07:05:00". Callers
// pass hours 7, 8 or 16 and minutes 0 to 59, so the text never needs more than eight characters.
std::string clock(int hour, int minute) {
    char text[9];
    std::snprintf(text, sizeof text, "%02d:%02d:00", hour, minute);
    return text;
}

// Fourteen fixed dates, 2024-05-01 to 2024-05-14, each with four draws: check-in counts fall in
// 9000..9999 and check-out counts in 8500..9499.
Json attendanceTrend(std::mt19937& random) {
    Json days = Json::array();
    for (int i = 1; i <= 14; ++i) {
        // The braced list is evaluated in written order, so the draws go to the fields from top to
        // bottom.
        days.push_back({{"date", "2024-05-" + std::string(i < 10 ? "0" : "") + std::to_string(i)},
                        {"avg_check_in_time", clock(7, static_cast<int>(random() % 60))},
                        {"avg_check_out_time", clock(16, static_cast<int>(random() % 60))},
                        {"check_in_count", 9000 + static_cast<int>(random() % 1000)},
                        {"check_out_count", 8500 + static_cast<int>(random() % 1000)}});
    }
    return days;
}

QByteArray participantsReply() {
    // Each reply has its own fixed seed, so its bytes are the same on every run and do not depend
    // on whether the other replies were built first.
    std::mt19937 random(20240501);
    Json participants = Json::array();
    for (int id = 1; id <= entryCount; ++id) {
        // Hour and minute are drawn before the record so the check-in status can follow from the
        // hour (7 gives "tepat_waktu", 8 gives "terlambat"). The same minute is reused for the
        // check-out time.
        const int hour = 7 + static_cast<int>(random() % 2);
        const int minute = static_cast<int>(random() % 60);
        // Fields are filled in written order from the engine. One photo in three is null. The
        // phone is "08" plus 1200000000 + a draw below 800000000, always ten digits. The grade is
        // a letter from A to E. The check-out time and its status are drawn separately, so either
        // can be null without the other.
        participants.push_back(
            {{"id", id},
             {"name", personName(random)},
             {"profile_photo", random() % 3 == 0 ? Json()
                                                 : Json("https://cdn.kestrel.id/media/foto/" +
                                                        std::to_string(id) + ".jpg")},
             {"phone", "08" + std::to_string(1200000000 + random() % 800000000)},
             {"school",
              "SMK Negeri " + std::to_string(1 + random() % 12) + " " + pick(random, cities)},
             {"major", pick(random, majors)},
             {"attendance_percent", static_cast<double>(random() % 1000) / 10.0},
             {"grade", std::string(1, static_cast<char>('A' + random() % 5))},
             {"performance_rating", std::to_string(1 + random() % 5) + ".5"},
             {"attendance_today",
              {{"date", "2024-05-20"},
               {"check_in_time", clock(hour, minute)},
               {"check_in_status", hour == 7 ? "tepat_waktu" : "terlambat"},
               {"check_out_time", random() % 2 == 0 ? Json() : Json(clock(16, minute))},
               {"check_out_status", random() % 2 == 0 ? Json() : Json("tepat_waktu")}}}});
    }
    // The totals sit beside the lists. "hadir_hari_ini" is a fixed figure and is not counted from
    // the generated check-ins. The trend is drawn after every participant, from the same engine.
    const Json reply = {{"message", "Berhasil"},
                        {"data",
                         {{"total_peserta", entryCount},
                          {"hadir_hari_ini", 8765},
                          {"participants", std::move(participants)},
                          {"attendance_trend", attendanceTrend(random)}}}};
    // The reply is serialised once here; these bytes are what every participants benchmark reads.
    return compactJson(reply);
}

// A logbook has 0 to 3 evidence files, and "evidence" is "-" only when it has none, null
// otherwise. About half are graded. A comment appears on one in four, and
// "participant_commented_at" is always null, so the reader's null handling is exercised on every
// record.
QByteArray logbooksReply() {
    std::mt19937 random(20240502);
    Json logbooks = Json::array();
    for (int id = 1; id <= entryCount; ++id) {
        const std::string activity = pick(random, activities);
        const std::string place = pick(random, places);
        Json files = Json::array();
        // With k counting from 1, a logbook with three files gets foto_kegiatan_1.jpg to _3.jpg.
        // The file sizes fall in 40000..2039999.
        const int fileCount = static_cast<int>(random() % 4);
        for (int k = 1; k <= fileCount; ++k) {
            files.push_back({{"name", "foto_kegiatan_" + std::to_string(k) + ".jpg"},
                             {"url", "https://cdn.kestrel.id/media/bukti/" + std::to_string(id) +
                                         "-" + std::to_string(k) + ".jpg"},
                             {"mime_type", "image/jpeg"},
                             {"file_size", 40000 + static_cast<int>(random() % 2000000)}});
        }
        // Drawn once before the record, so grade, field_rating and note are all set or all null
        // together.
        const bool graded = random() % 2 == 0;
        logbooks.push_back(
            {{"id", id},
             {"participant", personName(random)},
             {"title", activity + " di " + place},
             {"summary", "Hari ini saya " + activity + " di " + place +
                             " bersama pembimbing lapangan. Kendala yang dihadapi adalah data "
                             "yang belum lengkap, sehingga perlu dicek ulang sebelum dikirim."},
             {"evidence_files", std::move(files)},
             {"evidence", fileCount == 0 ? Json("-") : Json()},
             {"review_status", pick(random, statuses)},
             {"date", day(random)},
             {"grade",
              graded ? Json(std::string(1, static_cast<char>('A' + random() % 5))) : Json()},
             {"field_rating", graded ? Json(1 + static_cast<int>(random() % 5)) : Json()},
             {"note", graded ? Json("Kerja bagus, pertahankan ketelitian.") : Json()},
             {"participant_comment", random() % 4 == 0 ? Json("Terima kasih, Pak/Bu.") : Json()},
             {"participant_commented_at", Json()}});
    }
    const Json reply = {{"message", "Berhasil"}, {"data", {{"logbooks", std::move(logbooks)}}}};
    return compactJson(reply);
}

// Every mentor has a null photo and exactly one certification that carries the mentor's own id.
// The nip adds a draw below 2^32 to an 18-digit base, so it always has 18 digits.
QByteArray mentorsReply() {
    std::mt19937 random(20240503);
    Json mentors = Json::array();
    for (int id = 1; id <= entryCount; ++id) {
        mentors.push_back(
            {{"id", id},
             {"name", personName(random)},
             {"email", "mentor" + std::to_string(id) + "@kestrel.id"},
             {"phone", "08" + std::to_string(1200000000 + random() % 800000000)},
             {"profile_photo", Json()},
             {"nip", std::to_string(198000000000000000LL + random())},
             {"bidang", pick(random, divisions)},
             {"posisi_jabatan", pick(random, positions)},
             {"certifications",
              {{{"id", id}, {"name", "Sertifikasi Pembimbing"}, {"issuer", "BNSP"}}}}});
    }
    return compactJson(Json{{"data", {{"mentors", std::move(mentors)}}}});
}

// The static local is built on the first call only, with initialisation guarded by the language.
// Each benchmark calls this before its timing loop, so generating the reply is never timed.
const QByteArray& participantsBytes() {
    static const QByteArray bytes = participantsReply();
    return bytes;
}
const QByteArray& logbooksBytes() {
    static const QByteArray bytes = logbooksReply();
    return bytes;
}
const QByteArray& mentorsBytes() {
    static const QByteArray bytes = mentorsReply();
    return bytes;
}

// --- Reading

void BM_ParticipantsParseOnly(benchmark::State& state) {
    // Decoding alone: each round builds a document and frees the one from the round before, so
    // freeing is included.
    const QByteArray& bytes = participantsBytes();
    for (auto _ : state) {
        Json reply = parseJson(bytes);
        benchmark::DoNotOptimize(reply);
    }
    // Throughput comes from reply size times rounds; reply_bytes records the size itself.
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.counters["reply_bytes"] = static_cast<double>(bytes.size());
}

// What the shell does with a mentor's participants reply: the participants and the trend.
void BM_ParticipantsBytesToRecords(benchmark::State& state) {
    const QByteArray& bytes = participantsBytes();
    for (auto _ : state) {
        // Both readers run on the same decoded reply, so the decode is paid once per round, as the
        // shell pays it.
        const Json reply = parseJson(bytes);
        QList<WindowsParticipant> participants = readWindowsParticipants(reply);
        QList<WindowsAttendanceTrend> trend = readWindowsAttendanceTrend(reply);
        benchmark::DoNotOptimize(participants);
        benchmark::DoNotOptimize(trend);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// The same from the bytes, without the reply's whole document: what the workspace's load runs
// on the thread pool.
void BM_ParticipantsFromBytes(benchmark::State& state) {
    const QByteArray& bytes = participantsBytes();
    for (auto _ : state) {
        // The two part flags match the two readers above, so this and
        // BM_ParticipantsBytesToRecords read the same records.
        std::optional<WindowsReplyRecords> records =
            readWindowsReply(QByteArrayView(bytes),
                             WindowsReplyPart::participants | WindowsReplyPart::attendanceTrend);
        benchmark::DoNotOptimize(records);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// The readers alone, on a decoded reply. Freeing the lists read in the previous round is left
// out here (it is measured by the benchmarks from bytes above).
void BM_ParticipantsReadersOnly(benchmark::State& state) {
    // Decoded once before the loop, so only the readers are timed.
    const Json reply = parseJson(participantsBytes());
    for (auto _ : state) {
        QList<WindowsParticipant> participants = readWindowsParticipants(reply);
        QList<WindowsAttendanceTrend> trend = readWindowsAttendanceTrend(reply);
        benchmark::DoNotOptimize(participants);
        benchmark::DoNotOptimize(trend);
        // The lists would otherwise be freed at the end of the loop body, inside the timing.
        // Emptying them while paused leaves the timed destruction with nothing to free.
        state.PauseTiming();
        participants = {};
        trend = {};
        state.ResumeTiming();
    }
}

// The accompanying teacher's summary is the whole "data" object, participants included.
void BM_ParticipantsDataMapCopy(benchmark::State& state) {
    const Json reply = parseJson(participantsBytes());
    for (auto _ : state) {
        // The reply is const and reused every round, so dataMap cannot take its contents. Each
        // round builds the summary from the same whole document.
        Json summary = dataMap(reply);
        benchmark::DoNotOptimize(summary);
    }
}

void BM_ParticipantsDataMapMove(benchmark::State& state) {
    // Kept unchanged as the source of a fresh copy each round, because a moved-from reply cannot
    // be used again.
    const Json original = parseJson(participantsBytes());
    for (auto _ : state) {
        state.PauseTiming();
        // The copy is made while paused, so only dataMap on an rvalue is timed.
        Json reply = original;
        state.ResumeTiming();
        Json summary = dataMap(std::move(reply));
        benchmark::DoNotOptimize(summary);
        state.PauseTiming();
        summary = Json(); // freeing the copy is not part of the measurement
        // The reply is reset too, since after the move it holds whatever dataMap left in it.
        reply = Json();
        state.ResumeTiming();
    }
}

void BM_LogbooksParseOnly(benchmark::State& state) {
    const QByteArray& bytes = logbooksBytes();
    for (auto _ : state) {
        Json reply = parseJson(bytes);
        benchmark::DoNotOptimize(reply);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.counters["reply_bytes"] = static_cast<double>(bytes.size());
}

void BM_LogbooksBytesToRecords(benchmark::State& state) {
    // Same shape as the participants case, with one reader, because the logbooks reply carries a
    // single list.
    const QByteArray& bytes = logbooksBytes();
    for (auto _ : state) {
        const Json reply = parseJson(bytes);
        QList<WindowsLogbook> logbooks = readWindowsLogbooks(reply);
        benchmark::DoNotOptimize(logbooks);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_LogbooksFromBytes(benchmark::State& state) {
    const QByteArray& bytes = logbooksBytes();
    for (auto _ : state) {
        std::optional<WindowsReplyRecords> records =
            readWindowsReply(QByteArrayView(bytes), WindowsReplyPart::logbooks);
        benchmark::DoNotOptimize(records);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_LogbooksReaderOnly(benchmark::State& state) {
    // Decoded once before the loop; as in the participants case, freeing the list is moved out of
    // the timing below.
    const Json reply = parseJson(logbooksBytes());
    for (auto _ : state) {
        QList<WindowsLogbook> logbooks = readWindowsLogbooks(reply);
        benchmark::DoNotOptimize(logbooks);
        state.PauseTiming();
        logbooks = {};
        state.ResumeTiming();
    }
}

void BM_MentorsReaderOnly(benchmark::State& state) {
    // The mentors reply has no parse-only benchmark, only the readers, the bytes-to-records path
    // and the path from bytes.
    const Json reply = parseJson(mentorsBytes());
    for (auto _ : state) {
        QList<InternshipMentor> mentors = readWindowsMentors(reply);
        benchmark::DoNotOptimize(mentors);
        state.PauseTiming();
        mentors = {};
        state.ResumeTiming();
    }
}

void BM_MentorsBytesToRecords(benchmark::State& state) {
    const QByteArray& bytes = mentorsBytes();
    for (auto _ : state) {
        const Json reply = parseJson(bytes);
        QList<InternshipMentor> mentors = readWindowsMentors(reply);
        benchmark::DoNotOptimize(mentors);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_MentorsFromBytes(benchmark::State& state) {
    const QByteArray& bytes = mentorsBytes();
    for (auto _ : state) {
        std::optional<WindowsReplyRecords> records =
            readWindowsReply(QByteArrayView(bytes), WindowsReplyPart::mentors);
        benchmark::DoNotOptimize(records);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// --- Filtering on a keystroke

const QString typicalSearch = QStringLiteral("sar");
const QString firstKeystroke = QStringLiteral("a");

// The filter returns the positions of the matching records in the list. The list and text are the
// same every round, so the match count from the last round stands for every round and is reported
// as a counter.
template <typename Record, typename Filter>
void runFilter(benchmark::State& state, const QList<Record>& list, Filter filter,
               const QString& text) {
    qsizetype matches = 0;
    for (auto _ : state) {
        QList<qsizetype> positions = filter(list, text);
        matches = positions.size();
        benchmark::DoNotOptimize(positions);
    }
    state.counters["matches"] = static_cast<double>(matches);
}

void BM_FilterParticipants(benchmark::State& state, const QString& text) {
    // Read once per process and shared by both captures ("sar" and "a"), so the second capture
    // does no reading before its loop.
    static const QList<WindowsParticipant> list =
        readWindowsParticipants(parseJson(participantsBytes()));
    runFilter(state, list, filterParticipants, text);
}

void BM_FilterLogbooks(benchmark::State& state, const QString& text) {
    // The same static sharing holds here, so only the filter call is in the timed loop.
    static const QList<WindowsLogbook> list = readWindowsLogbooks(parseJson(logbooksBytes()));
    runFilter(state, list, filterLogbooks, text);
}

void BM_FilterMentors(benchmark::State& state, const QString& text) {
    static const QList<InternshipMentor> list = readWindowsMentors(parseJson(mentorsBytes()));
    runFilter(state, list, filterMentors, text);
}

} // namespace

// Most cases report milliseconds, against the 16 ms frame budget.
BENCHMARK(BM_ParticipantsParseOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParticipantsBytesToRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParticipantsFromBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParticipantsReadersOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParticipantsDataMapCopy)->Unit(benchmark::kMillisecond);
// Reported in microseconds, unlike the rest, and run a fixed 50 rounds instead of as many as the
// framework picks. Every round also copies and frees a whole decoded document while paused.
BENCHMARK(BM_ParticipantsDataMapMove)->Unit(benchmark::kMicrosecond)->Iterations(50);
BENCHMARK(BM_LogbooksParseOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LogbooksBytesToRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LogbooksFromBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LogbooksReaderOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MentorsBytesToRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MentorsFromBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MentorsReaderOnly)->Unit(benchmark::kMillisecond);
// BENCHMARK_CAPTURE passes the query as the extra argument and appends "sar" or "a" to the
// benchmark's name.
BENCHMARK_CAPTURE(BM_FilterParticipants, sar, typicalSearch)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FilterParticipants, a, firstKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FilterLogbooks, sar, typicalSearch)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FilterLogbooks, a, firstKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FilterMentors, sar, typicalSearch)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FilterMentors, a, firstKeystroke)->Unit(benchmark::kMillisecond);

// Defines main, which parses the framework's flags and runs the registered benchmarks.
BENCHMARK_MAIN();
