/*
 * Builds the demo server's whole data set in memory and answers its queries as JSON. The
 * constructor reads the seed file's accounts and random seed, then seeds the generator and creates
 * mentors, then participants, then logbooks, in that order: participants are assigned to the
 * mentors and accompanying teachers already present, and logbooks to participants. Every random
 * value comes from one generator in a fixed order of draws, so the same seed and date give the
 * same data, while any change to the order of draws reshuffles all that follows. Photos and
 * evidence images are registered with the shared DemoMedia as they are made. Grading, new
 * logbooks, changeSome and profile updates later edit the stored JSON in place.
 */
#include "demo_server/demo_data.h"

#include "demo_server/demo_media.h"
#include "services/errors.h"

#include <QDateTime>
#include <QFile>
#include <QSet>
#include <QTime>

#include <cmath>
#include <iterator>
#include <nlohmann/json.hpp>

namespace {

// The only roles a seed account may have; mentor and guru_pendamping accounts also drive
// participant assignment.
const QStringList roles = {
    QStringLiteral("admin"),           QStringLiteral("peserta"),     QStringLiteral("mentor"),
    QStringLiteral("guru_pendamping"), QStringLiteral("verifikator"),
};

// The pools from here down are read only through pick, one draw per use.
const char* const firstNames[] = {
    "Aditya",    "Ayu",   "Bagus",  "Bima",  "Citra",  "Dewi",     "Dimas",  "Eka",
    "Fajar",     "Fitri", "Gilang", "Hana",  "Indah",  "Intan",    "Joko",   "Kartika",
    "Lestari",   "Maya",  "Nanda",  "Putri", "Raka",   "Rizky",    "Sari",   "Siti",
    "Taufik",    "Tiara", "Wahyu",  "Wulan", "Yoga",   "Yusuf",    "Annisa", "Farhan",
    "Salsabila", "Rendi", "Anggun", "Galih", "Nabila", "Muhammad", "Rani",   "Arif",
};

const char* const lastNames[] = {
    "Pratama",   "Saputra", "Wijaya",   "Permata",  "Nugroho",     "Kurniawan",
    "Rahmawati", "Hidayat", "Setiawan", "Ramadhan", "Anggraini",   "Firmansyah",
    "Maharani",  "Santoso", "Utami",    "Wibowo",   "Siregar",     "Nasution",
    "Hutapea",   "Sinaga",  "Halim",    "Gunawan",  "Purnamasari", "Syahputra",
};

const char* const vocationalSchools[] = {
    "SMK Negeri 1 Surabaya", "SMK Negeri 2 Surabaya",         "SMK Telkom Malang",
    "SMK Negeri 4 Bandung",  "SMK Muhammadiyah 1 Yogyakarta", "SMK Negeri 7 Semarang",
};

const char* const universities[] = {
    "Universitas Airlangga",       "Institut Teknologi Sepuluh Nopember",
    "Universitas Brawijaya",       "Politeknik Elektronika Negeri Surabaya",
    "Universitas Negeri Surabaya", "Universitas Gadjah Mada",
};

const char* const vocationalMajors[] = {
    "Rekayasa Perangkat Lunak",       "Teknik Komputer dan Jaringan", "Multimedia",
    "Akuntansi dan Keuangan Lembaga", "Manajemen Perkantoran",
};

const char* const universityMajors[] = {
    "Teknik Informatika",  "Sistem Informasi",         "Ilmu Komunikasi",
    "Administrasi Publik", "Desain Komunikasi Visual", "Statistika",
};

const char* const divisions[] = {
    "Bidang Aplikasi Informatika",
    "Bidang Infrastruktur TIK",
    "Bidang Statistik Sektoral",
    "Bidang Persandian",
    "Sekretariat",
    "Bidang Informasi dan Komunikasi Publik",
};

// The empty last entry gives some mentors an empty position text.
const char* const positions[] = {
    "Pranata Komputer Ahli Muda",
    "Analis Sistem Informasi",
    "Kepala Seksi Layanan Data",
    "Pranata Humas Ahli Pertama",
    "Statistisi Ahli Muda",
    "Sandiman Ahli Pertama",
    "",
};

// The empty entry leaves some mentor names without a degree.
const char* const degreeSuffixes[] = {", S.Kom.", ", S.T.", ", M.Kom.", ", S.E.", ", S.Sos.", ""};

struct Certification {
    const char* name;
    const char* issuer;
};
// Each mentor draws from zero to three of these, with repeats possible.
const Certification certificationPool[] = {
    {"Certified Information Systems Auditor", "ISACA"},
    {"Sertifikasi Pengadaan Barang/Jasa Pemerintah", "LKPP"},
    {"Oracle Certified Associate", "Oracle"},
    {"Cisco Certified Network Associate", "Cisco"},
    {"Pelatihan Kepemimpinan Administrator", "Lembaga Administrasi Negara"},
    {"Project Management Professional", "Project Management Institute"},
    {"Junior Web Developer", "BNSP"},
};

struct Activity {
    const char* title;
    const char* summary;
};
const Activity activities[] = {
    {"Merancang tampilan halaman login aplikasi layanan",
     "Membuat rancangan antarmuka halaman login dan lupa kata sandi di Figma, lalu "
     "mendiskusikannya dengan tim pengembang."},
    {"Rekapitulasi arsip surat masuk bulan lalu",
     "Memilah dan mencatat 120 surat masuk ke dalam spreadsheet arsip, lengkap dengan nomor "
     "agenda dan disposisi."},
    {"Instalasi jaringan LAN ruang rapat",
     "Membantu teknisi memasang kabel UTP, memasang konektor RJ45 dan menguji koneksi delapan "
     "titik jaringan."},
    {"Pengujian fitur presensi aplikasi pegawai",
     "Menjalankan skenario uji presensi masuk dan pulang, mencatat tiga temuan bug dan "
     "melaporkannya ke pengembang."},
    {"Menyusun laporan mingguan kegiatan magang",
     "Menulis ringkasan kegiatan sepekan beserta kendala dan rencana pekan depan untuk dikirim "
     "ke mentor."},
    {"Input data inventaris barang milik daerah",
     "Memasukkan data 85 barang inventaris ke aplikasi dan mencocokkan kode barang dengan label "
     "fisiknya."},
    {"Dokumentasi kegiatan sosialisasi literasi digital",
     "Mengambil foto dan video kegiatan sosialisasi di kelurahan, lalu memilih foto terbaik "
     "untuk media sosial dinas."},
    {"Membuat konten infografis layanan publik",
     "Mendesain dua infografis tentang alur pengaduan masyarakat sesuai panduan identitas "
     "visual."},
    {"Pemeliharaan komputer di ruang pelayanan",
     "Membersihkan perangkat, memperbarui antivirus dan memeriksa kapasitas penyimpanan sebelas "
     "komputer pelayanan."},
    {"Mengolah data survei kepuasan masyarakat",
     "Membersihkan data 300 responden survei dan menghitung nilai rata-rata setiap unsur "
     "layanan."},
    {"Membuat notulen rapat koordinasi",
     "Mencatat jalannya rapat koordinasi bidang dan menyusun notulen beserta daftar tindak "
     "lanjut."},
    {"Memperbarui konten situs web dinas",
     "Mengunggah tiga berita kegiatan terbaru dan memperbaiki tautan rusak di halaman layanan."},
    {"Membantu layanan helpdesk aplikasi",
     "Menjawab pertanyaan pengguna tentang reset kata sandi dan mencatat tiket keluhan ke "
     "sistem helpdesk."},
    {"Digitalisasi dokumen kepegawaian",
     "Memindai 60 berkas SK pegawai, memberi nama berkas sesuai aturan dan mengunggahnya ke "
     "arsip digital."},
    {"Konfigurasi access point lantai dua",
     "Mengatur SSID, kata sandi dan kanal tiga access point baru, lalu menguji kekuatan sinyal "
     "di setiap ruangan."},
    {"Menyiapkan bahan presentasi kepala bidang",
     "Menyusun slide capaian program triwulan dan merapikan grafik dari data yang diberikan "
     "mentor."},
};

const char* const gradedNotes[] = {
    "Pekerjaan rapi dan dikumpulkan tepat waktu. Pertahankan.",
    "Dokumentasi sudah lengkap, lain kali sertakan kendala yang ditemui.",
    "Hasil kerja baik, perhatikan lagi ketelitian penulisan data.",
    "Sangat membantu tim, inisiatifnya bagus.",
    "Cukup baik, namun uraian kegiatan masih terlalu singkat.",
};

const char* const revisionNotes[] = {
    "Mohon lengkapi bukti pekerjaan dengan foto hasil akhir.",
    "Uraian kegiatan belum sesuai dengan bukti yang diunggah, mohon diperbaiki.",
    "Tambahkan jumlah data yang berhasil diolah.",
};

const char* const participantComments[] = {
    "Terima kasih atas masukannya, Pak.",
    "Baik Bu, akan saya perbaiki di logbook berikutnya.",
    "Siap, bukti sudah saya lengkapi.",
    "Terima kasih, saya akan lebih teliti.",
};

// The stem names the evidence files of a logbook; caption and detail go to DemoMedia when the pool
// images are made.
struct EvidenceKind {
    const char* caption;
    const char* detail;
    const char* stem;
};
const EvidenceKind evidenceKinds[] = {
    {"Foto kegiatan", "Dokumentasi pekerjaan di lokasi", "foto-kegiatan"},
    {"Tangkapan layar aplikasi", "Hasil pengujian fitur", "tangkapan-layar"},
    {"Laporan harian", "Lembar uraian kegiatan", "laporan-harian"},
    {"Daftar hadir rapat", "Rapat koordinasi bidang", "daftar-hadir"},
    {"Foto perangkat jaringan", "Instalasi dan pengujian", "foto-jaringan"},
    {"Rekap data", "Lembar kerja pengolahan data", "rekap-data"},
};
// The first eight pool images are JPEG and the last four PNG; kinds repeat every six, so each kind
// appears twice in the pool.
constexpr int evidencePoolSize = 12;
constexpr int jpegEvidenceCount = 8;

// The index is uniform in [0, N), with N taken from the array, so added entries are drawn without
// further changes; each call advances the shared generator.
template <typename T, std::size_t N> const T& pick(QRandomGenerator& random, const T (&pool)[N]) {
    return pool[random.bounded(static_cast<quint32>(N))];
}

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

QString isoDate(QDate date) {
    return date.toString(Qt::ISODate);
}

// Minutes since midnight as HH:mm, e.g. 481 gives 08:01; callers keep values below 24 × 60.
QString clock(int minutes) {
    return QTime(minutes / 60, minutes % 60).toString(QStringLiteral("HH:mm"));
}

// The last working day on or before `date`.
QDate workingDay(QDate date) {
    while (date.dayOfWeek() > 5) {
        date = date.addDays(-1);
    }
    return date;
}

// A prefix test that picks the major pool; a teacher's school from the seed goes through the same
// test.
bool isUniversity(const QString& school) {
    return school.startsWith(QLatin1String("Universitas")) ||
           school.startsWith(QLatin1String("Institut")) ||
           school.startsWith(QLatin1String("Politeknik"));
}

// review_status wins over status because some generated logbooks lack it; lowercasing makes
// "DINILAI" count as "dinilai", and a logbook with neither gives an empty text.
QString statusOf(const Json& logbook) {
    const Json* status = presentMember(logbook, "review_status");
    if (!status) {
        status = presentMember(logbook, "status");
    }
    return status ? jsonText(*status).toLower() : QString();
}

// Rounds to one decimal, e.g. 88.333 becomes 88.3.
double oneDecimal(double value) {
    return std::round(value * 10.0) / 10.0;
}

// Every seed validation error ends here, with the file name in the message.
[[noreturn]] void badSeed(const QString& file, const QString& detail) {
    throw FormatError(QStringLiteral("Seed file %1: %2").arg(file, detail));
}

} // namespace

