#pragma once

#include <QFontMetricsF>
#include <QHash>
#include <QStringView>

#include <array>

// Measuring the texts of thousands of cards without shaping them: a text's width is the sum
// of its characters' advances, and a summary is broken into lines with those sums. The card
// fonts have kerning off, so what is painted matches the sums.

// Summed advances of single characters in one font.
class TextWidths {
public:
    explicit TextWidths(const QFont& font);

    // The advance of the character at `i`, which moves past it (a surrogate pair is one
    // character).
    qreal advanceAt(QStringView text, qsizetype& i) const;
    // The advance of an ASCII character.
    qreal ascii(char16_t c) const { return ascii_[c]; }

private:
    QFontMetricsF metrics_;
    std::array<qreal, 128> ascii_{};
    mutable QHash<char32_t, qreal> others_;
};

// The most lines a card's summary shows.
inline constexpr int cardSummaryLines = 3;

// A text broken into at most `cardSummaryLines` lines at blanks (inside a word only when the
// word alone is wider than a line), with the explicit line breaks kept.
struct WrappedText {
    std::array<QStringView, cardSummaryLines> lines;
    int count = 0;
    // More text follows the last line: it is painted with an ellipsis.
    bool truncated = false;
    // Where the last line begins in the text.
    qsizetype lastLineStart = 0;
};

// Breaks `text` into lines of at most `width`; the lines are views into `text`.
WrappedText wrapText(QStringView text, qreal width, const TextWidths& widths);
