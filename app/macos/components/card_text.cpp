/*
 * Measures and wraps card text by adding up per-character advances from one QFontMetricsF instead
 * of shaping whole strings. TextWidths fills a 128-entry table for the code units below 128 when
 * it is built. It measures other code points the first time they are asked for and keeps them in a
 * hash. wrapText walks the text once with those widths and records each line as a view into the
 * caller's text. paintWrappedText draws those views back, so the same text must still be alive and
 * passed in again when painting.
 */
#include "macos/components/card_text.h"

#include <QPainter>
#include <QString>

QFont cardTextFont(QFont font) {
    // The font is taken by value, so the caller's font keeps its kerning and only the returned
    // copy changes.
    font.setKerning(false);
    return font;
}

TextWidths::TextWidths(const QFont& font) : metrics_(font) {
    // Code units below 0x20, tab among them, get the advance of a space. This matches
    // paintWrappedText, which paints tabs as spaces.
    for (char32_t c = 0; c < ascii_.size(); ++c) {
        ascii_[c] = c < 0x20 ? metrics_.horizontalAdvance(QLatin1Char(' '))
                             : metrics_.horizontalAdvance(QChar(c));
    }
}

// Code units below 128 come straight from the table. Anything else is measured once, as one code
// point: a well-formed surrogate pair counts as a single character, and a lone surrogate is
// measured on its own. For example, the pair D83D DE00 moves `i` on by 2 and is cached under
// U+1F600.
qreal TextWidths::advanceAt(QStringView text, qsizetype& i) const {
    const QChar c = text[i];
    if (c.unicode() < ascii_.size()) [[likely]] {
        ++i;
        return ascii_[c.unicode()];
    }
    char32_t code = c.unicode();
    qsizetype length = 1;
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        code = QChar::surrogateToUcs4(c, text[i + 1]);
        length = 2;
    }
    const QStringView character = text.mid(i, length);
    i += length;
    auto found = others_.constFind(code);
    if (found == others_.cend()) {
        // On a cache miss the character is measured as its own string, and the stored value is
        // returned through the iterator that insert gives back.
        found = others_.insert(code, metrics_.horizontalAdvance(character.toString()));
    }
    return *found;
}

qreal TextWidths::width(QStringView text) const {
    qreal sum = 0;
    // The loop has no step of its own because advanceAt always moves `i` on by 1 or 2.
    for (qsizetype i = 0; i < text.size();) {
        sum += advanceAt(text, i);
    }
    return sum;
}

namespace {

// Only space, tab and carriage return are break points; a newline is handled separately by
// wrapText as a forced line end.
bool isBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r';
}

} // namespace

// For each line the advances are added up until a newline ends the line or the next character
// would pass `width`. On an overflow the line breaks at that blank, otherwise at the last blank in
// the line, otherwise inside the word. For example, with every character 10 wide and `width` 35,
// "ab cd" overflows at 'c' (30 + 10 > 35) and gives "ab" and "cd".
WrappedText wrapText(QStringView text, qreal width, const TextWidths& widths, int maxLines) {
    WrappedText wrapped;
    // Clamping keeps `count` within the fixed `lines` array, and a `maxLines` of 0 or less still
    // gives one line.
    const int lineLimit = std::clamp(maxLines, 1, cardTextMaxLines);
    const char16_t* chars = text.utf16();
    const qsizetype length = text.size();
    qsizetype position = 0;
    while (position < length && wrapped.count < lineLimit) {
        const qsizetype lineStart = position;
        // If the inner loop reaches the end without a break, the line runs to the end of the text
        // and `next` ends the outer loop.
        qsizetype lineEnd = length;
        qsizetype next = length;
        qsizetype lastBlank = -1;
        qreal lineWidth = 0;
        qsizetype i = position;
        while (i < length) {
            const char16_t c = chars[i];
            qsizetype after = i + 1;
            qreal advance;
            // Space, control characters and anything from 0x80 up take the slower paths below,
            // where a newline is caught before it is measured.
            if (c > 0x20 && c < 0x80) [[likely]] {
                // Printable ASCII, the bulk of every text: one table lookup.
                advance = widths.ascii(c);
            } else if (c == u'\n') {
                lineEnd = i;
                next = i + 1;
                break;
            } else {
                // `after` is reset to `i` so that advanceAt can move it past one or two code
                // units.
                after = i;
                advance = widths.advanceAt(text, after);
            }
            // `i > lineStart` lets the first character of a line always fit. A glyph wider than
            // `width` then sits alone on its line, and the outer loop always makes progress.
            if (lineWidth + advance > width && i > lineStart) {
                if (isBlank(c)) {
                    lineEnd = i;
                    next = i + 1;
                } else if (lastBlank > lineStart) {
                    lineEnd = lastBlank;
                    next = lastBlank + 1;
                } else {
                    // The character that overflowed starts the next line.
                    lineEnd = i;
                    next = i;
                }
                // Blanks where a line was wrapped are not carried to the next line.
                while (next < length && isBlank(chars[next])) {
                    ++next;
                }
                break;
            }
            // A blank is remembered only after it has fit on the line.
            if (isBlank(c)) {
                lastBlank = i;
            }
            lineWidth += advance;
            i = after;
        }
        // After the loop this holds the start of the last line, from which paintWrappedText elides
        // the rest.
        wrapped.lastLineStart = lineStart;
        wrapped.lines[wrapped.count++] = text.mid(lineStart, lineEnd - lineStart);
        position = next;
    }
    // A trailing newline adds no empty line: "ab\n" gives one line, "ab", and `position` equals
    // `length`, so the text is not truncated.
    wrapped.truncated = position < length;
    return wrapped;
}

// Each line gets its own rectangle, `i * lineHeight` down. The elided last line is measured with
// the painter's real font metrics rather than the summed advances. Tabs are turned into spaces
// only when drawing, so the views themselves keep them.
void paintWrappedText(QPainter& painter, const QPointF& topLeft, qreal width, qreal lineHeight,
                      const WrappedText& wrapped, QStringView text) {
    for (int i = 0; i < wrapped.count; ++i) {
        const QRectF rect(topLeft.x(), topLeft.y() + i * lineHeight, width, lineHeight);
        QString shown;
        if (i == wrapped.count - 1 && wrapped.truncated) {
            // The rest of the text on one line, cut with an ellipsis.
            QString rest = text.mid(wrapped.lastLineStart).toString();
            rest.replace(QLatin1Char('\n'), QLatin1Char(' '));
            shown = QFontMetricsF(painter.font()).elidedText(rest, Qt::ElideRight, rect.width());
        } else {
            shown = wrapped.lines[i].toString();
        }
        shown.replace(QLatin1Char('\t'), QLatin1Char(' '));
        painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    }
}