// today_ is read once here, so generated dates stay fixed for the instance's lifetime.
DemoData::DemoData(const QString& seedFile, DemoDataSize size, QString origin, DemoMedia& media)
    : origin_(std::move(origin)), media_(media), today_(QDate::currentDate()) {
    // The seed must be loaded first: it can replace randomSeed_ and provides the accounts that
    // participants are assigned to.
    loadSeed(seedFile);
    random_.seed(randomSeed_);
    generateMentors(qMax(0, size.participants));
    generateParticipants(qMax(0, size.participants));
    // No logbooks without participants, since generateLogbooks divides by the participant count.
    generateLogbooks(participants_.empty() ? 0 : qMax(0, size.logbooks));
}

void DemoData::loadSeed(const QString& seedFile) {
    QFile file(seedFile);
    if (!file.open(QIODevice::ReadOnly)) {
        throw FileSystemError(
            QStringLiteral("Cannot read the seed file %1: %2").arg(seedFile, file.errorString()),
            seedFile);
    }
    const Json seed = parseJson(file.readAll());
    if (!seed.is_object()) {
        badSeed(seedFile, QStringLiteral("not a JSON object"));
    }
    // random_seed is optional but must be a non-negative integer; the cast keeps its low 32 bits.
    if (const Json* value = presentMember(seed, "random_seed")) {
        if (!value->is_number_unsigned()) {
            badSeed(seedFile, QStringLiteral("\"random_seed\" must be a whole number"));
        }
        randomSeed_ = static_cast<quint32>(value->get<quint64>());
    }
    const Json* accounts = presentMember(seed, "accounts");
    if (!accounts || !accounts->is_array() || accounts->empty()) {
        badSeed(seedFile, QStringLiteral("\"accounts\" must be a non-empty array"));
    }

    // E-mails are compared in lower case, matching signIn's case-insensitive lookup.
    QSet<QString> emails;
    qint64 nextId = 1;
    for (const Json& entry : *accounts) {
        if (!entry.is_object()) {
            badSeed(seedFile, QStringLiteral("every account must be an object"));
        }
        // badSeed never returns, so the lambda returns only a non-empty string.
        auto requiredText = [&](const char* key) {
            const Json* value = presentMember(entry, key);
            if (!value || !value->is_string() || value->get_ref<const std::string&>().empty()) {
                badSeed(seedFile, QStringLiteral("every account needs a non-empty \"%1\"")
                                      .arg(QString::fromUtf8(key)));
            }
            return jsonText(*value);
        };
        const QString role = requiredText("role");
        const QString email = requiredText("email").trimmed();
        const QString password = requiredText("password");
        const QString name = requiredText("name");
        if (!roles.contains(role)) {
            badSeed(seedFile, QStringLiteral("unknown role \"%1\"").arg(role));
        }
        // An e-mail needs an '@' and must not repeat an earlier account's, ignoring case.
        if (!email.contains(QLatin1Char('@')) || emails.contains(email.toLower())) {
            badSeed(seedFile, QStringLiteral("e-mail \"%1\" is invalid or repeated").arg(email));
        }
        emails.insert(email.toLower());

        // An account without an id gets the lowest unused number from nextId upward; nextId is
        // never reset, so after ids 1 and 2 have been taken the next one without an id gets 3. A
        // later explicit id that collides with an assigned one is rejected below.
        qint64 id = 0;
        if (const Json* value = presentMember(entry, "id")) {
            if (!value->is_number_integer() || value->get<qint64>() <= 0) {
                badSeed(seedFile, QStringLiteral("\"id\" must be a positive whole number"));
            }
            id = value->get<qint64>();
        } else {
            while (accountIndex_.contains(nextId)) {
                ++nextId;
            }
            id = nextId;
        }
        if (accountIndex_.contains(id)) {
            badSeed(seedFile, QStringLiteral("account id %1 is repeated").arg(id));
        }

        Account account;
        account.password = password;
        Json& user = account.user;
        user["id"] = id;
        user["name"] = utf8Text(name);
        user["email"] = utf8Text(email);
        user["role"] = utf8Text(role);
        const Json* photo = presentMember(entry, "photo");
        // A missing photo member or true gets a generated photo; false or any other value leaves
        // profile_photo null.
        if (!photo || (photo->is_boolean() && photo->get<bool>())) {
            const QString path = QStringLiteral("/media/photos/akun-%1.png").arg(id);
            media_.addPhoto(path, name);
            user["profile_photo"] = utf8Text(url(path));
        } else {
            user["profile_photo"] = nullptr;
        }
        // Each of these keys is always set, to the seed's text or null; mentorJson relies on that.
        for (const char* key : {"phone", "nip", "bidang", "posisi_jabatan", "school_origin",
                                "major", "internship_start_date", "internship_end_date"}) {
            const Json* value = presentMember(entry, key);
            if (value && !value->is_string()) {
                badSeed(seedFile,
                        QStringLiteral("\"%1\" must be a text").arg(QString::fromUtf8(key)));
            }
            user[key] = value ? *value : Json();
        }
        account.certifications = Json::array();
        if (const Json* certifications = presentMember(entry, "certifications")) {
            if (!certifications->is_array()) {
                badSeed(seedFile, QStringLiteral("\"certifications\" must be an array"));
            }
            // Certification ids follow the account id, e.g. account 3 gets 31, 32 and so on; a
            // missing name or issuer becomes an empty text.
            qint64 certificationId = id * 10;
            for (const Json& item : *certifications) {
                if (!item.is_object()) {
                    badSeed(seedFile, QStringLiteral("every certification must be an object"));
                }
                account.certifications.push_back({{"id", ++certificationId},
                                                  {"name", item.value("name", Json(""))},
                                                  {"issuer", item.value("issuer", Json(""))}});
            }
        }
        // accountIndex_ maps an id to its position in accounts_; the index is taken before
        // push_back, so it equals the new entry's position.
        accountIndex_.insert(id, accounts_.size());
        accounts_.push_back(std::move(account));
    }
}

