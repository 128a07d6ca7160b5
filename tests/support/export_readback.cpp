/*
 * Reads exported workbooks and PDFs back for checks. zipMember pulls one member of a zip archive
 * into memory. readSheet, sheetNamesOf and numberFormatOf each stream such a member through a
 * QXmlStreamReader, so a missing member reads as empty input and gives an empty result. readSheet
 * resolves shared-string indexes against the shared strings it reads first. pdfPages runs
 * pdftotext and splits its output at form feeds.
 */
#include "support/export_readback.h"

#include <QFile>
#include <QHash>
#include <QProcess>
#include <QXmlStreamReader>
#include <minizip/unzip.h>

// A missing archive or member gives an empty array. The member is read in 64 KiB chunks until
// unzReadCurrentFile returns 0 at its end or a negative error, and the bytes read up to then are
// kept.
QByteArray zipMember(const QString& path, const QString& name) {
    unzFile zip = unzOpen(QFile::encodeName(path).constData());
    if (zip == nullptr) {
        return {};
    }
    QByteArray bytes;
    if (unzLocateFile(zip, name.toUtf8().constData(), 0) == UNZ_OK &&
        unzOpenCurrentFile(zip) == UNZ_OK) {
        char buffer[65536];
        int read = 0;
        while ((read = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0) {
            bytes.append(buffer, read);
        }
        unzCloseCurrentFile(zip);
    }
    unzClose(zip);
    return bytes;
}

QList<QList<SheetCell>> readSheet(const QString& path, int sheetNumber) {
    // Each si element is one shared string, so its position in `shared` is the index that a cell
    // of type "s" stores; IncludeChildElements joins the text of its runs.
    QStringList shared;
    QXmlStreamReader strings(zipMember(path, QStringLiteral("xl/sharedStrings.xml")));
    while (!strings.atEnd()) {
        if (strings.readNext() == QXmlStreamReader::StartElement && strings.name() == u"si") {
            shared.append(strings.readElementText(QXmlStreamReader::IncludeChildElements));
        }
    }
    QList<QList<SheetCell>> rows;
    QXmlStreamReader sheet(
        zipMember(path, QStringLiteral("xl/worksheets/sheet%1.xml").arg(sheetNumber)));
    // The type and column of the current c element, kept for the f, v and is elements inside it.
    QString type;
    qsizetype column = 0;
    while (!sheet.atEnd()) {
        sheet.readNext();
        if (!sheet.isStartElement()) {
            continue;
        }
        if (sheet.name() == u"row") {
            const int number = sheet.attributes().value(QStringLiteral("r")).toInt();
            // Rows are padded up to the row's r number, so rows[r - 1] is row r: row 3 after row 1
            // adds two lists, and row 2 stays empty.
            while (rows.size() < number) {
                rows.append(QList<SheetCell>());
            }
        } else if (sheet.name() == u"c") {
            type = sheet.attributes().value(QStringLiteral("t")).toString();
            const QString reference = sheet.attributes().value(QStringLiteral("r")).toString();
            column = 0;
            // The letters of the reference give a column counted from 1: "AB12" gives 1 * 26 + 2 =
            // 28, and the decrement makes it index 27.
            for (const QChar c : reference) {
                if (!c.isLetter()) {
                    break;
                }
                column = column * 26 + (c.unicode() - 'A' + 1);
            }
            --column;
            QList<SheetCell>& row = rows.last();
            while (row.size() <= column) {
                row.append(SheetCell());
            }
            // A cell with no t attribute, or with t="n", is a number.
            row[column].number = type.isEmpty() || type == u"n";
            row[column].style = sheet.attributes().value(QStringLiteral("s")).toInt();
        } else if (sheet.name() == u"f") {
            rows.last()[column].formula = true;
        } else if (sheet.name() == u"v") {
            const QString value = sheet.readElementText();
            // The value of a shared-string cell is an index into `shared`; an index out of range
            // gives an empty text.
            rows.last()[column].text = type == u"s" ? shared.value(value.toInt()) : value;
        } else if (sheet.name() == u"is") {
            rows.last()[column].text =
                sheet.readElementText(QXmlStreamReader::IncludeChildElements);
        }
    }
    return rows;
}

QStringList sheetNamesOf(const QString& path) {
    QStringList names;
    QXmlStreamReader workbook(zipMember(path, QStringLiteral("xl/workbook.xml")));
    while (!workbook.atEnd()) {
        if (workbook.readNext() == QXmlStreamReader::StartElement && workbook.name() == u"sheet") {
            names.append(workbook.attributes().value(QStringLiteral("name")).toString());
        }
    }
    return names;
}

QString numberFormatOf(const QString& path, int style) {
    QXmlStreamReader styles(zipMember(path, QStringLiteral("xl/styles.xml")));
    QHash<int, QString> formats;
    QList<int> cellFormats;
    bool inCellFormats = false;
    while (!styles.atEnd()) {
        styles.readNext();
        if (styles.isStartElement() && styles.name() == u"numFmt") {
            formats.insert(styles.attributes().value(QStringLiteral("numFmtId")).toInt(),
                           styles.attributes().value(QStringLiteral("formatCode")).toString());
        } else if (styles.isStartElement() && styles.name() == u"cellXfs") {
            inCellFormats = true;
        } else if (styles.isEndElement() && styles.name() == u"cellXfs") {
            inCellFormats = false;
        } else if (inCellFormats && styles.isStartElement() && styles.name() == u"xf") {
            cellFormats.append(styles.attributes().value(QStringLiteral("numFmtId")).toInt());
        }
    }
    // A style past the end of cellXfs maps to format id 0, and an id with no numFmt element, as
    // for the built-in formats, gives an empty string.
    return formats.value(cellFormats.value(style));
}

QStringList textsOf(const QList<SheetCell>& cells) {
    QStringList texts;
    for (const SheetCell& cell : cells) {
        texts << cell.text;
    }
    return texts;
}

QStringList pdfPages(const QString& path) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), path,
                   QStringLiteral("-")});
    // A run that could not start, did not end within 30 seconds or exited non-zero gives no pages.
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        return {};
    }
    QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split(u'\f');
    // When the output ends with a form feed, the split leaves a blank last piece, which is
    // dropped.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) {
        pages.removeLast();
    }
    return pages;
}
