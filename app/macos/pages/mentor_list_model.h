#pragma once

#include "models/internship_mentor.h"

#include <QAbstractListModel>

// The active mentors of the page "Daftar Mentor" as a list model, one row per mentor. Its
// accessible text is everything the card shows; the card's delegate reads the record through
// `RecordRole`.
class MentorListModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        // The mentor's id: what stays the same across lists.
        IdRole = Qt::UserRole + 1,
        // The record itself, as `const InternshipMentor*`, valid until the rows change.
        RecordRole,
        // The position, "Mentor" when empty.
        PositionRole,
        // The texts of the info lines in order, as a QStringList.
        InfoLinesRole,
    };

    explicit MentorListModel(QObject* parent = nullptr);

    // Replaces the rows in one reset; the same mentors again change nothing.
    void setMentors(QList<InternshipMentor> mentors);
    const QList<InternshipMentor>& mentors() const { return mentors_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The position, or "Mentor" when it is empty.
    static QString positionText(const InternshipMentor& mentor);
    // "N sertifikasi", or empty without certifications.
    static QString certificationText(const InternshipMentor& mentor);
    // The field, e-mail and phone ("-" for an empty one), and the certification count when
    // there is one.
    static QStringList infoTexts(const InternshipMentor& mentor);
    // Everything the card shows, in reading order.
    static QString accessibleText(const InternshipMentor& mentor);

private:
    QList<InternshipMentor> mentors_;
};

Q_DECLARE_METATYPE(const InternshipMentor*)
