#include "services/session_service.h"

// Placeholder so the library links while the session store is being written.
SessionService::SessionService(QObject* parent) : QObject(parent) {}
SessionService::SessionService(std::unique_ptr<SessionStorage> storage, QObject* parent)
    : QObject(parent), storage_(std::move(storage)) {}
SessionService::~SessionService() = default;
