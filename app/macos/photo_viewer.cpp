#include "macos/photo_viewer.h"

// First cut: the viewer arrives with the photo viewer's own work.
void showNetworkPhoto(QWidget*, const QString&) {}
