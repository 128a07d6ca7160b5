#pragma once

#include "services/seen_logbooks.h"
#include "windows/windows_models.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

// Which of a mentor's logbooks are new since the account last looked: a logbook is new when
// its id was in no list the account has loaded on this computer before. The very first load
// of an account here only records what there is. What was new once is never new again, not
// even after a restart, whether it was announced or not.
class LogbookAttention : public QObject {
    Q_OBJECT
public:
    // The desktop notification for new logbooks waiting for a grade.
    struct Announcement {
        QString title;
        QString body;

        friend bool operator==(const Announcement&, const Announcement&) = default;
    };

    // At most this many ids are remembered; past it only the ids of the latest list stay.
    static constexpr qsizetype maximumRemembered = 200'000;

    LogbookAttention(qint64 userId, const SeenLogbookStore& store, QObject* parent = nullptr);

    // A load gave `logbooks`. Records them as seen and, when `announce` holds and some of the
    // new ones are not graded yet, gives the notification for those.
    QCoro::Task<std::optional<Announcement>> loaded(QList<WindowsLogbook> logbooks, bool announce);

    // Each of the server's texts in a notification keeps at most this many characters.
    static constexpr qsizetype maximumPartLength = 100;

    // "Logbook baru" with "<participant> — <title>" for one, "n logbook baru menunggu review"
    // for more. The participant's name and the title are the server's texts, shown by another
    // program: their control characters and bidirectional overrides (which could make the
    // line read otherwise than it is) are left out, blanks collapsed, and each is cut to
    // maximumPartLength characters with an ellipsis.
    static Announcement announcementFor(const QList<WindowsLogbook>& fresh);

private:
    qint64 userId_;
    const SeenLogbookStore& store_;
    std::optional<QSet<qint64>> seen_;
    bool read_ = false;
    bool busy_ = false;
};
