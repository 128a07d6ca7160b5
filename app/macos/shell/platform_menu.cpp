/*
 * PlatformMenuHost wraps one child widget in a column with no margins, and subclasses add their
 * menus from their constructors through addMenu. Each time the host is shown, install puts those
 * menus into the menu bar of the QMainWindow that shows it. In any other window it uses a bar of
 * its own, placed above the child. menuShortcutRows walks the same menus, submenus included, to
 * build the lines of the shortcut sheet from the properties setShortcutHelp stores on each action.
 * addAboutAction and addQuitAction build the standard application items, which SimplePlatformMenu
 * combines into its one menu.
 */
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
    // No margins or spacing, so the host adds nothing around the child, and a bar of its own sits
    // flush above it.
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    if (child_) {
        layout_->addWidget(child_);
    }
}

QMenu* PlatformMenuHost::addMenu(const QString& title) {
    // The host is the menu's parent, so clearing a bar takes the menu off that bar without
    // destroying it.
    auto* menu = new QMenu(title, this);
    menus_.append(menu);
    return menu;
}

void PlatformMenuHost::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Installing on every show matters because another view may have put its own menus into the
    // shared bar while this one was hidden.
    install();
}

void PlatformMenuHost::install() {
    QMenuBar* bar = nullptr;
    if (auto* main = qobject_cast<QMainWindow*>(window())) {
        bar = main->menuBar();
    } else {
        // The host's own bar is made only once, on the first show in a plain window, and is
        // inserted at index 0 so it sits above the child.
        if (!ownBar_) {
            ownBar_ = new QMenuBar(this);
            layout_->insertWidget(0, ownBar_);
        }
        bar = ownBar_;
    }
    // Nothing to do when the menus already went into this same bar and it holds as many entries as
    // this view has menus.
    if (bar == bar_ && bar->actions().size() == menus_.size()) {
        return;
    }
    // The bar shows exactly this view's menus: whatever the previous view put there goes.
    bar->clear();
    for (QMenu* menu : std::as_const(menus_)) {
        bar->addMenu(menu);
    }
    // bar_ is a QPointer, so menuBar() reads null once the window's bar is destroyed, and the next
    // install then fills the bar anew.
    bar_ = bar;
}

namespace {

// Dynamic property names: setShortcutHelp stores them on an action and collectShortcutRows reads
// them back.
const char* const helpDescriptionProperty = "shortcutHelpDescription";
const char* const helpGroupProperty = "shortcutHelpGroup";

// The description of an item without a help text of its own: its label without the mnemonic
// mark and the ellipsis of an item that asks for more ("Ekspor…").
QString labelDescription(const QAction* action) {
    QString label = action->text();
    // A doubled "&&" is a literal ampersand. It is parked as a placeholder while the mnemonic
    // marks are removed, so "Save && &Close" becomes "Save & Close".
    label.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    label.remove(QLatin1Char('&'));
    label.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    // The ellipsis is one UTF-16 unit, so chop(1) removes exactly it: "Ekspor…" becomes "Ekspor".
    if (label.endsWith(QStringLiteral("…"))) {
        label.chop(1);
    }
    return label.trimmed();
}

// Appends rows in menu order, depth first. A submenu's items take the place of the item that opens
// it, and separators and items without a shortcut give no row.
void collectShortcutRows(const QMenu* menu, QList<ShortcutHelpRow>& rows) {
    const QList<QAction*> actions = menu->actions();
    for (qsizetype i = 0; i < actions.size(); ++i) {
        const QAction* action = actions.at(i);
        if (const QMenu* submenu = action->menu()) {
            collectShortcutRows(submenu, rows);
            continue;
        }
        if (action->isSeparator() || action->shortcut().isEmpty()) {
            continue;
        }
        const QString group = action->property(helpGroupProperty).toString();
        if (!group.isEmpty()) {
            // The run of the group's items: their first and last keys on one line.
            const QAction* last = action;
            // The run extends over the following items that have a shortcut and the same group.
            // Advancing i here keeps those items from getting rows of their own, so five grouped
            // items ⌘1 to ⌘5 give one row "⌘1…⌘5" described by the group.
            while (i + 1 < actions.size() && !actions.at(i + 1)->shortcut().isEmpty() &&
                   actions.at(i + 1)->property(helpGroupProperty).toString() == group) {
                last = actions.at(++i);
            }
            // A group with a single adjacent item shows just that item's key.
            rows.append({last == action ? shortcutText(action->shortcut())
                                        : shortcutRangeText(action->shortcut(), last->shortcut()),
                         group});
            continue;
        }
        const QString description = action->property(helpDescriptionProperty).toString();
        rows.append({shortcutText(action->shortcut()),
                     description.isEmpty() ? labelDescription(action) : description});
    }
}

} // namespace

QList<ShortcutHelpRow> PlatformMenuHost::menuShortcutRows() const {
    QList<ShortcutHelpRow> rows;
    for (const QMenu* menu : menus_) {
        collectShortcutRows(menu, rows);
    }
    return rows;
}

// An empty description makes the row fall back to the item's label; an empty group keeps the item
// on a line of its own.
void setShortcutHelp(QAction* action, const QString& description, const QString& group) {
    action->setProperty(helpDescriptionProperty, description);
    action->setProperty(helpGroupProperty, group);
}

QAction* addAboutAction(QMenu* menu, QWidget* context) {
    QAction* about = menu->addAction(QStringLiteral("Tentang Kestrel"));
    // With AboutRole, Qt on macOS moves the item into the application menu that the system
    // provides.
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
    // QKeySequence::Quit is the platform's standard quit key, ⌘Q on macOS.
    quit->setShortcut(QKeySequence::Quit);
    setShortcutHelp(quit, QStringLiteral("Keluar dari Kestrel"));
    // closeAllWindows sends each top-level window a close event, so their own close handling runs.
    QObject::connect(quit, &QAction::triggered, qApp, &QApplication::closeAllWindows);
    return quit;
}

SimplePlatformMenu::SimplePlatformMenu(QWidget* child, QWidget* parent)
    : PlatformMenuHost(child, parent) {
    QMenu* app = addMenu(QStringLiteral("Kestrel"));
    addAboutAction(app, this);
    addQuitAction(app);
}
