#pragma once

#include "windows/windows_models.h"

#include <QList>
#include <QString>

#include <initializer_list>

// A logbook record as the lists hold it: "Logbook <id>" by Budi Santoso, in `status`.
inline WindowsLogbook sample(qint64 id, const QString& status = QStringLiteral("Menunggu Review")) {
    WindowsLogbook logbook;
    logbook.id = id;
    logbook.title = QStringLiteral("Logbook %1").arg(id);
    logbook.participant = QStringLiteral("Budi Santoso");
    logbook.status = status;
    return logbook;
}

// Samples with these ids, in this order.
inline QList<WindowsLogbook> records(std::initializer_list<qint64> ids) {
    QList<WindowsLogbook> list;
    for (const qint64 id : ids) {
        list << sample(id);
    }
    return list;
}
