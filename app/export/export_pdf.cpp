/*
 * Paints an ExportTable onto a paged device as an A4 landscape report. paintExport measures every
 * cell and asks columnWidths to fit the columns to the page width. It then lays out each row
 * through withAddressBreaks and fittedText, so long texts wrap and are cut to a fixed number of
 * lines, and each row's height comes from its tallest cell. A first pass splits the rows into
 * pages. A second pass paints them: the title block on the first page only, the heading row on
 * every page, and a footer whose page count the first pass has made known.
 */
#include "export/export_writers.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <numeric>

namespace {

// A cell shows at most this many lines on paper; the whole text stays in the spreadsheet.
constexpr int cellLineLimit = 6;
// Font sizes in points; the metrics below are taken against the device, so all layout arithmetic
// is in device pixels.
constexpr qreal titlePoints = 16;
constexpr qreal metaPoints = 9;
constexpr qreal tablePoints = 8.5;

// Colours of the body text, the quieter title-block and footer text, the heading row's background,
// every other body row and the rule drawn under each row.
const QColor ink = QColor::fromRgb(0x1D, 0x1D, 0x1F);
const QColor quietInk = QColor::fromRgb(0x6E, 0x6E, 0x73);
const QColor headingFill = QColor::fromRgb(0xEE, 0xF1, 0xF5);
const QColor stripeFill = QColor::fromRgb(0xF8, 0xF9, 0xFA);
const QColor rule = QColor::fromRgb(0xD2, 0xD2, 0xD7);

// A default font at the given point size; the family is left to the platform's default.
QFont paperFont(qreal points, bool bold = false) {
    QFont font;
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// `text` as it fits `width` in at most `cellLineLimit` lines: cut after the last line that
// fits, with an ellipsis, when it is longer.
QString fittedText(const QString& text, const QFont& font, QPaintDevice* device, qreal width,
                   int& lines) {
    // Hard line breaks become Unicode line separators, at which QTextLayout always starts a new
    // line within the one paragraph it lays out.
    QString prepared = text;
    prepared.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(prepared, font, device);
    QTextOption option;
    // Words wider than the line are broken anywhere, so no laid line is wider than the cell.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    lines = 0;
    int cutAt = -1;
    // Lays out lines one by one; on reaching the line after the limit it records where that line
    // starts and stops, so `lines` never exceeds cellLineLimit. Example: a text that wraps to 8
    // lines gives lines = 6 and cutAt at the start of the 7th line.
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        line.setLineWidth(width);
        if (lines == cellLineLimit) {
            cutAt = line.textStart();
            break;
        }
        ++lines;
    }
    layout.endLayout();
    // Everything fitted: the prepared text is returned whole and `lines` holds its line count.
    if (cutAt < 0) {
        return prepared;
    }
    // Room for the ellipsis on the last line kept.
    QString kept = prepared.left(cutAt).trimmed();
    const QFontMetricsF metrics(font, device);
    // Chops one character at a time until the text after the last line separator, plus the
    // ellipsis, fits within 98% of the width; the size check keeps at least one character before
    // the ellipsis.
    while (!kept.isEmpty() &&
           metrics.horizontalAdvance(kept.mid(kept.lastIndexOf(QChar::LineSeparator) + 1) +
                                     QStringLiteral("…")) > width * 0.98 &&
           kept.size() > 1) {
        kept.chop(1);
    }
    return kept + QStringLiteral("…");
}

// `text` with line breaks where a word too wide for `width` (an e-mail address, a web
// address) breaks for a reader: before each "@" and ".", filling each line as far as it goes.
// Other words, and such words that fit, stay as they are; a piece wider than the column on
// its own is left to the ordinary wrapping.
QString withAddressBreaks(const QString& text, const QFontMetricsF& metrics, qreal width) {
    // Without either mark there is nothing to break at, so the text is returned untouched.
    if (!text.contains(QLatin1Char('@')) && !text.contains(QLatin1Char('.'))) {
        return text;
    }
    QString broken;
    broken.reserve(text.size() + 8);
    qsizetype start = 0;
    // Walks the text word by word, a word being a run of non-blank characters; the blanks after
    // each word are copied over unchanged.
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && !text.at(end).isSpace()) {
            ++end;
        }
        const QString word = text.mid(start, end - start);
        const bool address = word.contains(QLatin1Char('@')) || word.contains(QLatin1Char('.'));
        if (!address || metrics.horizontalAdvance(word) <= width) {
            broken += word;
        } else {
            // The pieces begin at "@" and "." (not at the word's first character).
            QStringList pieces;
            qsizetype from = 0;
            for (qsizetype i = 1; i < word.size(); ++i) {
                if (word.at(i) == QLatin1Char('@') || word.at(i) == QLatin1Char('.')) {
                    pieces.append(word.mid(from, i - from));
                    from = i;
                }
            }
            pieces.append(word.mid(from));
            QString line;
            // Greedy packing: a non-empty line is closed with a line separator before a piece that
            // would make it too wide. A piece is always added, so one wider than the column stays
            // whole for the layout's own wrapping.
            for (const QString& piece : std::as_const(pieces)) {
                if (!line.isEmpty() && metrics.horizontalAdvance(line + piece) > width) {
                    broken += line + QChar::LineSeparator;
                    line.clear();
                }
                line += piece;
            }
            broken += line;
        }
        // The blanks after the word, as they are.
        start = end;
        while (start < text.size() && text.at(start).isSpace()) {
            broken += text.at(start++);
        }
    }
    return broken;
}

