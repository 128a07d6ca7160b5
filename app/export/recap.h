#pragma once

#include "models/app_user.h"
#include "windows/windows_models.h"

#include <QDate>
#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <optional>

// The recap a school receives at the end of an internship: per intern who they are, how often
// they came, what they did day by day with the mentor's grade and feedback, and the signing
// staff member. Built from the records Kestrel has already loaded (no server call), on a
// worker thread: every type here holds plain values only.

// One logbook as the recap lists it, with the texts it prints.
struct RecapLogbook {
    // The day as written out ("17 Desember 2026"), or the server's text when it is no date.
    QString dateText;
    // The calendar date, when the server's text is one (a spreadsheet's date cell).
    std::optional<QDate> date;
    QString title;
    QString summary;
    QString status;
    bool graded = false;
    // "A — Baik Sekali"; "-" without a grade.
    QString gradeText;
    std::optional<qint64> fieldRating;
    // The mentor's feedback; empty without one.
    QString feedback;
};

// How many graded logbooks have one grade: "A" with "Baik Sekali", or a grade outside the
// scale with itself as label, or "-" ("Tanpa nilai") for graded logbooks without one.
struct RecapGradeCount {
    QString grade;
    QString label;
    qsizetype count = 0;

    // "A — Baik Sekali", "A+", "Tanpa nilai".
    QString text() const;

    friend bool operator==(const RecapGradeCount&, const RecapGradeCount&) = default;
};

// What the recap can say about an intern's logbooks.
enum class RecapLogbookState {
    // The signer sees no logbooks (an accompanying teacher): the recap has no logbook part.
    omitted,
    // The logbooks matched by the intern's name (possibly none).
    listed,
    // Another loaded participant has the same name: the logbooks cannot be told apart.
    sharedName,
    // The intern has no name to match logbooks by.
    unnamed,
};

// One intern's part of the recap.
struct ParticipantRecap {
    QString name;
    // The photo as the application already holds it; null when it was not loaded.
    QImage photo;
    QString school;
    QString major;
    qint64 attendancePercent = 0;
    QString grade;
    double performanceRating = 0;
    // Today's attendance as the detail sheet shows it: the date ("-" without one) and the
    // two times ("--:--" without one), each time followed by its status when there is one
    // ("07:45 (Tepat Waktu)" for "tepat_waktu").
    QString attendanceDate;
    QString checkIn;
    QString checkOut;

    RecapLogbookState logbookState = RecapLogbookState::omitted;
    // With sharedName: how many loaded participants carry the name.
    qsizetype namesakes = 0;
    // Oldest first (logbooks whose date cannot be read come last, in the order loaded).
    QList<RecapLogbook> logbooks;
    // A to E always, then any other grade in the order first met, then "-".
    QList<RecapGradeCount> gradeCounts;
    qsizetype ungraded = 0;
    // The mean of the graded logbooks' field ratings on the scale 1 to 5; none without one.
    std::optional<double> averageFieldRating;

    // The sentence printed instead of the logbook table: why there are no logbooks to show
    // (none, a shared name, no name); empty when logbooks are listed or the part is omitted.
    QString logbookNotice() const;
    // "4.3", or "-" without ratings.
    QString averageFieldRatingText() const;
};

// Who signs the recap: the signed-in staff member's name, role and staff number (NIP).
struct RecapSigner {
    QString name;
    QString role;
    std::optional<QString> nip;

    // "NIP. 19870412 201001 1 002", or a dotted blank to be filled in by hand without one.
    QString nipLine() const;
};

// A recap of one or more interns, ready for a writer.
struct Recap {
    QString title;
    // The day it was made, printed in the closing block.
    QDate date;
    // What narrowed the list ("Filter: Hadir · Pencarian: budi"); empty when nothing did.
    QString scope;
    RecapSigner signer;
    QList<ParticipantRecap> participants;

    // "…………………, 17 Desember 2026": the place is left blank to be filled in by hand.
    QString placeAndDateLine() const;
    // Whether the recap begins with the list of its interns (a summary sheet): when it holds
    // more than one.
    bool hasListing() const { return participants.size() > 1; }
    // Whether the interns' logbooks are part of the recap (the signer is a mentor).
    bool withLogbooks() const;
};

// Everything a recap is made from, gathered on the UI thread and handed whole to the worker.
struct RecapRequest {
    // The interns to recap, in order.
    QList<WindowsParticipant> participants;
    // Every participant loaded, of which `participants` are some: a name that two of them
    // share cannot pick its logbooks.
    QList<WindowsParticipant> everyone;
    // The logbooks loaded, in any order; ignored without `withLogbooks`.
    QList<WindowsLogbook> logbooks;
    bool withLogbooks = false;
    AppUser signer;
    QDate date;
    QString scope;
    // Photos by address, as the application's image loader holds them.
    QHash<QString, QImage> photos;
};

// The recap of `request`. Pure; safe off the UI thread.
Recap buildRecap(const RecapRequest& request);

// The form in which names are compared to match logbooks to a participant: blanks trimmed and
// runs of blanks made one, composed Unicode, case folded. Empty for a missing name ("-").
QString recapNameKey(const QString& name);

// Names for the workbook's sheets, one per entry of `names` and all different from `taken`
// and from each other (letter case ignored, as Excel compares them): at most 31 characters,
// none of the characters Excel refuses ([ ] : * ? / \), no apostrophe at either end, never
// "History"; a clash gets " (2)", " (3)", … within the 31 characters; an empty name reads
// "Peserta".
QStringList recapSheetNames(const QStringList& names, const QStringList& taken = {});

// The reason a recap stopped when the user cancelled it.
inline QString recapCancelledText() {
    return QStringLiteral("Rekap dibatalkan.");
}

// How far a recap has got and whether it is to stop: advanced by the worker after each
// intern, read and cancelled from the UI thread.
class RecapProgress {
public:
    void advance() { done_.fetch_add(1, std::memory_order_relaxed); }
    int done() const { return done_.load(std::memory_order_relaxed); }
    void cancel() { cancelled_.store(true, std::memory_order_relaxed); }
    bool cancelled() const { return cancelled_.load(std::memory_order_relaxed); }

private:
    std::atomic<int> done_{0};
    std::atomic<bool> cancelled_{false};
};
