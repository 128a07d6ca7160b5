/*
 * Turns Qt key sequences into the text shown in menus, tooltips and the keyboard help sheet. On
 * macOS builds each combination is written as modifier glyphs followed by the key's glyph or
 * portable name; elsewhere Qt's native text is used. shortcutRangeText and withShortcut both build
 * on shortcutText. shortcutHelpRows turns a view's binding table into help lines, merging
 * neighbouring bindings of one group into a single line.
 */
#include "macos/common/key_names.h"

#include <QSysInfo>

namespace {

// The macOS glyph of a key that has one.
QString appleKeyName(Qt::Key key) {
    // Keys without a glyph here fall back to the portable text of the key alone, so F9 reads "F9"
    // and K reads "K".
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QStringLiteral("↩");
    case Qt::Key_Up:
        return QStringLiteral("↑");
    case Qt::Key_Down:
        return QStringLiteral("↓");
    case Qt::Key_Left:
        return QStringLiteral("←");
    case Qt::Key_Right:
        return QStringLiteral("→");
    case Qt::Key_Backspace:
        return QStringLiteral("⌫");
    case Qt::Key_Delete:
        return QStringLiteral("⌦");
    case Qt::Key_Tab:
        return QStringLiteral("⇥");
    case Qt::Key_Escape:
        return QStringLiteral("Esc");
    default:
        return QKeySequence(key).toString(QKeySequence::PortableText);
    }
}

} // namespace

QString appleShortcutText(const QKeySequence& keys) {
    QStringList combinations;
    // Each chord of a multi-chord sequence is written on its own, and the chords are joined by a
    // blank, so Ctrl+K, Ctrl+S reads "⌘K ⌘S".
    for (int i = 0; i < keys.count(); ++i) {
        const QKeyCombination combination = keys[i];
        const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
        QString text;
        // Qt::CTRL is the Command key there, Qt::META the Control key; Command comes first, as
        // the menus of the product write it ("⌘⇧K", "⌘⌃S").
        if (modifiers & Qt::ControlModifier) {
            text += QStringLiteral("⌘");
        }
        if (modifiers & Qt::MetaModifier) {
            text += QStringLiteral("⌃");
        }
        if (modifiers & Qt::AltModifier) {
            text += QStringLiteral("⌥");
        }
        if (modifiers & Qt::ShiftModifier) {
            text += QStringLiteral("⇧");
        }
        text += appleKeyName(combination.key());
        combinations.append(text);
    }
    return combinations.join(QLatin1Char(' '));
}

QString shortcutText(const QKeySequence& keys) {
#ifdef Q_OS_MACOS
    return appleShortcutText(keys);
#else
    return keys.toString(QKeySequence::NativeText);
#endif
}

QString shortcutRangeText(const QKeySequence& first, const QKeySequence& last) {
    return shortcutText(first) + QStringLiteral("…") + shortcutText(last);
}

QString withShortcut(const QString& label, const QKeySequence& keys) {
    return label + QStringLiteral(" (") + shortcutText(keys) + QLatin1Char(')');
}

QString platformDescription() {
#ifdef Q_OS_MACOS
    return QStringLiteral("macOS universal — Intel & Apple silicon");
#else
    return QSysInfo::prettyProductName() + QStringLiteral(" — ") +
           QSysInfo::currentCpuArchitecture();
#endif
}

QList<ShortcutHelpRow> shortcutHelpRows(const QString& heading,
                                        const QList<ViewShortcut>& shortcuts) {
    QList<ShortcutHelpRow> rows;
    // An empty heading adds no heading line.
    if (!heading.isEmpty()) {
        rows.append({QString(), heading});
    }
    for (qsizetype i = 0; i < shortcuts.size(); ++i) {
        const ViewShortcut& shortcut = shortcuts.at(i);
        // Bindings with no keys get no line. The grouping loop below also stops at them, so a
        // keyless entry splits a group into two lines.
        if (shortcut.keys.isEmpty()) {
            continue;
        }
        if (shortcut.group.isEmpty()) {
            rows.append({shortcutText(shortcut.keys.first()), shortcut.description});
            continue;
        }
        QStringList keys{shortcutText(shortcut.keys.first())};
        // Each following entry of the same group is consumed by advancing i, so the for loop
        // resumes after the group. Two entries "⌘[" and "⌘]" in group "Navigate" give the row ("⌘[
        // / ⌘]", "Navigate"), and their own descriptions are not shown.
        while (i + 1 < shortcuts.size() && shortcuts.at(i + 1).group == shortcut.group &&
               !shortcuts.at(i + 1).keys.isEmpty()) {
            ++i;
            keys.append(shortcutText(shortcuts.at(i).keys.first()));
        }
        rows.append({keys.join(QStringLiteral(" / ")), shortcut.group});
    }
    return rows;
}
