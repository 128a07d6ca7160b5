/*
 * Paints a Recap onto A4 pages of a paged device such as a printer. Page builders (listingPages,
 * participantPages) measure every text through Paper and push drawing closures into a Flow. The
 * Flow starts a new page whenever a block does not fit and repeats a table's heading there.
 * paintRecap then replays each page's closures and adds a footer numbering the page within its
 * part. Because layout finishes before drawing, each part knows its page count. PaperText shares
 * its QTextLayout through shared_ptr, so Paper's cache and the closures hold the same layout.
 */
#include "export/recap_writers.h"

#include "macos/common/text_format.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPrinter>
#include <QTextLayout>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Printed on white: the light palette's inks and fills only.
const QColor ink = QColor::fromRgb(0x1D, 0x1D, 0x1F);
const QColor quietInk = QColor::fromRgb(0x6E, 0x6E, 0x73);
const QColor headingFill = QColor::fromRgb(0xEE, 0xF1, 0xF5);
const QColor stripeFill = QColor::fromRgb(0xF8, 0xF9, 0xFA);
const QColor rule = QColor::fromRgb(0xD2, 0xD2, 0xD7);
const QColor avatarFill = QColor::fromRgb(0xF0, 0xF0, 0xF3);
// The warning tone, lightly tinted, for the sentence that stands in for the logbooks.
const QColor noticeFill = QColor::fromRgb(0xFB, 0xF5, 0xE4);
const QColor noticeBorder = QColor::fromRgb(0xE3, 0xD3, 0xA4);

// Applied to all four sides of the page.
constexpr qreal marginMm = 16;
// The diameter of the round photo or initials badge in an intern's heading.
constexpr qreal photoMm = 24;
// A photo is embedded at most this many pixels wide: sharp at its printed size, small in the
// file.
constexpr int photoPixels = 320;
// A logbook's cell shows at most this many lines on paper; the workbook keeps the whole text.
constexpr int cellLineLimit = 40;