Json DemoData::photoUrl(const QString& kind, qint64 id, const QString& name, int chance) {
    // Most people have a photo; some have none and a few have an address that is gone, so
    // the client's initials fallback and its failure path both show up.
    const int draw = static_cast<int>(random_.bounded(100));
    // With draw in 0–99 and chance 75: 75% get a real photo, draws 75–91 (17%) none, and 92–99
    // (8%) an address that serves nothing.
    if (draw < chance) {
        const QString path = QStringLiteral("/media/photos/%1-%2.png").arg(kind).arg(id);
        media_.addPhoto(path, name);
        return utf8Text(url(path));
    }
    if (draw < 92) {
        return nullptr;
    }
    return utf8Text(url(QStringLiteral("/media/photos/hilang-%1-%2.png").arg(kind).arg(id)));
}

void DemoData::generateMentors(int participantCount) {
    // At least six mentors, one per 25 participants beyond that, e.g. 500 participants give 20;
    // their ids start at 101.
    const int count = qMax(6, participantCount / 25);
    for (int i = 0; i < count; ++i) {
        const qint64 id = 101 + i;
        const QString first = text(pick(random_, firstNames));
        const QString last = text(pick(random_, lastNames));
        const QString name = first + QLatin1Char(' ') + last + text(pick(random_, degreeSuffixes));
        // An 18-digit id: 19, two digits 70–89, month, day, a year 2000–2019, month and a number
        // 1000–2999, each zero-padded where a width is given.
        const QString nip = QStringLiteral("19%1%2%3%4%5%6")
                                .arg(70 + random_.bounded(20), 2, 10, QLatin1Char('0'))
                                .arg(1 + random_.bounded(12), 2, 10, QLatin1Char('0'))
                                .arg(1 + random_.bounded(28), 2, 10, QLatin1Char('0'))
                                .arg(2000 + random_.bounded(20))
                                .arg(1 + random_.bounded(12), 2, 10, QLatin1Char('0'))
                                .arg(1000 + random_.bounded(2000));
        Json certifications = Json::array();
        const int certificationCount = static_cast<int>(random_.bounded(4));
        for (int c = 0; c < certificationCount; ++c) {
            const Certification& certification = pick(random_, certificationPool);
            // Older records of the server use the Indonesian member names.
            if (random_.bounded(3) == 0) {
                certifications.push_back({{"id", id * 10 + c},
                                          {"nama_sertifikasi", certification.name},
                                          {"instansi_pemberi", certification.issuer}});
            } else {
                certifications.push_back({{"id", id * 10 + c},
                                          {"name", certification.name},
                                          {"issuer", certification.issuer}});
            }
        }
        Json mentor;
        mentor["id"] = id;
        mentor["name"] = utf8Text(name);
        mentor["email"] =
            utf8Text(QStringLiteral("%1.%2@kominfo.example").arg(first.toLower(), last.toLower()));
        // "08", a two-digit code, then an eight-digit number 10000000–99999998.
        mentor["phone"] = utf8Text(QStringLiteral("08%1%2")
                                       .arg(11 + random_.bounded(9))
                                       .arg(10000000 + random_.bounded(89999999)));
        mentor["profile_photo"] = photoUrl(QStringLiteral("mentor"), id, name, 75);
        mentor["nip"] = utf8Text(nip);
        mentor["bidang"] = pick(random_, divisions);
        mentor["posisi_jabatan"] = pick(random_, positions);
        mentor["certifications"] = std::move(certifications);
        generatedMentors_.push_back(std::move(mentor));
    }
}

