#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

// A store of text values by key. Keys must match "^[a-z0-9_]+$"; any other key fails with
// InvalidArgumentError("key", key, "Kunci sesi tidak valid.") without touching the store.
class SessionStorage {
public:
    virtual ~SessionStorage() = default;
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<void> write(QString key, QString value) = 0;
    // Removes the key's value if there is one ("delete" in the product's terms).
    virtual QCoro::Task<void> remove(QString key) = 0;
};