QFont paperFont(qreal points, bool bold = false) {
    QFont font;
    font.setPointSizeF(points);
    font.setBold(bold);
    // The plain glyph of each character: a contextual alternate (Inter's colon between digits,
    // its parentheses) has no character behind it in the PDF, so copying, searching and
    // reading the document aloud would lose it.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

// The photo cut to a centred square and scaled down for the page.
QImage squarePhoto(const QImage& photo) {
    // Crops the centre square. A 400×300 photo keeps x 50 to 350 at full height; an 800×600 one
    // gives a 600-pixel square, scaled down to 320.
    const int side = std::min(photo.width(), photo.height());
    QImage square = photo.copy((photo.width() - side) / 2, (photo.height() - side) / 2, side, side);
    if (side > photoPixels) {
        square = square.scaled(photoPixels, photoPixels, Qt::IgnoreAspectRatio,
                               Qt::SmoothTransformation);
    }
    // A fixed format without alpha, used for every embedded photo.
    return square.convertToFormat(QImage::Format_RGB32);
}

// A text laid out for a width once, when it is measured, and drawn from that layout: each
// text is shaped once however often it is drawn.
class PaperText {
public:
    // A default PaperText has no layout: it draws nothing and measures 0.
    PaperText() = default;
    PaperText(std::shared_ptr<const QTextLayout> layout, qreal height)
        : layout_(std::move(layout)), height_(height) {}

    qreal height() const { return height_; }

    void draw(QPainter& painter, const QPointF& topLeft, const QColor& color) const {
        if (layout_) {
            painter.setPen(color);
            layout_->draw(&painter, topLeft);
        }
    }

private:
    std::shared_ptr<const QTextLayout> layout_;
    qreal height_ = 0;
};

// What is drawn on one page, in order.
using PageItems = std::vector<std::function<void(QPainter&)>>;

// The pages of one part of the recap as they fill: a cursor going down the page, a new page
// when a block does not fit, and what repeats at the top of a new page (a table's heading).
class Flow {
public:
    // Starts with one empty page. `y` is measured from the top of the paint area of the current
    // page.
    Flow(qreal bottom) : bottom_(bottom) { pages.emplace_back(); }

    std::vector<PageItems> pages;
    qreal y = 0;
    // Placed at the top of every page this flow starts from now on.
    std::function<void(Flow&)> pageHead;

    // Moves to a new page unless `height` still fits (or the page is still empty).
    void keep(qreal height) {
        // The `y > 0` test places a block taller than a page on an empty page anyway, letting it
        // run past the bottom, instead of opening empty pages without end.
        if (y + height > bottom_ && y > 0) {
            pages.emplace_back();
            y = 0;
            if (pageHead) {
                // The page head runs after `y` is reset, so it takes the top and pushes `y` down
                // by its height.
                pageHead(*this);
            }
        }
    }
    void add(std::function<void(QPainter&)> item) { pages.back().push_back(std::move(item)); }

private:
    qreal bottom_;
};

// `share` is the column's fraction of the page width. Each table's shares add up to 1.
struct Column {
    QString heading;
    qreal share;
    Qt::Alignment alignment = Qt::AlignLeft;
};

// One table cell: the text, under a bold lead line when there is one (a logbook's title above
// its summary).
struct Cell {
    Cell(QString text = {}, QString lead = {}) : text(std::move(text)), lead(std::move(lead)) {}

    QString text;
    QString lead;
};

// A cell as laid out: the lead (none when empty) over the text.
struct LaidCell {
    std::optional<PaperText> lead;
    PaperText text;

    // The lead's height is counted only when the cell has one.
    qreal height() const { return (lead ? lead->height() : 0) + text.height(); }
    void draw(QPainter& painter, QPointF topLeft, const QColor& color) const {
        if (lead) {
            lead->draw(painter, topLeft, color);
            topLeft.ry() += lead->height();
        }
        text.draw(painter, topLeft, color);
    }
};

// The page in device pixels, its fonts, and the ways text and tables go onto it.
class Paper {
public:
    explicit Paper(QPagedPaintDevice& device) : device_(device) {
        // Device pixels per point and per millimetre. At 1200 dpi, unit is about 16.67 and mm
        // about 47.24.
        unit = device.logicalDpiX() / 72.0;
        mm = device.logicalDpiX() / 25.4;
        area =
            QRectF(QPointF(0, 0), device.pageLayout().paintRectPixels(device.logicalDpiX()).size());
        padding = 3.5 * unit;
        // One line of small text plus 6 points of space. Flowing content stops above this. The
        // font members are built before the constructor body runs, so `small` can be measured
        // here.
        footerHeight = QFontMetricsF(small, &device_).lineSpacing() + 6 * unit;
    }

    const QFont body = paperFont(9);
    const QFont bodyBold = paperFont(9, true);
    const QFont small = paperFont(8);
    const QFont smallBold = paperFont(8, true);
    const QFont heading = paperFont(11, true);
    const QFont title = paperFont(16, true);

    qreal unit = 1;
    qreal mm = 1;
    qreal padding = 1;
    qreal footerHeight = 0;
    QRectF area;

    qreal flowBottom() const { return area.height() - footerHeight; }
    qreal lineHeight(const QFont& font) const {
        return QFontMetricsF(font, &device_).lineSpacing();
    }

    // `text` in `font` within `width`, wrapped into at most `maxLines` lines (the last one cut
    // with an ellipsis when it goes on), aligned in the width. Short texts come back from a
    // cache: statuses, grades, dates and labels repeat on every page.
    PaperText text(const QString& text, const QFont& font, qreal width, int maxLines,
                   Qt::Alignment alignment = Qt::AlignLeft) const {
        // Only texts of up to 32 units are cached. The key joins the text, a separator unit, the
        // point size, the weight, the rounded width, the line cap and the alignment, so the same
        // text at a different size or width is laid out anew.
        const bool cached = text.size() <= cachedTextLength;
        QString key;
        if (cached) {
            key = text + QChar(0x1F) + QString::number(font.pointSizeF()) +
                  (font.bold() ? u'b' : u'r') + QString::number(qRound(width)) + u'/' +
                  QString::number(maxLines) + u'/' + QString::number(alignment.toInt());
            if (const auto found = cache_.constFind(key); found != cache_.constEnd()) {
                return *found;
            }
        }
        QString prepared = text;
        // Newlines become Unicode line separators so the layout breaks lines inside one paragraph.
        // "\r\n" is replaced first so it yields one break, not two.
        prepared.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
        prepared.replace(QLatin1Char('\r'), QChar::LineSeparator);
        prepared.replace(QLatin1Char('\n'), QChar::LineSeparator);
        QTextOption option(alignment);
        // Words longer than the width are broken anywhere instead of overflowing the cell.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        const auto layOutText = [&](const QString& shown) {
            auto layout = std::make_shared<QTextLayout>(shown, font, &device_);
            // Keeps the shaped glyphs after the layout, for the drawing.
            layout->setCacheEnabled(true);
            layout->setTextOption(option);
            return layout;
        };
        auto layout = layOutText(prepared);
        // Laying out one line more than allowed shows whether the text goes on, without laying out
        // the rest of a long text.
        if (layOut(*layout, width, maxLines + 1) > maxLines) {
            // Keep what fits and end it with an ellipsis.
            const QFontMetricsF metrics(font, &device_);
            const QTextLine last = layout->lineAt(maxLines - 1);
            // Keeps the text through the end of the last allowed line.
            QString kept = prepared.left(last.textStart() + last.textLength()).trimmed();
            const qsizetype lastStart = last.textStart();
            // Removes characters until the last line plus the ellipsis fits within 97% of the
            // width, always keeping at least one character of that line.
            while (kept.size() > lastStart + 1 &&
                   metrics.horizontalAdvance(kept.mid(lastStart) + QStringLiteral("…")) >
                       width * 0.97) {
                kept.chop(1);
            }
            layout = layOutText(kept + QStringLiteral("…"));
            // The shortened text is laid out again, now capped at maxLines.
            layOut(*layout, width, maxLines);
        }
        qreal height = 0;
        for (int i = 0; i < layout->lineCount(); ++i) {
            height += layout->lineAt(i).height();
        }
        // When no line was made, one line's spacing is kept as the height, so an empty cell still
        // has height.
        if (layout->lineCount() == 0) {
            height = QFontMetricsF(font, &device_).lineSpacing();
        }
        const PaperText laid(std::move(layout), height);
        if (cached) {
            cache_.insert(key, laid);
        }
        return laid;
    }

    // A table with its heading row on every page it reaches; rows are never split.
    void table(Flow& flow, const QList<Column>& columns, const QList<QList<Cell>>& rows) const {
        QList<qreal> widths;
        for (const Column& column : columns) {
            // Column widths in pixels. With a share of 0.25 on a 3000-pixel area, a column gets
            // 750.
            widths.append(column.share * area.width());
        }
        // Lays out one row: missing cells count as empty, each text is inset by the padding on
        // both sides, and the row's height is its tallest cell plus top and bottom padding.
        const auto rowOf = [&](const QList<Cell>& cells, const QFont& font) {
            auto texts = std::make_shared<std::vector<LaidCell>>();
            qreal height = 0;
            for (qsizetype i = 0; i < columns.size(); ++i) {
                const Cell cell = i < cells.size() ? cells.at(i) : Cell{};
                const qreal width = widths[i] - 2 * padding;
                LaidCell laid;
                // A cell with only a lead is drawn in the lead's style. A lead can take at most 10
                // lines (40 / 4).
                if (cell.lead.isEmpty() || cell.text.isEmpty()) {
                    laid.text =
                        cell.lead.isEmpty()
                            ? text(cell.text, font, width, cellLineLimit, columns[i].alignment)
                            : text(cell.lead, smallBold, width, cellLineLimit / 4);
                } else {
                    laid.lead = text(cell.lead, smallBold, width, cellLineLimit / 4);
                    laid.text = text(cell.text, font, width, cellLineLimit);
                }
                height = std::max(height, laid.height());
                texts->push_back(std::move(laid));
            }
            return std::pair{texts, height + 2 * padding};
        };
        // Widths and columns are captured by copy because the closures run after table() returns.
        // `this` is captured too, so the Paper must outlive the painting, as it does in
        // paintRecap.
        const auto place = [this, widths, columns](Flow& target, const auto& row,
                                                   const QColor& fill) {
            const auto& [texts, height] = row;
            // The row's top is fixed when it is placed, after any page break made by the preceding
            // keep().
            const qreal top = target.y;
            const qreal width = area.width();
            target.add([texts, height, top, width, widths, columns, fill, this](QPainter& p) {
                // An invalid (default) colour means no fill. Only odd rows are striped.
                if (fill.isValid()) {
                    p.fillRect(QRectF(0, top, width, height), fill);
                }
                qreal x = 0;
                for (qsizetype i = 0; i < columns.size(); ++i) {
                    texts->at(static_cast<std::size_t>(i))
                        .draw(p, QPointF(x + padding, top + padding), ink);
                    x += widths[i];
                }
                p.setPen(QPen(rule, 0.5 * unit));
                p.drawLine(QPointF(0, top + height), QPointF(width, top + height));
            });
            target.y += height;
        };
        QList<Cell> headings;
        for (const Column& column : columns) {
            headings.append(Cell(column.heading));
        }
        // The heading row is laid out once, and the same layout is reused on every page the table
        // reaches.
        const auto headingRow = rowOf(headings, smallBold);
        const auto placeHeading = [place, headingRow](Flow& target) {
            place(target, headingRow, headingFill);
        };
        // The heading never stands alone at the foot of a page.
        flow.keep(headingRow.second + (rows.isEmpty() ? 0 : rowOf(rows.first(), small).second));
        placeHeading(flow);
        flow.pageHead = placeHeading;
        for (qsizetype index = 0; index < rows.size(); ++index) {
            const auto row = rowOf(rows.at(index), small);
            flow.keep(row.second);
            place(flow, row, index % 2 == 1 ? stripeFill : QColor());
        }
        // Cleared so that later blocks in this flow do not repeat the heading on their pages.
        flow.pageHead = nullptr;
    }

    // Lines of text one under another, each in its font and colour, kept on one page.
    void lines(Flow& flow, const QList<std::tuple<QString, QFont, QColor>>& entries, qreal left,
               qreal width) const {
        qreal height = 0;
        auto texts = std::make_shared<std::vector<std::pair<PaperText, QColor>>>();
        for (const auto& [line, font, color] : entries) {
            // Each entry can take up to 4 lines. The whole group is kept on one page.
            texts->push_back({text(line, font, width, 4), color});
            height += texts->back().first.height();
        }
        flow.keep(height);
        const qreal top = flow.y;
        flow.add([texts, top, left, width](QPainter& p) {
            qreal y = top;
            for (const auto& [paperText, color] : *texts) {
                paperText.draw(p, QPointF(left, y), color);
                y += paperText.height();
            }
        });
        flow.y += height;
    }

    // The sentence that stands in for the logbooks, in a lightly tinted box.
    void notice(Flow& flow, const QString& sentence) const {
        const qreal inset = 4 * unit;
        // The sentence is inset on both sides and can take up to 8 lines.
        const PaperText paperText = text(sentence, body, area.width() - 2 * inset, 8);
        const qreal height = paperText.height() + 2 * inset;
        flow.keep(height);
        const qreal top = flow.y;
        const qreal width = area.width();
        const qreal pen = 0.6 * unit;
        flow.add([paperText, top, width, height, inset, pen](QPainter& p) {
            p.setPen(QPen(noticeBorder, pen));
            p.setBrush(noticeFill);
            p.drawRoundedRect(QRectF(0, top, width, height), 2 * inset / 3, 2 * inset / 3);
            p.setBrush(Qt::NoBrush);
            paperText.draw(p, QPointF(inset, top + inset), ink);
        });
        flow.y += height;
    }

    // The closing block at the right: place and date, the signer's role, room for the
    // signature, the name and the staff number. Kept together on one page.
    void closing(Flow& flow, const Recap& recap) const {
        // The block takes the right 42% of the width. Below the role, 22 mm is left empty for the
        // signature.
        const qreal width = area.width() * 0.42;
        const qreal left = area.width() - width;
        const qreal signatureRoom = 22 * mm;
        const PaperText place = text(recap.placeAndDateLine(), body, width, 2);
        const PaperText role = text(recap.signer.role, body, width, 2);
        const PaperText name = text(recap.signer.name, bodyBold, width, 2);
        const PaperText nip = text(recap.signer.nipLine(), body, width, 2);
        const qreal height =
            place.height() + role.height() + signatureRoom + name.height() + nip.height();
        flow.keep(height);
        const qreal top = flow.y;
        const qreal unitWidth = 0.6 * unit;
        flow.add([=](QPainter& p) {
            qreal y = top;
            place.draw(p, QPointF(left, y), ink);
            y += place.height();
            role.draw(p, QPointF(left, y), ink);
            y += role.height() + signatureRoom;
            name.draw(p, QPointF(left, y), ink);
            y += name.height();
            p.setPen(QPen(ink, unitWidth));
            // The signature line is drawn under the name, and the staff number sits just below it.
            p.drawLine(QPointF(left, y), QPointF(left + width * 0.85, y));
            nip.draw(p, QPointF(left, y), ink);
        });
        flow.y += height;
    }

    // `points` is converted to device pixels.
    void gap(Flow& flow, qreal points) const { flow.y += points * unit; }

    // The footer of a page: what the pages belong to, and the page's number among them.
    void footer(QPainter& p, const QString& left, int page, int pages) const {
        p.setFont(small);
        p.setPen(quietInk);
        const qreal height = lineHeight(small);
        const QRectF line(0, area.height() - height, area.width(), height);
        const QString number = QStringLiteral("Halaman %1 dari %2").arg(page).arg(pages);
        const QFontMetricsF metrics(small, &device_);
        // The left text is elided so that it ends at least 12 points before the page number.
        const QString elided = metrics.elidedText(
            left, Qt::ElideRight, area.width() - metrics.horizontalAdvance(number) - 12 * unit);
        // Both texts sit on the bottom line of the area, inside the height kept by footerHeight.
        p.drawText(line, Qt::AlignLeft | Qt::AlignBottom, elided);
        p.drawText(line, Qt::AlignRight | Qt::AlignBottom, number);
    }

private:
    // Lays out at most `most` lines of `layout` at `width`; returns how many there are (up to
    // `most`).
    static int layOut(QTextLayout& layout, qreal width, int most) {
        layout.beginLayout();
        int count = 0;
        qreal y = 0;
        while (count < most) {
            QTextLine line = layout.createLine();
            if (!line.isValid()) {
                break;
            }
            // Each line takes the full width, placed directly below the one before.
            line.setLineWidth(width);
            line.setPosition(QPointF(0, y));
            y += line.height();
            ++count;
        }
        layout.endLayout();
        return count;
    }

    // Texts up to this long are laid out once per document.
    static constexpr qsizetype cachedTextLength = 32;

    QPagedPaintDevice& device_;
    mutable QHash<QString, PaperText> cache_;
};

