/*
 * Holds one account's comment bank in memory and mirrors it to a JSON file on the private-file
 * queue. The constructor starts the read and load() installs its result. Until then the mutators
 * refuse or ignore changes. Every change goes through write(), which serialises the whole bank and
 * queues a store; settled() waits for the latest one. Duplicates are judged on folded text.
 */
#include "services/feedback_bank.h"

#include "models/json_value.h"
#include "services/errors.h"
#include "services/private_files.h"

#include <QLocale>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <nlohmann/json.hpp>

namespace {

const QString failureText = QStringLiteral("Tidak dapat menyimpan bank komentar.");

using Comments = QList<FeedbackComment>;

// Runs on the private-file queue. One entry without string text, or with non-integer uses, sets
// the whole file aside and yields an empty bank, never a partial one. Negative uses are clamped,
// so -3 reads as 0.
Comments readComments(const QString& path) {
    const std::optional<Json> list = readPrivateJsonList(
        path, FeedbackBank::maximumBytes, "comments", "bukan bank komentar", failureText);
    if (!list) {
        return {};
    }
    Comments comments;
    for (const Json& entry : *list) {
        const Json* text = presentMember(entry, "text");
        const Json* uses = presentMember(entry, "uses");
        if (!text || !text->is_string() || (uses && !uses->is_number_integer())) {
            setAsidePrivateFile(path, "bukan bank komentar");
            return {};
        }
        FeedbackComment comment;
        comment.text = jsonText(*text);
        comment.uses = uses ? std::max<qint64>(0, uses->get<qint64>()) : 0;
        if (const Json* added = presentMember(entry, "added_at")) {
            comment.addedAt = QDateTime::fromString(jsonText(*added), Qt::ISODateWithMs);
        }
        comments << comment;
    }
    return comments;
}

QString refusedTooLarge() {
    return QStringLiteral("Berkas lebih besar dari 1 MiB.");
}

} // namespace

FeedbackBank::FeedbackBank(qint64 userId, QString folder, QObject* parent)
    : QObject(parent), userId_(userId),
      folder_(folder.isEmpty() ? privateDataPath(QStringLiteral("comments")) : std::move(folder)) {
    // Started here, so load() only waits for it.
    reading_ = QtConcurrent::run(&privateFileQueue(), readComments, file());
}

FeedbackBank::~FeedbackBank() {
    waitForPrivateFiles();
}

QString FeedbackBank::file() const {
    return folder_ + u'/' + QString::number(userId_) + QStringLiteral(".json");
}

QCoro::Task<void> FeedbackBank::load() {
    if (loaded_) {
        co_return;
    }
    // Copied before suspending because a second load() may finish first and reset reading_.
    // loaded_ is checked again so that caller returns instead of replacing comments_ twice, and a
    // bank destroyed meanwhile is not touched.
    const QFuture<Comments> reading = *reading_;
    QPointer<FeedbackBank> self(this);
    co_await reading;
    if (!self || loaded_) {
        co_return;
    }
    loaded_ = true;
    reading_.reset();
    comments_ = reading.result();
    emit changed();
}

// Canonical decomposition splits an accented letter into its base plus non-spacing marks, which
// the loop drops. Case folding and simplified() then even out case and inner blank runs, so "
// Café   BAGUS " becomes "cafe bagus".
QString FeedbackBank::folded(const QString& text) {
    const QString decomposed = text.trimmed().normalized(QString::NormalizationForm_D);
    QString plain;
    plain.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing) {
            plain.append(c);
        }
    }
    return plain.toCaseFolded().simplified();
}

// Each word must occur as a substring of the folded comment, so "bag" matches "bagus", and an
// empty query matches every comment. The stable sort keeps bank order among equal counts: uses 2,
// 5, 5 at positions 0, 1, 2 give 1, 2, 0.
QList<qsizetype> FeedbackBank::ranked(const QString& query) const {
    const QStringList words = folded(query).split(u' ', Qt::SkipEmptyParts);
    QList<qsizetype> found;
    for (qsizetype i = 0; i < comments_.size(); ++i) {
        const QString text = folded(comments_.at(i).text);
        if (std::all_of(words.cbegin(), words.cend(),
                        [&text](const QString& word) { return text.contains(word); })) {
            found << i;
        }
    }
    std::stable_sort(found.begin(), found.end(), [this](qsizetype a, qsizetype b) {
        return comments_.at(a).uses > comments_.at(b).uses;
    });
    return found;
}

qsizetype FeedbackBank::indexOf(const QString& text) const {
    const QString key = folded(text);
    for (qsizetype i = 0; i < comments_.size(); ++i) {
        if (folded(comments_.at(i).text) == key) {
            return i;
        }
    }
    return -1;
}

bool FeedbackBank::add(const QString& text) {
    const QString trimmed = text.trimmed();
    // Refused before load() because load replaces comments_ with what was read, which would drop
    // the added comment.
    if (!loaded_ || trimmed.isEmpty() || indexOf(trimmed) >= 0) {
        return false;
    }
    comments_.prepend({trimmed, 0, QDateTime::currentDateTime()});
    write();
    return true;
}

