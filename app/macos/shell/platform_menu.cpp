#include "macos/shell/platform_menu.h"

#include "macos/overlays/dialogs.h"
#include "services/detached_task.h"

#include <QApplication>
#include <QBoxLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <qcoro/qcorotask.h>

PlatformMenuHost::PlatformMenuHost(QWidget* child, QWidget* parent)
    : QWidget(parent), child_(child) {
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    if (child_) {
        layout_->addWidget(child_);
    }
}

QMenu* PlatformMenuHost::addMenu(const QString& title) {
    auto* menu = new QMenu(title, this);
    menus_.append(menu);
    return menu;
}

void PlatformMenuHost::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    install();
}

void PlatformMenuHost::install() {
    QMenuBar* bar = nullptr;
    if (auto* main = qobject_cast<QMainWindow*>(window())) {
        bar = main->menuBar();
    } else {
        if (!ownBar_) {
            ownBar_ = new QMenuBar(this);
            layout_->insertWidget(0, ownBar_);
        }
        bar = ownBar_;
    }
    if (bar == bar_ && bar->actions().size() == menus_.size()) {
        return;
    }
    // The bar shows exactly this view's menus: whatever the previous view put there goes.
    bar->clear();
    for (QMenu* menu : std::as_const(menus_)) {
        bar->addMenu(menu);
    }
    bar_ = bar;
}

QAction* addAboutAction(QMenu* menu, QWidget* context) {
    QAction* about = menu->addAction(QStringLiteral("Tentang Kestrel"));
    about->setMenuRole(QAction::AboutRole);
    QObject::connect(about, &QAction::triggered, context,
                     [context] { startDetached(showAbout(context), context); });
    return about;
}

QAction* addQuitAction(QMenu* menu) {
    menu->addSeparator();
    // The platform's own Quit item: on macOS its label and place come from the system.
    QAction* quit = menu->addAction(QStringLiteral("Keluar dari Kestrel"));
    quit->setMenuRole(QAction::QuitRole);
    quit->setShortcut(QKeySequence::Quit);
    QObject::connect(quit, &QAction::triggered, qApp, &QApplication::closeAllWindows);
    return quit;
}

SimplePlatformMenu::SimplePlatformMenu(QWidget* child, QWidget* parent)
    : PlatformMenuHost(child, parent) {
    QMenu* app = addMenu(QStringLiteral("Kestrel"));
    addAboutAction(app, this);
    addQuitAction(app);
}