// The first pages: the title block and the table of the interns.
std::vector<PageItems> listingPages(const Paper& paper, const Recap& recap) {
    // The title block, an optional scope line, a 12-point gap, and the table of interns.
    Flow flow(paper.flowBottom());
    QList<std::tuple<QString, QFont, QColor>> head = {
        {recap.title, paper.title, ink},
        {QStringLiteral("Disusun oleh %1 (%2)").arg(recap.signer.name, recap.signer.role),
         paper.body, quietInk},
        {QStringLiteral("Tanggal %1").arg(longDate(recap.date)), paper.body, quietInk},
        {QStringLiteral("%1 peserta").arg(recap.participants.size()), paper.body, quietInk},
    };
    if (!recap.scope.isEmpty()) {
        head.append({recap.scope, paper.body, quietInk});
    }
    paper.lines(flow, head, 0, paper.area.width());
    paper.gap(flow, 12);

    const bool logbooks = recap.withLogbooks();
    // Both sets of shares add up to 1: with logbooks 0.05+0.25+0.24+0.18+0.10+0.08+0.10, without
    // them 0.05+0.28+0.27+0.20+0.11+0.09.
    QList<Column> columns = {
        {QStringLiteral("No"), 0.05, Qt::AlignRight},
        {QStringLiteral("Nama"), logbooks ? 0.25 : 0.28},
        {QStringLiteral("Sekolah / Kampus"), logbooks ? 0.24 : 0.27},
        {QStringLiteral("Jurusan"), logbooks ? 0.18 : 0.20},
        {QStringLiteral("Presensi"), logbooks ? 0.10 : 0.11, Qt::AlignRight},
        {QStringLiteral("Nilai"), logbooks ? 0.08 : 0.09},
    };
    if (logbooks) {
        columns.append({QStringLiteral("Logbook"), 0.10, Qt::AlignRight});
    }
    QList<QList<Cell>> rows;
    rows.reserve(recap.participants.size());
    for (qsizetype i = 0; i < recap.participants.size(); ++i) {
        const ParticipantRecap& participant = recap.participants.at(i);
        QList<Cell> row = {
            {QString::number(i + 1)},
            {participant.name},
            {participant.school},
            {participant.major},
            {QString::number(participant.attendancePercent) + QLatin1Char('%')},
            {participant.grade},
        };
        if (logbooks) {
            // A count is shown only for listed interns. Shared or missing names show "-", because
            // their logbooks are not in the recap.
            row.append(Cell(participant.logbookState == RecapLogbookState::listed
                                ? QString::number(participant.logbooks.size())
                                : QStringLiteral("-")));
        }
        rows.append(std::move(row));
    }
    paper.table(flow, columns, rows);
    return std::move(flow.pages);
}

