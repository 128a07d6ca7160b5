/*
 * Holds the review page's logbooks together with two side tables keyed by logbook id: ids with a
 * grade draft and ids with an outbox mark. Rows are replaced through replaceRows, matched by id.
 * Each side table is swapped whole inside a layout change, because the draft marker and the badge
 * change text widths and therefore card heights. After the swap, dataChanged is sent only for the
 * rows whose flag or mark differs. data serves the card's texts through custom roles and joins the
 * same pieces into one accessible sentence.
 */
#include "macos/pages/logbook_list_model.h"

#include "macos/common/text_format.h"
#include "macos/style/card_style.h"

#include <utility>

LogbookListModel::LogbookListModel(QObject* parent) : KeyedListModel(parent) {}

QString LogbookListModel::reviewLabel(QStringView status) {
    return isGradedStatus(status) ? QStringLiteral("Nilai ulang") : QStringLiteral("Beri nilai");
}

QString LogbookListModel::evidenceCountText(qsizetype count) {
    // Zero or a negative count gives an empty string.
    if (count <= 0) {
        return {};
    }
    return QString::number(count) + QStringLiteral(" bukti pekerjaan");
}

QStringView LogbookListModel::shownSummary(const WindowsLogbook& logbook) {
    // The result is a view into the logbook's own summary, valid only while that logbook stays
    // unchanged in the model.
    return QStringView(logbook.summary).trimmed();
}

void LogbookListModel::setLogbooks(QList<WindowsLogbook> logbooks) {
    // An equal list returns early, so no row signals fire and the view keeps its layout.
    if (logbooks == logbooks_) {
        return;
    }
    // The key lambda lets replaceRows match old and new rows by logbook id.
    replaceRows(logbooks_, std::move(logbooks),
                [](const WindowsLogbook& logbook) { return logbook.id; });
}

void LogbookListModel::setDrafted(QSet<qint64> ids) {
    if (ids == drafted_) {
        return;
    }
    // The marker takes room beside the badge, so a card may wrap its texts anew: the view
    // lays its rows out again.
    emit layoutAboutToBeChanged();
    // before keeps the old set so that the loop below can compare each row's flag.
    const QSet<qint64> before = std::exchange(drafted_, std::move(ids));
    emit layoutChanged();
    // Example: before {4, 9}, now {9, 11}. The rows of ids 4 and 11 get dataChanged and the row of
    // id 9 does not.
    for (int row = 0; row < logbooks_.size(); ++row) {
        const qint64 id = logbooks_.at(row).id;
        if (before.contains(id) != drafted_.contains(id)) {
            emit dataChanged(index(row, 0), index(row, 0));
        }
    }
}

// none falls out of the switch to the empty string, which stands for "show the status".
QString LogbookListModel::markText(OutboxMark mark) {
    switch (mark) {
    case OutboxMark::pending:
        return QStringLiteral("Menunggu kirim");
    case OutboxMark::failed:
        return QStringLiteral("Gagal dikirim");
    case OutboxMark::none:
        break;
    }
    return {};
}

void LogbookListModel::setOutboxMarks(QHash<qint64, OutboxMark> marks) {
    if (marks == outboxMarks_) {
        return;
    }
    // The badge's width changes, so a card may wrap its texts anew.
    emit layoutAboutToBeChanged();
    const QHash<qint64, OutboxMark> before = std::exchange(outboxMarks_, std::move(marks));
    emit layoutChanged();
    for (int row = 0; row < logbooks_.size(); ++row) {
        const qint64 id = logbooks_.at(row).id;
        // Absent ids read as none, so adding or removing an explicit none entry counts as no
        // change for that row.
        if (before.value(id, OutboxMark::none) != outboxMarks_.value(id, OutboxMark::none)) {
            emit dataChanged(index(row, 0), index(row, 0));
        }
    }
}

int LogbookListModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: a valid parent has no children.
    return parent.isValid() ? 0 : static_cast<int>(logbooks_.size());
}

QVariant LogbookListModel::data(const QModelIndex& index, int role) const {
    // A row past the end, for example from an index kept across a replace, gives an empty
    // QVariant.
    if (!index.isValid() || index.row() >= logbooks_.size()) {
        return {};
    }
    const WindowsLogbook& logbook = logbooks_.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return logbook.title;
    case Qt::AccessibleTextRole: {
        // Everything the card shows, in the order it shows it.
        QStringList parts{logbook.title,
                          logbook.participant + QStringLiteral(" • ") + logbook.date};
        const QStringView summary = shownSummary(logbook);
        if (!summary.isEmpty()) {
            parts << summary.toString();
        }
        if (!logbook.evidenceFiles.isEmpty()) {
            parts << evidenceCountText(logbook.evidenceFiles.size());
        }
        const QString mark = badgeText(index.row());
        // An outbox mark takes the status's place, just as it does on the badge.
        parts << (mark.isEmpty() ? logbook.status : mark);
        if (drafted_.contains(logbook.id)) {
            parts << QStringLiteral("Draf penilaian");
        }
        return parts.join(QStringLiteral(", "));
    }
    // The accessible description and ReviewLabelRole both give the button's label.
    case Qt::AccessibleDescriptionRole:
    case ReviewLabelRole:
        return reviewLabel(logbook.status);
    case Qt::ToolTipRole:
        return plainToolTip(logbook.title);
    case EvidenceCountRole:
        return evidenceCountText(logbook.evidenceFiles.size());
    case StatusRole:
        return logbook.status;
    case HasDraftRole:
        return drafted_.contains(logbook.id);
    case OutboxRole:
        return badgeText(index.row());
    default:
        return {};
    }
}

QHash<int, QByteArray> LogbookListModel::roleNames() const {
    // The names start from the base class's set, so the standard roles stay reachable by name.
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(ReviewLabelRole, QByteArrayLiteral("reviewLabel"));
    names.insert(EvidenceCountRole, QByteArrayLiteral("evidenceCount"));
    names.insert(StatusRole, QByteArrayLiteral("status"));
    names.insert(HasDraftRole, QByteArrayLiteral("hasDraft"));
    names.insert(OutboxRole, QByteArrayLiteral("outbox"));
    return names;
}
