#pragma once

#include "services/server_settings.h"

#include <QMainWindow>
#include <qcoro/qcorotask.h>

class MacosKestrelApp;

// The application library's entry point. Waits for the window layer, applies the window
// configuration, mounts the root view into `window` (keeping the window's frame), and asks to
// show and then focus the window once it is ready. Completes when the showing has been
// scheduled, without waiting for it.
QCoro::Task<MacosKestrelApp*> kestrelMain(QMainWindow* window, ServerSettings settings);