// Before load comments_ is empty, so every index fails this test; remove and move rely on the
// same.
void FeedbackBank::recordUse(qsizetype index) {
    if (index < 0 || index >= comments_.size()) {
        return;
    }
    ++comments_[index].uses;
    write();
}

bool FeedbackBank::edit(qsizetype index, const QString& text) {
    const QString trimmed = text.trimmed();
    if (!loaded_ || index < 0 || index >= comments_.size() || trimmed.isEmpty()) {
        return false;
    }
    // An edit that differs only in case, accents or blanks finds the comment itself here, so it is
    // allowed and the new spelling is written.
    const qsizetype same = indexOf(trimmed);
    if (same >= 0 && same != index) {
        return false;
    }
    if (comments_.at(index).text != trimmed) {
        comments_[index].text = trimmed;
        write();
    }
    return true;
}

void FeedbackBank::remove(qsizetype index) {
    if (index < 0 || index >= comments_.size()) {
        return;
    }
    comments_.removeAt(index);
    write();
}

void FeedbackBank::move(qsizetype from, qsizetype to) {
    if (from < 0 || from >= comments_.size() || to < 0 || to >= comments_.size() || from == to) {
        return;
    }
    comments_.move(from, to);
    write();
}

// Size is checked before parsing and the count before any entry. Length is counted in QString
// UTF-16 units and positions are 1-based, so a too-long third entry is reported as number 3. Empty
// texts pass here; merge drops them.
FeedbackImport FeedbackBank::readExport(const QByteArray& bytes) {
    const QString notAnExport = QStringLiteral("Berkas ini bukan ekspor bank komentar.");
    if (bytes.size() > maximumImportBytes) {
        return refusedTooLarge();
    }
    const Json document = parseJson(bytes);
    const Json* version = presentMember(document, "version");
    const Json* list = presentMember(document, "comments");
    if (!version || !version->is_number_integer() || version->get<qint64>() != 1 || !list ||
        !list->is_array()) {
        return notAnExport;
    }
    if (static_cast<qsizetype>(list->size()) > maximumImportComments) {
        return QStringLiteral("Berkas berisi lebih dari %1 komentar.")
            .arg(QLocale(QLocale::Indonesian).toString(maximumImportComments));
    }
    QStringList texts;
    for (const Json& entry : *list) {
        const Json* text = presentMember(entry, "text");
        if (!text || !text->is_string()) {
            return notAnExport;
        }
        const QString comment = jsonText(*text);
        if (comment.size() > maximumCommentLength) {
            return QStringLiteral("Komentar ke-%1 lebih panjang dari %2 karakter.")
                .arg(texts.size() + 1)
                .arg(QLocale(QLocale::Indonesian).toString(maximumCommentLength));
        }
        texts << comment;
    }
    return texts;
}

// Each accepted text is appended before the next is checked, so duplicates within the import are
// dropped too: "Bagus", "bagus " and " " add 1.
qsizetype FeedbackBank::merge(const QStringList& texts) {
    qsizetype added = 0;
    if (!loaded_) {
        return added;
    }
    const QDateTime now = QDateTime::currentDateTime();
    for (const QString& text : texts) {
        const QString trimmed = text.trimmed();
        if (trimmed.isEmpty() || indexOf(trimmed) >= 0) {
            continue;
        }
        comments_.append({trimmed, 0, now});
        ++added;
    }
    if (added > 0) {
        write();
    }
    return added;
}

QByteArray FeedbackBank::exportDocument() const {
    Json list = Json::array();
    for (const FeedbackComment& comment : comments_) {
        list.push_back(Json{{"text", comment.text.toStdString()}});
    }
    const Json document = {{"version", 1}, {"comments", std::move(list)}};
    return QByteArray::fromStdString(document.dump(2)) + '\n';
}

// changed() comes before the size check, so an oversized bank still shows the change but keeps it
// only in memory. lastWrite_ holds just the newest store; settled() relies on the queue running
// stores in order.
void FeedbackBank::write() {
    Json list = Json::array();
    for (const FeedbackComment& comment : comments_) {
        list.push_back(
            Json{{"text", comment.text.toStdString()},
                 {"uses", comment.uses},
                 {"added_at", comment.addedAt.toString(Qt::ISODateWithMs).toStdString()}});
    }
    const Json document = {{"version", 1}, {"comments", std::move(list)}};
    const QByteArray bytes = compactJson(document);
    emit changed();
    if (bytes.size() > maximumBytes) {
        qWarning("Kestrel: bank komentar terlalu besar untuk disimpan");
        return;
    }
    lastWrite_ = QtConcurrent::run(&privateFileQueue(), storePrivateFile, folder_, file(), bytes,
                                   failureText);
}

QCoro::Task<void> FeedbackBank::settled() {
    const QFuture<void> last = lastWrite_;
    co_await last;
}
