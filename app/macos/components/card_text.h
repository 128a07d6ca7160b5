#pragma once

#include <QFontMetricsF>
#include <QHash>
#include <QRectF>
#include <QStringView>

#include <array>

class QPainter;

// Measuring the texts of thousands of painted cards without shaping them: a text's width is
// the sum of its characters' advances, and a text is broken into lines with those sums. The
// card fonts have kerning off (`cardTextFont`), so what is painted matches the sums. Every
// painted card (logbooks, participants, mentors) measures and wraps its texts here.

// `font` as the painted cards use it: kerning off.
QFont cardTextFont(QFont font);

// Summed advances of single characters in one font.
class TextWidths {
public:
    explicit TextWidths(const QFont& font);

    // The advance of the character at `i`, which moves past it (a surrogate pair is one
    // character).
    qreal advanceAt(QStringView text, qsizetype& i) const;
    // The advance of an ASCII character.
    qreal ascii(char16_t c) const { return ascii_[c]; }
    // The width of `text` on one line.
    qreal width(QStringView text) const;

private:
    QFontMetricsF metrics_;
    std::array<qreal, 128> ascii_{};
    mutable QHash<char32_t, qreal> others_;
};

// The most lines a card's text shows.
inline constexpr int cardTextMaxLines = 3;

// A text broken into at most `maxLines` lines (up to `cardTextMaxLines`) at blanks (inside a
// word only when the word alone is wider than a line), with the explicit line breaks kept.
struct WrappedText {
    std::array<QStringView, cardTextMaxLines> lines;
    int count = 0;
    // More text follows the last line: it is painted with an ellipsis.
    bool truncated = false;
    // Where the last line begins in the text.
    qsizetype lastLineStart = 0;
};

// Breaks `text` into lines of at most `width`; the lines are views into `text`.
WrappedText wrapText(QStringView text, qreal width, const TextWidths& widths,
                     int maxLines = cardTextMaxLines);

// Paints the lines of `wrapped` (made from `text`) one under the other from `topLeft`, each
// `lineHeight` high and `width` wide, the glyphs centred in their line; a truncated last line
// shows the rest of the text on one line, cut with an ellipsis. Tabs and line breaks paint as
// blanks. The painter's font and pen are used.
void paintWrappedText(QPainter& painter, const QPointF& topLeft, qreal width, qreal lineHeight,
                      const WrappedText& wrapped, QStringView text);
