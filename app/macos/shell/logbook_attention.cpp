#include "macos/shell/logbook_attention.h"

#include "macos/style/card_style.h"
#include "services/detached_task.h"

#include <QPointer>

LogbookAttention::LogbookAttention(qint64 userId, const SeenLogbookStore& store, QObject* parent)
    : QObject(parent), userId_(userId), store_(store) {}

QCoro::Task<std::optional<LogbookAttention::Announcement>>
LogbookAttention::loaded(QList<WindowsLogbook> logbooks, bool announce) {
    // Loads come a minute apart; one that meets a running check is left to the next.
    if (busy_) {
        co_return std::nullopt;
    }
    busy_ = true;
    QPointer<LogbookAttention> self(this);
    if (!read_) {
        std::optional<QSet<qint64>> stored = co_await store_.load(userId_);
        if (!self) {
            co_return std::nullopt;
        }
        seen_ = std::move(stored);
        read_ = true;
    }
    busy_ = false;

    // Read through a const view: the list is shared with the pages, and a mutable walk would
    // copy every record first.
    const QList<WindowsLogbook>& loadedLogbooks = logbooks;
    QSet<qint64> ids;
    ids.reserve(loadedLogbooks.size());
    for (const WindowsLogbook& logbook : loadedLogbooks) {
        ids.insert(logbook.id);
    }
    if (!seen_) {
        // The first load of this account here: what there is now is not news.
        seen_ = ids;
        startDetached(store_.save(userId_, ids));
        co_return std::nullopt;
    }
    QList<WindowsLogbook> fresh;
    bool anyNew = false;
    for (const WindowsLogbook& logbook : loadedLogbooks) {
        if (!seen_->contains(logbook.id)) {
            anyNew = true;
            if (!isGradedStatus(logbook.status)) {
                fresh.append(logbook);
            }
        }
    }
    if (anyNew) {
        seen_->unite(ids);
        if (seen_->size() > maximumRemembered) {
            seen_ = ids;
        }
        startDetached(store_.save(userId_, *seen_));
    }
    if (!announce || fresh.isEmpty()) {
        co_return std::nullopt;
    }
    co_return announcementFor(fresh);
}

namespace {

// Whether `c` changes the direction text runs in: the embeddings, overrides and isolates.
bool isDirectionControl(char32_t c) {
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// A server's text as a notification shows it (see announcementFor).
QString notificationPart(const QString& text) {
    QString clean;
    clean.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        if (isDirectionControl(c)) {
            continue;
        }
        if (QChar::category(c) == QChar::Other_Control) {
            clean += QLatin1Char(' ');
            continue;
        }
        clean += QString::fromUcs4(&c, 1);
    }
    clean = clean.simplified();
    const qsizetype limit = LogbookAttention::maximumPartLength;
    if (clean.size() > limit) {
        // Not between the two halves of a character beyond the basic plane.
        qsizetype cut = limit - 1;
        if (clean.at(cut - 1).isHighSurrogate()) {
            --cut;
        }
        clean = clean.left(cut).trimmed() + QStringLiteral("…");
    }
    return clean;
}

} // namespace

LogbookAttention::Announcement
LogbookAttention::announcementFor(const QList<WindowsLogbook>& fresh) {
    Announcement announcement{QStringLiteral("Logbook baru"), {}};
    if (fresh.size() == 1) {
        announcement.body = notificationPart(fresh.first().participant) + QStringLiteral(" — ") +
                            notificationPart(fresh.first().title);
    } else {
        announcement.body =
            QString::number(fresh.size()) + QStringLiteral(" logbook baru menunggu review");
    }
    return announcement;
}