void DemoData::generateParticipants(int count) {
    std::vector<const Account*> mentors;
    std::vector<const Account*> companions;
    for (const Account& account : accounts_) {
        // Only seed accounts are split by role here; generated mentors are used only when no seed
        // mentor exists.
        if (account.user["role"] == "mentor") {
            mentors.push_back(&account);
        } else if (account.user["role"] == "guru_pendamping") {
            companions.push_back(&account);
        }
    }

    participants_.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        Participant participant;
        const qint64 id = 1001 + i;

        // Most participants belong to the first mentor account, every fourth to the others,
        // so one mentor sees nearly all of a scaled-up run.
        if (!mentors.empty()) {
            // Three in four go to the first seed mentor; each fourth participant walks round the
            // others, e.g. with three mentors i = 3, 7, 11 get slots 1, 2, 1. With one mentor
            // everyone gets slot 0.
            const std::size_t slot =
                mentors.size() > 1 && i % 4 == 3 ? 1 + (i / 4) % (mentors.size() - 1) : 0;
            participant.mentorId = mentors[slot]->user["id"].get<qint64>();
        } else if (!generatedMentors_.empty()) {
            // With no seed mentor, participants go round the generated mentors in turn.
            participant.mentorId =
                generatedMentors_[static_cast<std::size_t>(i) % generatedMentors_.size()]["id"]
                    .get<qint64>();
        }

        // Two in five come from the schools of the accompanying teachers' accounts.
        QString school;
        // Positions 0 and 1 of every five take a teacher, changing teacher every five
        // participants; guruId is set even when that teacher's account has no school, which then
        // falls back to a random one.
        if (!companions.empty() && i % 5 < 2) {
            const Account* companion = companions[(i / 5) % companions.size()];
            participant.guruId = companion->user["id"].get<qint64>();
            if (const Json* origin = presentMember(companion->user, "school_origin")) {
                school = jsonText(*origin);
            }
        }
        if (school.isEmpty()) {
            school = random_.bounded(2) == 0 ? text(pick(random_, vocationalSchools))
                                             : text(pick(random_, universities));
        }
        const QString major = isUniversity(school) ? text(pick(random_, universityMajors))
                                                   : text(pick(random_, vocationalMajors));

        const QString first = text(pick(random_, firstNames));
        const QString last = text(pick(random_, lastNames));
        const QString name = first + QLatin1Char(' ') + last;
        // Internships began 45 to 104 days ago and last six months.
        const QDate start = today_.addDays(-45 - static_cast<int>(random_.bounded(60)));

        Json& json = participant.json;
        json["id"] = id;
        json["name"] = utf8Text(name);
        json["email"] = utf8Text(
            QStringLiteral("%1.%2%3@siswa.example").arg(first.toLower(), last.toLower()).arg(id));
        json["profile_photo"] = photoUrl(QStringLiteral("peserta"), id, name, 70);
        json["phone"] = utf8Text(QStringLiteral("08%1%2")
                                     .arg(12 + random_.bounded(8))
                                     .arg(10000000 + random_.bounded(89999999)));
        json["school"] = utf8Text(school);
        json["major"] = utf8Text(major);
        // Attendance lies in 62–100 percent.
        json["attendance_percent"] = 62 + static_cast<int>(random_.bounded(39));
        const int gradeDraw = static_cast<int>(random_.bounded(10));
        // Draws 0–8 index the letter string, giving A 20%, B 40%, C 20%, D 10%; draw 9 (10%)
        // leaves the grade null.
        json["grade"] = gradeDraw < 9 ? Json(std::string(1, "AABBBBCCD"[gradeDraw])) : Json();
        // 3.0 up to just under 5.0; rounding can yield 5.0.
        json["performance_rating"] = oneDecimal(3.0 + random_.bounded(2.0));
        json["internship_start_date"] = utf8Text(isoDate(start));
        json["internship_end_date"] = utf8Text(isoDate(start.addMonths(6)));

        // About one in five has not checked in today; of those present, some are still at work.
        if (random_.bounded(5) != 0) {
            // Check-in falls between 07:10 and 08:24; after 08:00 is late, so 08:00 itself is on
            // time.
            const int checkIn = 7 * 60 + 10 + static_cast<int>(random_.bounded(75));
            Json today;
            today["date"] = utf8Text(isoDate(today_));
            today["check_in_time"] = utf8Text(clock(checkIn));
            today["check_in_status"] = checkIn > 8 * 60 ? "terlambat" : "tepat_waktu";
            if (random_.bounded(3) != 0) {
                // Check-out falls between 15:50 and 17:09; before 16:00 counts as leaving early.
                const int checkOut = 15 * 60 + 50 + static_cast<int>(random_.bounded(80));
                today["check_out_time"] = utf8Text(clock(checkOut));
                today["check_out_status"] = checkOut < 16 * 60 ? "pulang_cepat" : "tepat_waktu";
            } else {
                today["check_out_time"] = nullptr;
                today["check_out_status"] = nullptr;
            }
            json["attendance_today"] = std::move(today);
        }
        participants_.push_back(std::move(participant));
    }
}

