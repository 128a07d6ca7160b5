#pragma once

#include <QString>
#include <QWidget>

// Opens the viewer on the image at `url` over the window that holds `context`: zoomable and
// pannable, closed by its close button, an outside click or Esc. Returns at once.
void showNetworkPhoto(QWidget* context, const QString& url);