// One intern's pages.
std::vector<PageItems> participantPages(const Paper& paper, const Recap& recap,
                                        const ParticipantRecap& participant) {
    Flow flow(paper.flowBottom());
    const qreal width = paper.area.width();

    // The heading: the recap's name, the intern's name and fields, the photo at the right.
    const qreal photoSide = photoMm * paper.mm;
    // The text beside the photo leaves 8 mm of space before it.
    const qreal textWidth = width - photoSide - 8 * paper.mm;
    const PaperText kind = paper.text(recap.title, paper.small, textWidth, 1);
    const PaperText name = paper.text(participant.name, paper.title, textWidth, 2);
    const QList<std::pair<QString, QString>> fields = {
        {QStringLiteral("Sekolah / Kampus"), participant.school},
        {QStringLiteral("Jurusan"), participant.major},
        {QStringLiteral("Presensi"), QString::number(participant.attendancePercent) + u'%'},
        {QStringLiteral("Nilai"), participant.grade},
        {QStringLiteral("Rating performa"), ratingText(participant.performanceRating)},
        {QStringLiteral("Tanggal presensi"), participant.attendanceDate},
        {QStringLiteral("Datang"), participant.checkIn},
        {QStringLiteral("Pulang"), participant.checkOut},
    };
    // The fields stand in two columns with 6 mm between them. Each pair forms a row as tall as its
    // taller field plus 4 points.
    const qreal fieldWidth = (textWidth - 6 * paper.mm) / 2;
    struct Field {
        PaperText label;
        PaperText value;
    };
    auto laidFields = std::make_shared<std::vector<Field>>();
    QList<qreal> rowHeights;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        laidFields->push_back({paper.text(fields[i].first, paper.small, fieldWidth, 1),
                               paper.text(fields[i].second, paper.body, fieldWidth, 3)});
        if (i % 2 == 1) {
            const Field& left = laidFields->at(static_cast<std::size_t>(i - 1));
            const Field& right = laidFields->back();
            rowHeights.append(std::max(left.label.height() + left.value.height(),
                                       right.label.height() + right.value.height()) +
                              4 * paper.unit);
        }
    }
    // The title, the name, the 8-point gap below the name, and the field rows, in the order they
    // are drawn below.
    qreal textHeight = kind.height() + name.height() + 8 * paper.unit;
    for (qreal rowHeight : rowHeights) {
        textHeight += rowHeight;
    }
    const QImage photo = participant.photo.isNull() ? QImage() : squarePhoto(participant.photo);
    const QString initials = initialsFor(participant.name);
    const QFont initialsFont = paperFont(20, true);
    const qreal fieldGap = 6 * paper.mm;
    const qreal nameGap = 8 * paper.unit;
    // Drawn from the top of the intern's first page without keep(), because this flow is new and
    // still empty.
    flow.add([=](QPainter& p) {
        qreal y = 0;
        kind.draw(p, QPointF(0, y), quietInk);
        y += kind.height();
        name.draw(p, QPointF(0, y), ink);
        y += name.height() + nameGap;
        for (std::size_t i = 0; i < laidFields->size(); ++i) {
            const Field& field = laidFields->at(i);
            // Even fields go in the left column and odd fields in the right one, which is
            // fieldWidth plus the gap further over.
            const qreal x = static_cast<qreal>(i % 2) * (fieldWidth + fieldGap);
            field.label.draw(p, QPointF(x, y), quietInk);
            field.value.draw(p, QPointF(x, y + field.label.height()), ink);
            if (i % 2 == 1) {
                // After each right-hand field, `y` moves down by that pair's row height.
                y += rowHeights.at(static_cast<qsizetype>(i / 2));
            }
        }
        // The badge stands at the top right. The photo is clipped to the circle; without a photo,
        // the initials are drawn on a plain fill.
        const QRectF circle(width - photoSide, 0, photoSide, photoSide);
        QPainterPath clip;
        clip.addEllipse(circle);
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        if (photo.isNull()) {
            p.fillPath(clip, avatarFill);
            p.setFont(initialsFont);
            p.setPen(quietInk);
            p.drawText(circle, Qt::AlignCenter, initials);
        } else {
            p.setClipPath(clip);
            p.drawImage(circle, photo);
        }
        p.restore();
    });
    // The content below starts under whichever is taller, the text block or the photo.
    flow.y = std::max(textHeight, photoSide);
    paper.gap(flow, 14);

    if (participant.logbookState != RecapLogbookState::omitted) {
        const QString heading =
            participant.logbookState == RecapLogbookState::listed
                ? QStringLiteral("Logbook (%1)").arg(participant.logbooks.size())
                : QStringLiteral("Logbook");
        paper.lines(flow, {{heading, paper.heading, ink}}, 0, width);
        paper.gap(flow, 4);
        const QString notice = participant.logbookNotice();
        if (!notice.isEmpty()) {
            paper.notice(flow, notice);
        } else {
            const QList<Column> columns = {
                {QStringLiteral("Tanggal"), 0.16},
                {QStringLiteral("Kegiatan"), 0.34},
                {QStringLiteral("Status"), 0.11},
                {QStringLiteral("Nilai"), 0.12},
                {QStringLiteral("Rating"), 0.08, Qt::AlignHCenter},
                {QStringLiteral("Feedback mentor"), 0.19},
            };
            QList<QList<Cell>> rows;
            rows.reserve(participant.logbooks.size());
            for (const RecapLogbook& logbook : participant.logbooks) {
                // The logbook's title is the bold lead above its summary.
                const Cell activity{logbook.summary, logbook.title};
                rows.append({
                    {logbook.dateText},
                    activity,
                    {logbook.status},
                    {logbook.gradeText},
                    {logbook.fieldRating
                         ? QString::number(*logbook.fieldRating) + QStringLiteral(" / 5")
                         : QStringLiteral("-")},
                    {logbook.feedback.isEmpty() ? QStringLiteral("-") : logbook.feedback},
                });
            }
            paper.table(flow, columns, rows);
            paper.gap(flow, 10);

            // The counts, kept together under their heading.
            QList<std::pair<QString, QString>> counts = {
                {QStringLiteral("Jumlah logbook"), QString::number(participant.logbooks.size())}};
            for (const RecapGradeCount& grade : participant.gradeCounts) {
                counts.append({grade.text(), QString::number(grade.count)});
            }
            counts.append({QStringLiteral("Belum dinilai"), QString::number(participant.ungraded)});
            counts.append({QStringLiteral("Rata-rata rating lapangan"),
                           participant.averageFieldRatingText()});
            const qreal labelWidth = 62 * paper.mm;
            const qreal valueWidth = 22 * paper.mm;
            const qreal line = paper.lineHeight(paper.body) + 2 * paper.unit;
            // Heading line, the 4-point gap and one line per count. Keeping this before the
            // heading holds the heading and the counts on one page; with the five scale grades
            // there are at least 8 lines.
            const qreal blockHeight =
                paper.lineHeight(paper.heading) + 4 * paper.unit + counts.size() * line;
            flow.keep(blockHeight);
            paper.lines(flow, {{QStringLiteral("Ringkasan logbook"), paper.heading, ink}}, 0,
                        width);
            paper.gap(flow, 4);
            const qreal top = flow.y;
            const QFont font = paper.body;
            const qreal unit = paper.unit;
            flow.add([=](QPainter& p) {
                p.setFont(font);
                qreal y = top;
                for (const auto& [label, value] : counts) {
                    p.setPen(ink);
                    p.drawText(QRectF(0, y, labelWidth, line), Qt::AlignLeft | Qt::AlignVCenter,
                               label);
                    p.drawText(QRectF(labelWidth, y, valueWidth, line),
                               Qt::AlignRight | Qt::AlignVCenter, value);
                    p.setPen(QPen(rule, 0.5 * unit));
                    p.drawLine(QPointF(0, y + line), QPointF(labelWidth + valueWidth, y + line));
                    y += line;
                }
            });
            // The counts are drawn by a single closure, so the flow's cursor is moved here by
            // their total height.
            flow.y += counts.size() * line;
        }
        paper.gap(flow, 18);
    }
    // Every intern's part ends with the signer's block, whether or not it has logbooks.
    paper.closing(flow, recap);
    return std::move(flow.pages);
}

} // namespace

