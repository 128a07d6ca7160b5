#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <optional>
#include <variant>

// One reusable feedback of a mentor's bank, with how often it was inserted.
struct FeedbackComment {
    QString text;
    qint64 uses = 0;
    QDateTime addedAt;

    friend bool operator==(const FeedbackComment&, const FeedbackComment&) = default;
};

// The comments of an export file, or why the file was refused.
using FeedbackImport = std::variant<QStringList, QString>;

// A staff account's bank of feedback comments ("Bank komentar") on this computer: the comments
// in the account's own order (new ones first; the mentor may reorder them), offered most used
// first. One file per account (by the user's id) in an owner-only folder, at most
// `maximumBytes`; a damaged or oversized file is set aside and the bank starts empty. Every
// change is written at once, off the UI thread and in the order made.
//
// Colleagues share comments as a JSON file {"version": 1, "comments": [{"text": ...}]}.
class FeedbackBank : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 maximumBytes = 16 * 1024 * 1024;
    // What an export file may hold.
    static constexpr qint64 maximumImportBytes = 1024 * 1024;
    static constexpr qsizetype maximumImportComments = 1000;
    static constexpr qsizetype maximumCommentLength = 2000;

    // `folder` holds the files (the application data folder's "comments" by default).
    explicit FeedbackBank(qint64 userId, QString folder = {}, QObject* parent = nullptr);
    ~FeedbackBank() override;

    QString file() const;
    // Reads the account's bank once; later calls wait for that read. Nothing changes the bank
    // before it has been read.
    QCoro::Task<void> load();
    bool isLoaded() const { return loaded_; }

    const QList<FeedbackComment>& comments() const { return comments_; }
    // The positions of the comments that hold every word of `query` (ignoring case and
    // accents), the most used first and otherwise in the bank's order.
    QList<qsizetype> ranked(const QString& query) const;

    // Whether a comment reads as `text` (ignoring case, accents and surrounding blanks).
    bool contains(const QString& text) const { return indexOf(text) >= 0; }
    // Adds `text` (trimmed) at the front; false when it is empty or already in the bank.
    bool add(const QString& text);
    // Counts one more insertion of the comment at `index`.
    void recordUse(qsizetype index);
    // Replaces the comment's text; false (nothing changes) when it is empty or another
    // comment already reads so.
    bool edit(qsizetype index, const QString& text);
    void remove(qsizetype index);
    // Moves the comment at `from` to `to`.
    void move(qsizetype from, qsizetype to);

    // The comments of an export file: refused when it is not such a document, is larger than
    // maximumImportBytes, holds more than maximumImportComments or a comment longer than
    // maximumCommentLength characters.
    static FeedbackImport readExport(const QByteArray& bytes);
    // Adds the comments that are not in the bank yet, in their order after the bank's own;
    // the number added.
    qsizetype merge(const QStringList& texts);
    // The bank as an export file.
    QByteArray exportDocument() const;

    // Lower case without accents or surrounding blanks, for searching and for telling
    // duplicates.
    static QString folded(const QString& text);
    // Completes once everything asked of the disk so far is done.
    QCoro::Task<void> settled();

signals:
    void changed();

private:
    qsizetype indexOf(const QString& text) const;
    void write();

    qint64 userId_;
    QString folder_;
    QList<FeedbackComment> comments_;
    bool loaded_ = false;
    std::optional<QFuture<QList<FeedbackComment>>> reading_;
    QFuture<void> lastWrite_;
};