// Column widths that fill `available`: each column as wide as its widest text when all fit,
// stretched alike when there is room to spare; otherwise the narrow columns keep their width
// and the wide ones share what is left in proportion, wrapping their texts.
QList<qreal> columnWidths(const QList<qreal>& natural, qreal available) {
    // With no columns or no width at all the natural widths are returned unchanged, which also
    // avoids dividing by a zero total.
    const qreal total = std::accumulate(natural.begin(), natural.end(), 0.0);
    QList<qreal> widths = natural;
    if (total <= 0 || natural.isEmpty()) {
        return widths;
    }
    // Everything fits: each width is scaled by the same factor, so the columns keep their
    // proportions and together fill `available` exactly.
    if (total <= available) {
        for (qreal& width : widths) {
            width *= available / total;
        }
        return widths;
    }
    // Otherwise any column no wider than an equal share of the remaining room is fixed at its
    // natural width, and the share is recomputed until a pass fixes nothing. Example: natural
    // widths 50, 300 and 400 with 600 available give a share of 200, which fixes 50 and leaves
    // 550; the new share of 275 fixes neither of the others.
    QList<bool> fixed(natural.size(), false);
    qreal room = available;
    for (bool changed = true; changed;) {
        changed = false;
        qsizetype open = std::count(fixed.begin(), fixed.end(), false);
        if (open == 0) {
            break;
        }
        const qreal share = room / static_cast<qreal>(open);
        for (qsizetype i = 0; i < natural.size(); ++i) {
            if (!fixed[i] && natural[i] <= share) {
                fixed[i] = true;
                room -= natural[i];
                changed = true;
            }
        }
    }
    qreal wide = 0;
    for (qsizetype i = 0; i < natural.size(); ++i) {
        if (!fixed[i]) {
            wide += natural[i];
        }
    }
    // The unfixed columns split the remaining room by natural width. In the example: 550 × 300/700
    // ≈ 235.7 and 550 × 400/700 ≈ 314.3, which together with 50 make 600.
    for (qsizetype i = 0; i < natural.size(); ++i) {
        if (!fixed[i]) {
            widths[i] = room * natural[i] / wide;
        }
    }
    return widths;
}

// One row ready to paint: its texts already broken and cut, one per column, and the height its
// tallest cell needs, padding included.
struct LaidRow {
    QStringList texts;
    qreal height = 0;
};

} // namespace

