#include "macos/components/line_counter.h"

#include "macos/components/labels.h"

namespace {
// Remembered widths are dropped past this many texts (old loads' names), then built anew.
constexpr qsizetype maxRemembered = 60000;

bool hasLineBreak(const QString& text) {
    for (const QChar c : text) {
        if (c == QLatin1Char('\n') || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) {
            return true;
        }
    }
    return false;
}
} // namespace

LineCounter::LineCounter(const QFont& font, int maxLines)
    : font_(font), metrics_(font), maxLines_(maxLines), lineExtent_(metrics_.lineSpacing()) {}

qreal LineCounter::singleLineWidth(const QString& text) const {
    auto found = widths_.constFind(text);
    if (found != widths_.cend()) {
        return *found;
    }
    if (widths_.size() > maxRemembered) {
        widths_.clear();
    }
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace()) {
        --end;
    }
    const qreal width = metrics_.horizontalAdvance(QStringView(text).left(end).toString());
    widths_.insert(text, width);
    return width;
}

int LineCounter::lines(const QString& text, int width) const {
    if (text.isEmpty() || width <= 0) {
        return 0;
    }
    if (maxLines_ == 1) {
        return 1;
    }
    if (maxLines_ == 2 && !hasLineBreak(text)) {
        return singleLineWidth(text) <= width ? 1 : 2;
    }
    // Longer labels and explicit breaks: lay the text out as the label does.
    return static_cast<int>(ElidedLabel::wrappedLines(text, font_, maxLines_, width).size());
}
