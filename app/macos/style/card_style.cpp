#include "macos/style/card_style.h"

#include <QString>

namespace {

qreal lerp(qreal from, qreal to, qreal t) {
    return from + (to - from) * t;
}

} // namespace

QColor mix(const QColor& from, const QColor& to, qreal t) {
    return QColor::fromRgbF(lerp(from.redF(), to.redF(), t), lerp(from.greenF(), to.greenF(), t),
                            lerp(from.blueF(), to.blueF(), t), lerp(from.alphaF(), to.alphaF(), t));
}

QColor HoverCardLook::shadowColor() const {
    return QColor(0, 0, 0, qRound(shadowOpacity * 255));
}

HoverCardLook hoverCardLook(const QWidget* widget, qreal progress) {
    HoverCardLook look;
    look.background = mix(surface(widget), surfaceAlt(widget), progress);
    look.shadowOpacity = isDark(widget) ? lerp(0.16, 0.26, progress) : lerp(0.045, 0.09, progress);
    look.shadowBlur = lerp(2, 12, progress);
    look.shadowOffsetY = lerp(1, 4, progress);
    return look;
}

bool isGradedStatus(QStringView status) {
    // Runs for every row a card grid lays out, so it lowers one character at a time instead
    // of making a lower-case copy. No character lowers to more than one of "dinilai"'s, so
    // a status of another length can never match.
    static constexpr char16_t graded[] = u"dinilai";
    constexpr qsizetype length = std::size(graded) - 1;
    if (status.size() != length) {
        return false;
    }
    for (qsizetype i = 0; i < length; ++i) {
        if (status[i].toLower() != QChar(graded[i])) {
            return false;
        }
    }
    return true;
}

Tone statusTone(QStringView status) {
    return isGradedStatus(status) ? Tone::graded : Tone::pending;
}

QFont statusBadgeFont() {
    return uiFont(10, QFont::DemiBold);
}

QColor statusBadgeBackground(Tone tone, const QWidget* widget) {
    return withOpacity(toneColor(tone, widget), 0.12);
}
