/*
 * Holds the mentors as a flat list model and derives every text the card and screen readers see
 * from static helpers, so that the roles and the accessible text read the same strings. setMentors
 * swaps the whole list in one model reset, and skips it when the new list compares equal.
 */
#include "macos/pages/mentor_list_model.h"

#include "macos/common/text_format.h"

MentorListModel::MentorListModel(QObject* parent) : QAbstractListModel(parent) {}

QString MentorListModel::positionText(const InternshipMentor& mentor) {
    return mentor.position.isEmpty() ? QStringLiteral("Mentor") : mentor.position;
}

QString MentorListModel::certificationText(const InternshipMentor& mentor) {
    if (mentor.certifications.isEmpty()) {
        return {};
    }
    // Two certifications give "2 sertifikasi".
    return QString::number(mentor.certifications.size()) + QStringLiteral(" sertifikasi");
}

QStringList MentorListModel::infoTexts(const InternshipMentor& mentor) {
    // The three base lines are always present, so a mentor has three or four info lines.
    QStringList texts{orDash(mentor.division), orDash(mentor.email), orDash(mentor.phone)};
    const QString certifications = certificationText(mentor);
    if (!certifications.isEmpty()) {
        texts << certifications;
    }
    return texts;
}

QString MentorListModel::accessibleText(const InternshipMentor& mentor) {
    QStringList parts{mentor.name, positionText(mentor)};
    parts << infoTexts(mentor);
    return parts.join(QStringLiteral(", "));
}

void MentorListModel::setMentors(QList<InternshipMentor> mentors) {
    // An equal list returns before beginResetModel, so views get no reset signals.
    if (mentors == mentors_) {
        return;
    }
    beginResetModel();
    mentors_ = std::move(mentors);
    endResetModel();
}

int MentorListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(mentors_.size());
}

QVariant MentorListModel::data(const QModelIndex& index, int role) const {
    // Rows past the end give an empty QVariant instead of reading out of range.
    if (!index.isValid() || index.row() >= mentors_.size()) {
        return {};
    }
    const InternshipMentor& mentor = mentors_.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return mentor.name;
    case Qt::AccessibleTextRole:
        return accessibleText(mentor);
    case IdRole:
        return mentor.id;
    case RecordRole:
        // A pointer into mentors_, not a copy; it stays valid only until setMentors replaces the
        // list.
        return QVariant::fromValue(&mentor);
    case PositionRole:
        return positionText(mentor);
    case InfoLinesRole:
        return infoTexts(mentor);
    default:
        return {};
    }
}

QHash<int, QByteArray> MentorListModel::roleNames() const {
    // Starts from the base names so that the standard roles stay reachable by name; RecordRole is
    // not given a name.
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(IdRole, QByteArrayLiteral("id"));
    names.insert(PositionRole, QByteArrayLiteral("position"));
    names.insert(InfoLinesRole, QByteArrayLiteral("infoLines"));
    return names;
}
