#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Reading exported files back, independently of the writers: workbooks through minizip and
// an XML reader, PDFs through poppler's pdftotext.

// The member `name` of the zip archive at `path`, empty when it is not there.
QByteArray zipMember(const QString& path, const QString& name);
inline QByteArray zipMember(const QString& path, const char* name) {
    return zipMember(path, QString::fromUtf8(name));
}

// One cell of a sheet: its text (an inline or shared string, or a number's digits), whether
// it is a number, whether it holds a formula, and its style's index.
struct SheetCell {
    QString text;
    bool number = false;
    bool formula = false;
    int style = 0;
};

// The sheet numbered `sheet` (from 1, in the workbook's order) as rows of cells, gaps left
// empty.
QList<QList<SheetCell>> readSheet(const QString& path, int sheet = 1);
// The names of the workbook's sheets, in order.
QStringList sheetNamesOf(const QString& path);
// The number format of a cell style (the "formatCode" of its number format, or empty for the
// built-in ones).
QString numberFormatOf(const QString& path, int style);

QStringList textsOf(const QList<SheetCell>& cells);

// The PDF's text, page by page (pdftotext separates pages with a form feed).
QStringList pdfPages(const QString& path);