bool paintExport(const ExportTable& table, const PrintStamp& stamp, QPagedPaintDevice& device) {
    // The layout is set before begin(), so painting starts on an A4 landscape page with 12 mm
    // margins.
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                     QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter));
    QPainter painter;
    // Painting fails when the device cannot be opened; the caller then reports a failure.
    if (!painter.begin(&device)) {
        return false;
    }
    // Only the paint rectangle's size is used, and every coordinate below starts at 0, the
    // top-left corner inside the margins.
    const QRectF area(QPointF(0, 0),
                      device.pageLayout().paintRectPixels(device.logicalDpiX()).size());
    const qreal unit = device.logicalDpiX() / 72.0; // one point in device pixels
    // Four points of padding on each side of a cell, subtracted twice wherever a cell's inner
    // width or height is needed.
    const qreal padding = 4 * unit;

    const QFont titleFont = paperFont(titlePoints, true);
    const QFont metaFont = paperFont(metaPoints);
    const QFont headingFont = paperFont(tablePoints, true);
    const QFont bodyFont = paperFont(tablePoints);
    const QFontMetricsF titleMetrics(titleFont, &device);
    const QFontMetricsF metaMetrics(metaFont, &device);
    const QFontMetricsF headingMetrics(headingFont, &device);
    const QFontMetricsF bodyMetrics(bodyFont, &device);

    // Natural widths: the widest heading or line of text of each column, within a third of
    // the page, so that one long text does not starve the others.
    const qsizetype columnCount = table.columns.size();
    QList<qreal> natural(columnCount, 0);
    for (qsizetype column = 0; column < columnCount; ++column) {
        qreal widest = headingMetrics.horizontalAdvance(table.columns.at(column));
        for (const QList<ExportCell>& row : table.rows) {
            if (column < row.size()) {
                widest = std::max(widest, bodyMetrics.horizontalAdvance(row.at(column).text));
            }
        }
        // Each natural width includes both paddings, so a column given exactly this width shows
        // its widest text on one line, unless the third-of-page cap has shortened it.
        natural[column] = std::min(widest, area.width() / 3) + 2 * padding;
    }
    const QList<qreal> widths = columnWidths(natural, area.width());

    // Lays out one row in the given font. A text that fits its column and has no newline is kept
    // as it is, on one line; any other text gets address breaks and is fitted to cellLineLimit
    // lines. Missing cells become empty texts, so every LaidRow holds exactly columnCount texts,
    // which paintRow relies on.
    const auto layRow = [&](const QStringList& texts, const QFont& font,
                            const QFontMetricsF& metrics) {
        LaidRow laid;
        int mostLines = 1;
        for (qsizetype column = 0; column < columnCount; ++column) {
            const QString text = column < texts.size() ? texts.at(column) : QString();
            const qreal width = widths[column] - 2 * padding;
            int lines = 1;
            if (metrics.horizontalAdvance(text) <= width && !text.contains(QLatin1Char('\n'))) {
                laid.texts.append(text);
            } else {
                laid.texts.append(fittedText(withAddressBreaks(text, metrics, width), font, &device,
                                             width, lines));
            }
            mostLines = std::max(mostLines, lines);
        }
        // Example: a row whose tallest cell takes 3 lines is 3 line spacings plus 8 points of
        // padding high.
        laid.height = mostLines * metrics.lineSpacing() + 2 * padding;
        return laid;
    };

    // The heading row goes through the same fitting in the bold font, so a long heading can wrap
    // too.
    const LaidRow heading = layRow(table.columns, headingFont, headingMetrics);
    QList<LaidRow> rows;
    rows.reserve(table.rows.size());
    for (const QList<ExportCell>& cells : table.rows) {
        QStringList texts;
        texts.reserve(cells.size());
        for (const ExportCell& cell : cells) {
            texts.append(cell.text);
        }
        rows.append(layRow(texts, bodyFont, bodyMetrics));
    }

    // The title block of the first page.
    QStringList metaLines;
    // Scope, update time and print stamp each get a line only when non-empty, and the title
    // block's height counts just those lines.
    for (const QString& line : {table.scope, table.updatedText(), stamp.text()}) {
        if (!line.isEmpty()) {
            metaLines.append(line);
        }
    }
    // Must match the drawing on the first page: the title line, 4 points of space, the meta lines,
    // then 10 points before the heading row.
    const qreal titleBlock = titleMetrics.lineSpacing() + 4 * unit +
                             metaLines.size() * metaMetrics.lineSpacing() + 10 * unit;
    // Each page keeps one footer line plus 6 points free below the table.
    const qreal footer = metaMetrics.lineSpacing() + 6 * unit;
    const qreal tableBottom = area.height() - footer;

    // Pages: the rows each page holds below its heading row.
    QList<std::pair<qsizetype, qsizetype>> pages;
    qsizetype first = 0;
    // Greedy pagination into half-open [first, end) index ranges: rows are added while they fit
    // above tableBottom. A page's first row is always taken, so a row taller than a page still
    // gets a page of its own instead of looping forever. The do-while makes one page even with no
    // rows, so the title and heading still print.
    do {
        // Only the first page starts below the title block; every page reserves room for its
        // heading row.
        qreal y = (pages.isEmpty() ? titleBlock : 0) + heading.height;
        qsizetype end = first;
        while (end < rows.size() && (y + rows[end].height <= tableBottom || end == first)) {
            y += rows[end].height;
            ++end;
        }
        pages.append({first, end});
        first = end;
    } while (first < rows.size());

    QTextOption wrapping(Qt::AlignLeft | Qt::AlignTop);
    wrapping.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Paints one laid row at `y`: an optional fill across the full width, each text inside its
    // padded cell, then a half-point rule under the row. An invalid QColor means no fill.
    const auto paintRow = [&](const LaidRow& row, qreal y, const QFont& font, const QColor& fill) {
        if (fill.isValid()) {
            painter.fillRect(QRectF(0, y, area.width(), row.height), fill);
        }
        painter.setFont(font);
        painter.setPen(ink);
        qreal x = 0;
        for (qsizetype column = 0; column < columnCount; ++column) {
            const QRectF cell(x + padding, y + padding, widths[column] - 2 * padding,
                              row.height - 2 * padding);
            painter.drawText(cell, row.texts.at(column), wrapping);
            x += widths[column];
        }
        painter.setPen(QPen(rule, 0.5 * unit));
        painter.drawLine(QPointF(0, y + row.height), QPointF(area.width(), y + row.height));
    };

    for (qsizetype page = 0; page < pages.size(); ++page) {
        // newPage() comes before every page except the first; if it fails, the painter is ended
        // and the export reports failure.
        if (page > 0 && !device.newPage()) {
            painter.end();
            return false;
        }
        qreal y = 0;
        if (page == 0) {
            painter.setFont(titleFont);
            painter.setPen(ink);
            painter.drawText(QRectF(0, y, area.width(), titleMetrics.lineSpacing()),
                             Qt::AlignLeft | Qt::AlignTop, table.title);
            y += titleMetrics.lineSpacing() + 4 * unit;
            painter.setFont(metaFont);
            painter.setPen(quietInk);
            for (const QString& line : metaLines) {
                painter.drawText(QRectF(0, y, area.width(), metaMetrics.lineSpacing()),
                                 Qt::AlignLeft | Qt::AlignTop, line);
                y += metaMetrics.lineSpacing();
            }
            // Sets y to the reserved block's height, so the heading row sits exactly where
            // pagination assumed.
            y = titleBlock;
        }
        paintRow(heading, y, headingFont, headingFill);
        y += heading.height;
        for (qsizetype index = pages[page].first; index < pages[page].second; ++index) {
            // Stripes follow the row's index in the whole table, not its place on the page, so the
            // pattern carries on across page breaks.
            const bool striped = (index % 2) == 1;
            paintRow(rows[index], y, bodyFont, striped ? stripeFill : QColor());
            y += rows[index].height;
        }

        painter.setFont(metaFont);
        painter.setPen(quietInk);
        // The footer sits at the bottom of the paint area, in the space tableBottom left free; the
        // page number on the right uses the page count from the first pass.
        const QRectF footerLine(0, area.height() - metaMetrics.lineSpacing(), area.width(),
                                metaMetrics.lineSpacing());
        painter.drawText(footerLine, Qt::AlignLeft | Qt::AlignBottom,
                         QStringLiteral("Kestrel · ") + table.title);
        painter.drawText(footerLine, Qt::AlignRight | Qt::AlignBottom,
                         QStringLiteral("Halaman %1 dari %2").arg(page + 1).arg(pages.size()));
    }
    // end() reports whether the device finished without error, and that becomes the result.
    return painter.end();
}