bool paintRecap(const Recap& recap, QPagedPaintDevice& device, RecapProgress* progress) {
    // The page layout is set before painting starts, so Paper reads the final A4 area with 16 mm
    // margins.
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(marginMm, marginMm, marginMm, marginMm),
                                     QPageLayout::Millimeter));
    QPainter painter;
    if (!painter.begin(&device)) {
        return false;
    }
    const Paper paper(device);
    // newPage() is called only between pages, including across parts, so the device's first page
    // is never left blank.
    bool firstPage = true;
    const auto paint = [&](const std::vector<PageItems>& pages, const QString& footer) {
        for (std::size_t page = 0; page < pages.size(); ++page) {
            if (!firstPage && !device.newPage()) {
                return false;
            }
            firstPage = false;
            for (const auto& item : pages[page]) {
                item(painter);
            }
            // Numbering restarts with each part: the listing's pages count among themselves, and
            // each intern's pages among that intern's.
            paper.footer(painter, footer, static_cast<int>(page + 1),
                         static_cast<int>(pages.size()));
        }
        return true;
    };
    // Ends painting and returns false. On a printer the job is aborted first.
    const auto stop = [&] {
        // A print job that was cancelled never reaches the printer.
        if (auto* printer = dynamic_cast<QPrinter*>(&device)) {
            printer->abort();
        }
        painter.end();
        return false;
    };

    // The listing appears only for more than one intern.
    if (recap.hasListing() && !paint(listingPages(paper, recap), recap.title)) {
        return stop();
    }
    for (const ParticipantRecap& participant : recap.participants) {
        // Cancellation is checked between interns, so an intern's pages are either all painted or
        // not started.
        if (progress && progress->cancelled()) {
            return stop();
        }
        if (!paint(participantPages(paper, recap, participant),
                   QStringLiteral("Rekap ") + participant.name)) {
            return stop();
        }
        if (progress) {
            // Advanced once per finished intern. Interns are counted; the listing is not.
            progress->advance();
        }
    }
    // A cancel that arrives during the last intern still aborts the job.
    if (progress && progress->cancelled()) {
        return stop();
    }
    // The result of ending the painter is the result of the whole run.
    return painter.end();
}
