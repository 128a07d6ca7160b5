#pragma once

#include "services/session_service.h"
#include "services/session_storage_factory_io.h"
#include "support/task_outcome.h"

#include <QTemporaryDir>
#include <qcoro/qcorotask.h>

#include <memory>

// A session store of real files in a temporary directory, for the screens that own or use a
// SessionService (gate, login, shell, profile editor).
class TemporarySessionStore {
public:
    QString directory() const { return temporary_.filePath(QStringLiteral("session")); }
    QString fileOf(const QString& key) const { return directory() + QLatin1Char('/') + key; }
    bool holds(const QString& key) const { return QFile::exists(fileOf(key)); }

    std::unique_ptr<SessionService> makeService() const {
        const QString path = directory();
        auto storage = std::make_unique<MacosFileSessionStorage>(
            [path]() -> QCoro::Task<QString> { co_return QString(path); });
        return std::make_unique<SessionService>(std::move(storage));
    }

private:
    QTemporaryDir temporary_;
};