void DemoData::generateLogbooks(int count) {
    // A small pool of real evidence images, shared by all logbooks, so that the sizes in
    // the records are the sizes served.
    struct PoolImage {
        QString path;
        qint64 size;
        int kind;
        bool jpeg;
    };
    std::vector<PoolImage> pool;
    // Each image is registered once and the size DemoMedia reports is reused for every logbook
    // that cites it.
    for (int k = 0; k < evidencePoolSize; ++k) {
        const int kind = k % static_cast<int>(std::size(evidenceKinds));
        const bool jpeg = k < jpegEvidenceCount;
        const QString path = QStringLiteral("/media/bukti/bukti-%1.%2")
                                 .arg(k + 1, 2, 10, QLatin1Char('0'))
                                 .arg(jpeg ? QStringLiteral("jpg") : QStringLiteral("png"));
        const qint64 size = media_.addEvidence(path, text(evidenceKinds[kind].caption),
                                               text(evidenceKinds[kind].detail), jpeg);
        pool.push_back({path, size, kind, jpeg});
    }

    const std::size_t participantCount = participants_.size();
    logbooks_.reserve(static_cast<std::size_t>(count));
    for (int j = 0; j < count; ++j) {
        const qint64 id = j + 1;
        Logbook logbook;
        // Logbooks go round the participants in turn; round counts completed passes, e.g. with 50
        // participants j = 120 belongs to participant 20 in round 2, dated four or five days back
        // and moved to a working day.
        logbook.participant = static_cast<std::size_t>(j) % participantCount;
        const Participant& owner = participants_[logbook.participant];
        logbook.mentorId = owner.mentorId;

        const int round = j / static_cast<int>(participantCount);
        const QDate date =
            workingDay(today_.addDays(-(round * 2) - static_cast<int>(random_.bounded(2))));
        const Activity& activity = pick(random_, activities);

        // Recent entries are more often still waiting for review.
        const int draw = static_cast<int>(random_.bounded(100)) - qMin(round * 10, 30);
        QString status;
        if (draw < 25) {
            status = QStringLiteral("pending");
        } else if (draw < 40) {
            status = QStringLiteral("menunggu_review");
        } else if (draw < 55) {
            status = QStringLiteral("revisi");
        } else if (draw < 60) {
            status = QStringLiteral("DINILAI");
        } else {
            status = QStringLiteral("dinilai");
        }
        // The upper-case variant counts as graded too.
        const bool graded = status.toLower() == QLatin1String("dinilai");

        Json& json = logbook.json;
        json["id"] = id;
        json["participant_id"] = owner.json["id"];
        json["participant"] = owner.json["name"];
        json["title"] = activity.title;
        json["summary"] = activity.summary;
        json["date"] = utf8Text(isoDate(date));
        // Older entries of the server carry only "status".
        if (random_.bounded(7) != 0) {
            json["review_status"] = utf8Text(status);
        }
        json["status"] = utf8Text(status);
        // Graded logbooks get A–E and a field rating of 2–5; others keep both null.
        json["grade"] = graded ? Json(std::string(1, "AABBBCCDE"[random_.bounded(9)])) : Json();
        json["field_rating"] = graded ? Json(2 + static_cast<int>(random_.bounded(4))) : Json();
        json["note"] = graded                              ? Json(pick(random_, gradedNotes))
                       : status == QLatin1String("revisi") ? Json(pick(random_, revisionNotes))
                                                           : Json();

        Json files = Json::array();
        Json fallback = nullptr;
        // Spread by id rather than drawn, so that any twenty logbooks in a row hold every
        // kind of evidence, the failure cases included.
        const int evidenceDraw = (j * 7 + 3) % 20;
        const int fileCount = evidenceDraw < 11 ? 1 : evidenceDraw < 15 ? 2 : 0;
        for (int f = 0; f < fileCount; ++f) {
            // The file name is built from the kind's stem, the logbook id and the file's position,
            // while the address points at the shared pool image.
            const PoolImage& image = pool[random_.bounded(static_cast<quint32>(pool.size()))];
            files.push_back({{"name", utf8Text(QStringLiteral("%1-%2-%3.%4")
                                                   .arg(text(evidenceKinds[image.kind].stem))
                                                   .arg(id)
                                                   .arg(f + 1)
                                                   .arg(image.jpeg ? QStringLiteral("jpg")
                                                                   : QStringLiteral("png")))},
                             {"url", utf8Text(url(image.path))},
                             {"mime_type", image.jpeg ? "image/jpeg" : "image/png"},
                             {"file_size", image.size}});
        }
        if (evidenceDraw == 15 || evidenceDraw == 16) {
            // Only the plain address of the old single-evidence member.
            fallback = utf8Text(url(pool[static_cast<std::size_t>(j) % pool.size()].path));
        } else if (evidenceDraw == 17) {
            // An address whose file is gone: the viewer's failure path.
            files.push_back(
                {{"name", utf8Text(QStringLiteral("dokumentasi-%1.jpg").arg(id))},
                 {"url", utf8Text(url(QStringLiteral("/media/bukti/hilang-%1.jpg").arg(id)))},
                 {"mime_type", "image/jpeg"},
                 {"file_size", 184320}});
        } else if (evidenceDraw == 18) {
            // A file that is served but cannot be decoded.
            const QString path = QStringLiteral("/media/bukti/rusak-%1.jpg").arg(id);
            // The path is registered with DemoMedia so it is served, with content that does not
            // decode.
            media_.addBroken(path);
            files.push_back({{"name", utf8Text(QStringLiteral("scan-%1.jpg").arg(id))},
                             {"url", utf8Text(url(path))},
                             {"mime_type", "image/jpeg"},
                             {"file_size", 16}});
        } else if (evidenceDraw == 19) {
            fallback = "-"; // the server's placeholder for "no evidence"
        }
        json["evidence_files"] = std::move(files);
        json["evidence"] = std::move(fallback);

        // Graded logbooks, either spelling, and revisi ones get a participant comment half the
        // time, dated the next day between 09:00 and 16:59.
        if ((graded || status == QLatin1String("revisi")) && random_.bounded(2) == 0) {
            const QDateTime commented(date.addDays(1),
                                      QTime(9 + random_.bounded(8), random_.bounded(60)));
            json["participant_comment"] = pick(random_, participantComments);
            json["participant_commented_at"] =
                utf8Text(commented.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
        } else {
            json["participant_comment"] = nullptr;
            json["participant_commented_at"] = nullptr;
        }
        logbooks_.push_back(std::move(logbook));
    }
}

// Lists the seed accounts only, passwords included; generated mentors have no account.
QList<DemoAccount> DemoData::accounts() const {
    QList<DemoAccount> list;
    for (const Account& account : accounts_) {
        list.append(DemoAccount{account.user["id"].get<qint64>(), jsonText(account.user["role"]),
                                jsonText(account.user["email"]), account.password,
                                jsonText(account.user["name"])});
    }
    return list;
}

std::optional<qint64> DemoData::signIn(const QString& email, const QString& password) const {
    for (const Account& account : accounts_) {
        // The first account whose e-mail matches decides: a wrong password fails without trying
        // other accounts.
        if (jsonText(account.user["email"]).compare(email, Qt::CaseInsensitive) == 0) {
            if (account.password == password) {
                return account.user["id"].get<qint64>();
            }
            return std::nullopt;
        }
    }
    return std::nullopt;
}

bool DemoData::hasAccount(qint64 userId) const {
    return accountIndex_.contains(userId);
}

QString DemoData::roleOf(qint64 userId) const {
    const auto it = accountIndex_.constFind(userId);
    // An unknown id gives an empty role.
    return it == accountIndex_.constEnd() ? QString() : jsonText(accounts_[*it].user["role"]);
}

Json DemoData::user(qint64 userId) const {
    const auto it = accountIndex_.constFind(userId);
    // An unknown id gives an empty object.
    return it == accountIndex_.constEnd() ? Json::object() : accounts_[*it].user;
}

std::vector<const DemoData::Participant*> DemoData::participantsOf(qint64 mentorId,
                                                                   qint64 guruId) const {
    std::vector<const Participant*> list;
    for (const Participant& participant : participants_) {
        // A zero argument disables that test, so participants whose mentorId changeSome set to 0
        // match no mentor.
        if ((mentorId != 0 && participant.mentorId == mentorId) ||
            (guruId != 0 && participant.guruId == guruId)) {
            list.push_back(&participant);
        }
    }
    return list;
}

Json DemoData::participantList(const std::vector<const Participant*>& participants) const {
    Json list = Json::array();
    for (const Participant* participant : participants) {
        list.push_back(participant->json);
    }
    return list;
}

Json DemoData::attendanceTrend(quint32 scope, int participantCount) const {
    // The same numbers for the same scope on every read: a generator of its own per scope.
    QRandomGenerator random(randomSeed_ ^ (scope * 2654435761u));
    // The current date is read on each call, so the twenty-day window, oldest day first, moves at
    // midnight.
    const QDate today = QDate::currentDate();
    Json days = Json::array();
    for (int back = 19; back >= 0; --back) {
        const QDate date = today.addDays(-back);
        const int checkIn = 7 * 60 + 32 + static_cast<int>(random.bounded(24));
        const int checkOut = 16 * 60 + static_cast<int>(random.bounded(35));
        const double rate = 0.72 + random.bounded(0.26);
        Json day;
        day["date"] = utf8Text(isoDate(date));
        if (date.dayOfWeek() > 5 || participantCount == 0) {
            // Weekends have no attendance at all.
            day["avg_check_in_time"] = nullptr;
            day["avg_check_out_time"] = nullptr;
            day["check_in_count"] = 0;
            day["check_out_count"] = 0;
        } else {
            // At least one present on weekdays when there are participants, e.g. 40 participants
            // at rate 0.8 give 32, and 29 to 32 of them check out.
            const int present = qMax(1, static_cast<int>(std::lround(participantCount * rate)));
            day["avg_check_in_time"] = utf8Text(clock(checkIn));
            // Today is not over: nobody has checked out on average yet.
            day["avg_check_out_time"] = back == 0 ? Json() : Json(utf8Text(clock(checkOut)));
            day["check_in_count"] = present;
            day["check_out_count"] =
                back == 0 ? 0 : present - static_cast<int>(random.bounded(present / 10 + 1));
        }
        days.push_back(std::move(day));
    }
    return days;
}

Json DemoData::companionParticipants(qint64 userId) const {
    // Teachers see the participants whose guruId is theirs.
    const auto participants = participantsOf(0, userId);
    QSet<qint64> ids;
    int presentToday = 0;
    qint64 attendanceSum = 0;
    for (const Participant* participant : participants) {
        ids.insert(participant->json["id"].get<qint64>());
        presentToday += participant->json.contains("attendance_today") ? 1 : 0;
        attendanceSum += participant->json["attendance_percent"].get<qint64>();
    }
    int waiting = 0;
    for (const Logbook& logbook : logbooks_) {
        const QString status = statusOf(logbook.json);
        // Anything neither graded nor in revision counts as waiting, including a logbook with no
        // status at all.
        if (ids.contains(logbook.json["participant_id"].get<qint64>()) &&
            status != QLatin1String("dinilai") && status != QLatin1String("revisi")) {
            ++waiting;
        }
    }
    const Json self = user(userId);
    const Json* school = presentMember(self, "school_origin");

    Json data;
    data["participants"] = participantList(participants);
    data["attendance_trend"] =
        attendanceTrend(static_cast<quint32>(userId), static_cast<int>(participants.size()));
    data["total_peserta"] = participants.size();
    data["hadir_hari_ini"] = presentToday;
    // The average of attendance percentages, e.g. 80, 90 and 95 give 88.3; zero participants give
    // 0.0.
    data["rata_rata_kehadiran"] = participants.empty()
                                      ? 0.0
                                      : oneDecimal(static_cast<double>(attendanceSum) /
                                                   static_cast<double>(participants.size()));
    data["logbook_menunggu_review"] = waiting;
    // A teacher without a school gets "-".
    data["asal_sekolah"] = school ? *school : Json("-");
    return data;
}

Json DemoData::mentorParticipants(qint64 userId) const {
    const auto participants = participantsOf(userId, 0);
    Json data;
    data["participants"] = participantList(participants);
    data["attendance_trend"] =
        attendanceTrend(static_cast<quint32>(userId), static_cast<int>(participants.size()));
    return data;
}

Json DemoData::assignedLogbooks(qint64 userId) const {
    Json list = Json::array();
    for (const Logbook& logbook : logbooks_) {
        // Logbooks taken by changeSome have mentorId 0 and drop out of this list.
        if (logbook.mentorId == userId) {
            list.push_back(logbook.json);
        }
    }
    return Json{{"logbooks", std::move(list)}};
}

Json DemoData::mentorJson(const Account& account) const {
    const Json& user = account.user;
    Json mentor;
    mentor["id"] = user["id"];
    mentor["name"] = user["name"];
    mentor["email"] = user["email"];
    // Null seed values become empty texts, so seed mentors carry the same member types as
    // generated ones.
    mentor["phone"] = user["phone"].is_null() ? Json("") : user["phone"];
    mentor["profile_photo"] = user["profile_photo"];
    mentor["nip"] = user["nip"].is_null() ? Json("") : user["nip"];
    mentor["bidang"] = user["bidang"].is_null() ? Json("") : user["bidang"];
    mentor["posisi_jabatan"] = user["posisi_jabatan"].is_null() ? Json("") : user["posisi_jabatan"];
    mentor["certifications"] = account.certifications;
    return mentor;
}

Json DemoData::activeMentors() const {
    Json list = Json::array();
    for (const Account& account : accounts_) {
        if (account.user["role"] == "mentor") {
            // Seed mentors come first, then the generated ones.
            list.push_back(mentorJson(account));
        }
    }
    for (const Json& mentor : generatedMentors_) {
        list.push_back(mentor);
    }
    return Json{{"mentors", std::move(list)}};
}

Json DemoData::adminSummary() const {
    int presentToday = 0;
    qint64 attendanceSum = 0;
    for (const Participant& participant : participants_) {
        presentToday += participant.json.contains("attendance_today") ? 1 : 0;
        attendanceSum += participant.json["attendance_percent"].get<qint64>();
    }
    int graded = 0;
    int revision = 0;
    for (const Logbook& logbook : logbooks_) {
        const QString status = statusOf(logbook.json);
        graded += status == QLatin1String("dinilai") ? 1 : 0;
        revision += status == QLatin1String("revisi") ? 1 : 0;
    }
    // Generated mentors count here along with seed mentor accounts.
    int mentors = static_cast<int>(generatedMentors_.size());
    int companions = 0;
    for (const Account& account : accounts_) {
        mentors += account.user["role"] == "mentor" ? 1 : 0;
        companions += account.user["role"] == "guru_pendamping" ? 1 : 0;
    }
    const QDate today = QDate::currentDate();
    // January to June is the first period; any later month the second.
    const QString period = today.month() <= 6
                               ? QStringLiteral("Januari – Juni %1").arg(today.year())
                               : QStringLiteral("Juli – Desember %1").arg(today.year());
    const int total = static_cast<int>(participants_.size());
    const int logbookCount = static_cast<int>(logbooks_.size());

    Json data;
    data["total_peserta"] = total;
    data["peserta_hadir_hari_ini"] = presentToday;
    data["rata_rata_kehadiran"] =
        total == 0 ? 0.0
                   : oneDecimal(static_cast<double>(attendanceSum) / static_cast<double>(total));
    data["total_mentor"] = mentors;
    data["total_guru_pendamping"] = companions;
    data["total_logbook"] = logbookCount;
    // Everything neither graded nor in revision counts as waiting, including pending logbooks and
    // those without a status.
    data["logbook_menunggu_review"] = logbookCount - graded - revision;
    data["logbook_revisi"] = revision;
    data["logbook_dinilai"] = graded;
    data["periode_magang"] = utf8Text(period);
    data["instansi"] = "Dinas Komunikasi dan Informatika";
    data["diperbarui"] =
        utf8Text(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    data["attendance_trend"] = attendanceTrend(0, total);
    return data;
}

DemoData::GradeResult DemoData::gradeLogbook(qint64 mentorId, qint64 logbookId,
                                             const QString& grade, int fieldRating,
                                             const QString& note) {
    // A logbook's id is its position plus one, so the range check alone finds it.
    if (logbookId < 1 || logbookId > static_cast<qint64>(logbooks_.size())) {
        return GradeResult::unknownLogbook;
    }
    Logbook& logbook = logbooks_[static_cast<std::size_t>(logbookId - 1)];
    // Only the mentor the logbook is assigned to may grade it; a logbook taken by changeSome
    // matches no one.
    if (logbook.mentorId != mentorId) {
        return GradeResult::notAssigned;
    }
    Json& json = logbook.json;
    // Both status members are set so that readers of either see the grade.
    json["review_status"] = "dinilai";
    json["status"] = "dinilai";
    json["grade"] = utf8Text(grade);
    json["field_rating"] = fieldRating;
    json["note"] = utf8Text(note);
    json["graded_at"] =
        utf8Text(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    return GradeResult::graded;
}

// Returns nothing when the mentor has no participants; otherwise the new logbook goes to one of
// them, drawn at random.
std::optional<qint64> DemoData::addNewLogbook(qint64 mentorId) {
    std::vector<std::size_t> owners;
    for (std::size_t i = 0; i < participants_.size(); ++i) {
        if (participants_[i].mentorId == mentorId) {
            owners.push_back(i);
        }
    }
    if (owners.empty()) {
        return std::nullopt;
    }
    // Ids are positions in the list (see logbook()), so a new one comes last.
    const qint64 id = static_cast<qint64>(logbooks_.size()) + 1;
    Logbook logbook;
    logbook.participant = owners[random_.bounded(static_cast<quint32>(owners.size()))];
    logbook.mentorId = mentorId;
    const Participant& owner = participants_[logbook.participant];
    const Activity& activity = pick(random_, activities);
    Json& json = logbook.json;
    json["id"] = id;
    json["participant_id"] = owner.json["id"];
    json["participant"] = owner.json["name"];
    json["title"] = activity.title;
    json["summary"] = activity.summary;
    json["date"] = utf8Text(isoDate(today_));
    json["review_status"] = "menunggu_review";
    json["status"] = "menunggu_review";
    json["grade"] = nullptr;
    json["field_rating"] = nullptr;
    json["note"] = nullptr;
    // No evidence member, comment or graded_at is set for a new logbook.
    json["evidence_files"] = Json::array();
    logbooks_.push_back(std::move(logbook));
    return id;
}

void DemoData::changeSome(qint64 mentorId, int round, int count) {
    std::vector<std::size_t> logbooks;
    for (std::size_t i = 0; i < logbooks_.size(); ++i) {
        if (logbooks_[i].mentorId == mentorId) {
            logbooks.push_back(i);
        }
    }
    std::vector<std::size_t> participants;
    for (std::size_t i = 0; i < participants_.size(); ++i) {
        if (participants_[i].mentorId == mentorId) {
            participants.push_back(i);
        }
    }
    if (logbooks.empty() || participants.empty()) {
        return;
    }
    // Spread over the list, a different stretch each round.
    const auto pickOf = [&](const std::vector<std::size_t>& list, int k) {
        // step spreads the picks over the list; a start offset of round × 7 moves the stretch each
        // round, e.g. 40 logbooks with count 4 give step 10, and round 1 picks positions 7, 17, 27
        // and 37.
        const std::size_t step = std::max<std::size_t>(1, list.size() / std::max(1, count));
        return list[(static_cast<std::size_t>(round) * 7 + static_cast<std::size_t>(k) * step) %
                    list.size()];
    };
    for (int k = 0; k < count; ++k) {
        Json& logbook = logbooks_[pickOf(logbooks, k)].json;
        // A graded logbook goes back to revision and loses its grade; any other becomes graded
        // with a letter that cycles A, B, C.
        if (statusOf(logbook) == QLatin1String("dinilai")) {
            logbook["review_status"] = "revisi";
            logbook["status"] = "revisi";
            logbook["grade"] = nullptr;
        } else {
            logbook["review_status"] = "dinilai";
            logbook["status"] = "dinilai";
            logbook["grade"] = std::string(1, "ABC"[(round + k) % 3]);
        }
        Json& participant = participants_[pickOf(participants, k)].json;
        // Keeps the value within 62–100 by wrapping, e.g. 99 in round 2 becomes 62 + (37 + 3) % 39
        // = 63.
        participant["attendance_percent"] =
            62 + (participant["attendance_percent"].get<int>() - 62 + 1 + round % 5) % 39;
        participant["grade"] = std::string(1, "ABCD"[(round + k) % 4]);
    }
    // The logbook and participant taken in the previous call get their mentor back, so at most one
    // of each is hidden at a time; they had mentorId 0 while the lists above were built, so they
    // were not picked this round.
    if (takenLogbook_) {
        logbooks_[takenLogbook_->first].mentorId = takenLogbook_->second;
    }
    if (takenParticipant_) {
        participants_[takenParticipant_->first].mentorId = takenParticipant_->second;
    }
    // The item after the last changed one, k = count, is taken away from the mentor until the next
    // call.
    const std::size_t logbook = pickOf(logbooks, count);
    const std::size_t participant = pickOf(participants, count);
    takenLogbook_ = std::pair(logbook, mentorId);
    takenParticipant_ = std::pair(participant, mentorId);
    logbooks_[logbook].mentorId = 0;
    participants_[participant].mentorId = 0;
}

Json DemoData::logbook(qint64 logbookId) const {
    // Ids outside 1 to size give an empty object.
    if (logbookId < 1 || logbookId > static_cast<qint64>(logbooks_.size())) {
        return Json::object();
    }
    return logbooks_[static_cast<std::size_t>(logbookId - 1)].json;
}

bool DemoData::emailInUse(const QString& email, qint64 exceptUserId) const {
    for (const Account& account : accounts_) {
        // The user's own account is skipped, so keeping one's own address does not count as in
        // use.
        if (account.user["id"].get<qint64>() != exceptUserId &&
            jsonText(account.user["email"]).compare(email, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

// Unknown users are ignored; everyone may change name, e-mail and phone, and mentors also nip,
// bidang and posisi_jabatan, while other keys are dropped. No e-mail check happens here;
// emailInUse answers that separately.
void DemoData::updateProfile(qint64 userId, const QMap<QString, QString>& fields) {
    const auto it = accountIndex_.constFind(userId);
    if (it == accountIndex_.constEnd()) {
        return;
    }
    Json& user = accounts_[*it].user;
    QStringList keys = {QStringLiteral("name"), QStringLiteral("email"), QStringLiteral("phone")};
    if (user["role"] == "mentor") {
        keys << QStringLiteral("nip") << QStringLiteral("bidang")
             << QStringLiteral("posisi_jabatan");
    }
    for (const QString& key : keys) {
        if (fields.contains(key)) {
            user[utf8Text(key)] = utf8Text(fields.value(key));
        }
    }
}
