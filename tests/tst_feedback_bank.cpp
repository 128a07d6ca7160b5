/*
 * Exercises the per-account feedback bank at three levels: the FeedbackBank store on files in a
 * fresh temporary folder, the popup and manager widgets opened over a review sheet in a test
 * window, and a full run through the demo mentor shell. init() gives each test a new folder and an
 * empty toast list. openBank() then makes a store for account 7 under that folder, which the sheet
 * and the manager share through a raw pointer. cleanup() closes any sheet before destroying that
 * store and removes the folder last. The bank's stored order is newest first, while imports and
 * merges append at the end, and many expected lists below rely on both.
 */
#include "macos/components/components.h"
#include "macos/overlays/modal_overlay.h"
#include "macos/overlays/toast.h"
#include "macos/pages/logbook_page.h"
#include "macos/sheets/feedback_bank_manager.h"
#include "macos/sheets/feedback_bank_popup.h"
#include "macos/sheets/review_sheet.h"
#include "macos/shell/shell_content.h"
#include "macos/style/theme.h"
#include "services/feedback_bank.h"
#include "services/review_drafts.h"
#include "support/shell_fixture.h"
#include "support/task_outcome.h"
#include "support/widget_lookup.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>
#include <sys/stat.h>
#include <variant>

using namespace std::chrono_literals;

namespace {

// The permission bits of what lies at `path`.
unsigned modeOf(const QString& path) {
    struct stat info {};
    // Masks to the twelve permission bits (setuid, setgid and sticky included), so 0600 compares
    // directly; a failed stat yields 0, which no expected mode matches.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777u : 0u;
}

// A logbook awaiting review with the given id; sample(1) is the one every opened sheet shows, and
// its id matches the draft's logbookId of 1 further down.
WindowsLogbook sample(qint64 id) {
    WindowsLogbook logbook;
    logbook.id = id;
    logbook.title = QStringLiteral("Rekap stok gudang %1").arg(id);
    logbook.participant = QStringLiteral("Budi Santoso");
    logbook.date = QStringLiteral("2024-05-02");
    logbook.status = QStringLiteral("Menunggu Review");
    logbook.summary = QStringLiteral("Mencocokkan stok fisik dengan catatan sistem.");
    return logbook;
}

// Accept callback for the sheet that finishes at once without doing anything, so a grade given on
// a test sheet goes nowhere.
QCoro::Task<void> accept(QString, qint64, QString) {
    co_return;
}

// Builds an export in the shape the import checks: an object with version 1 and a comments array
// of objects holding a "text" string each.
QByteArray exportOf(const QStringList& texts) {
    Json list = Json::array();
    for (const QString& text : texts) {
        list.push_back(Json{{"text", text.toStdString()}});
    }
    return compactJson(Json{{"version", 1}, {"comments", list}});
}

} // namespace

// The feedback bank of a staff account: the store on real files in a temporary folder, the
// popup and the manager on real widgets, and one end-to-end run against the demo server.
class TestFeedbackBank : public QObject, ShellFixture {
    Q_OBJECT

private slots:
    // Runs before each test: a fresh temporary folder means every openBank() starts from an empty
    // bank file, and the palette goes back to light because the appearance test switches it.
    void init() {
        setUp();
        QApplication::setPalette(lightPalette());
        folder = std::make_unique<QTemporaryDir>();
        toasts.clear();
    }
    // The sheet holds the bank through the raw pointer in its workbench, so it is closed before
    // the bank is destroyed; the folder goes last because the bank's file lives in it.
    void cleanup() {
        closeSheet();
        bank.reset();
        tearDown();
        folder.reset();
        QApplication::setPalette(lightPalette());
    }

    // ---- the store

    void insertsAtTheCursor_data() {
        // The rows fix the spacing rules of insertComment: a space goes in where the comment would
        // touch text, none after a space or a line break, and a selection is replaced.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("comment");
        QTest::addColumn<QString>("expected");
        const QString good = QStringLiteral("Bagus.");
        QTest::newRow("empty") << u""_qs << 0 << 0 << good << u"Bagus."_qs;
        QTest::newRow("after a word")
            << u"Laporan rapi"_qs << 12 << 0 << good << u"Laporan rapi Bagus."_qs;
        QTest::newRow("after a space")
            << u"Laporan rapi "_qs << 13 << 0 << good << u"Laporan rapi Bagus."_qs;
        QTest::newRow("on a new line") << u"Awal\n"_qs << 5 << 0 << good << u"Awal\nBagus."_qs;
        // At position 5 both sides touch text ("rapi." and "Lanjut"), so a space goes in before
        // and after the comment.
        QTest::newRow("between words")
            << u"rapi.Lanjut"_qs << 5 << 0 << good << u"rapi. Bagus. Lanjut"_qs;
        QTest::newRow("at the start") << u"Lanjut"_qs << 0 << 0 << good << u"Bagus. Lanjut"_qs;
        QTest::newRow("over a selection")
            << u"Awal XXX akhir"_qs << 5 << 3 << good << u"Awal Bagus. akhir"_qs;
        QTest::newRow("over everything") << u"Lama"_qs << 0 << 4 << good << u"Bagus."_qs;
        // A comment of several lines after text starts on a new line instead of after a space.
        QTest::newRow("several lines after text")
            << u"Catatan:"_qs << 8 << 0 << u"Baris satu\nBaris dua"_qs
            << u"Catatan:\nBaris satu\nBaris dua"_qs;
    }

    void insertsAtTheCursor() {
        QFETCH(QString, text);
        QFETCH(int, position);
        QFETCH(int, selected);
        QFETCH(QString, comment);
        QFETCH(QString, expected);
        QPlainTextEdit edit;
        edit.setPlainText(text);
        QTextCursor cursor = edit.textCursor();
        // The anchor goes to `position` and the cursor moves `selected` characters on with
        // KeepAnchor, so a nonzero `selected` makes a selection that insertComment replaces.
        cursor.setPosition(position);
        cursor.setPosition(position + selected, QTextCursor::KeepAnchor);
        edit.setTextCursor(cursor);
        insertComment(&edit, comment);
        // For "after a word" the result is "Laporan rapi Bagus.", where the comment starts at 13
        // and is 6 long, so the cursor check below expects 19.
        QCOMPARE(edit.toPlainText(), expected);
        // The cursor stands after what went in.
        QCOMPARE(edit.textCursor().position(),
                 expected.indexOf(comment) + qsizetype(comment.size()));
    }

    void searchIgnoresCaseAndAccents_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("found");
        const QString review = QStringLiteral("Perlu réview ulang pada bagian analisis.");
        const QString work = QStringLiteral("Kerja bagus, pertahankan ketelitian.");
        const QString exact = QStringLiteral("Analisis sudah tepat.");
        // An empty query lists every comment in rank order.
        QTest::newRow("everything, most used first") << u""_qs << QStringList{work, review, exact};
        QTest::newRow("without the accent") << u"review"_qs << QStringList{review};
        QTest::newRow("upper case with accent") << u"RÉVIEW"_qs << QStringList{review};
        // "análisis" matches both "analisis" inside the review comment and "Analisis", so accents
        // are folded in the query as well as in the stored text.
        QTest::newRow("accent in the query only") << u"análisis"_qs << QStringList{review, exact};
        // The two words match though they appear in the other order in the comment.
        QTest::newRow("two words anywhere") << u"pertahankan kerja"_qs << QStringList{work};
        QTest::newRow("nothing") << u"revisi total"_qs << QStringList{};
    }

    void searchIgnoresCaseAndAccents() {
        QFETCH(QString, query);
        QFETCH(QStringList, found);
        FeedbackBank& bank = openBank();
        // Each add puts the comment at the front, so after these three, index 0 is the review
        // comment, 1 the Kerja one and 2 the Analisis one; recordUse(1) below counts uses of the
        // Kerja one.
        QVERIFY(bank.add(QStringLiteral("Analisis sudah tepat.")));
        QVERIFY(bank.add(QStringLiteral("Kerja bagus, pertahankan ketelitian.")));
        QVERIFY(bank.add(QStringLiteral("Perlu réview ulang pada bagian analisis.")));
        // The one used twice, then the newest first.
        bank.recordUse(1);
        bank.recordUse(1);
        QCOMPARE(textsOf(bank, bank.ranked(query)), found);
    }

    // The same comment twice (blanks, case or accents aside) is kept once.
    void duplicateIsNotAdded() {
        FeedbackBank& bank = openBank();
        // Blanks around the text are trimmed from what is stored.
        QVERIFY(bank.add(QStringLiteral("  Sudah sesuai target.  ")));
        QCOMPARE(bank.comments().first().text, QStringLiteral("Sudah sesuai target."));
        QVERIFY(!bank.add(QStringLiteral("sudah sesuai TARGET.")));
        // Doubled inner spaces and an accent still match, so runs of blanks count as one.
        QVERIFY(!bank.add(QStringLiteral("Sudah  sésuai target.")));
        QVERIFY(!bank.add(QStringLiteral("   ")));
        QCOMPARE(bank.comments().size(), qsizetype(1));
        // A different final mark makes a different comment; it goes in at index 0, which is why
        // edit(0, …) below would turn it into a copy of index 1.
        QVERIFY(bank.add(QStringLiteral("Sudah sesuai target!")));
        // An edit cannot make two the same either.
        QVERIFY(!bank.edit(0, QStringLiteral("Sudah sesuai target.")));
        QCOMPARE(bank.comments().first().text, QStringLiteral("Sudah sesuai target!"));
    }

    void importIsCheckedWhole_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<int>("skipped");
        const QString notAnExport = QStringLiteral("Berkas ini bukan ekspor bank komentar.");
        // The bank holds "Bagus sekali." and "Rapi."; of the four texts only "Perlu bukti." is
        // new, and the other three count as already there ("rapi." matching "Rapi." by case),
        // giving 1 added and 3 skipped.
        QTest::newRow("good, one already there")
            << exportOf({u"Rapi."_qs, u"Bagus sekali."_qs, u"rapi."_qs, u"Perlu bukti."_qs})
            << QString() << QStringList{u"Perlu bukti."_qs} << 3;
        QTest::newRow("not JSON") << QByteArray("komentar: rapi") << notAnExport << QStringList{}
                                  << 0;
        QTest::newRow("another version")
            << QByteArray(R"({"version":2,"comments":[]})") << notAnExport << QStringList{} << 0;
        QTest::newRow("no list") << QByteArray(R"({"version":1,"comments":{}})") << notAnExport
                                 << QStringList{} << 0;
        QTest::newRow("text not a string")
            << QByteArray(R"({"version":1,"comments":[{"text":"a"},{"text":5}]})") << notAnExport
            << QStringList{} << 0;
        QTest::newRow("deeper than JSON may nest")
            << QByteArray(R"({"version":1,"comments":)") + QByteArray(2000, '[') << notAnExport
            << QStringList{} << 0;
        // One export plus maximumImportBytes spaces of padding is bigger than the limit, whatever
        // the export's own size.
        QByteArray large = exportOf({u"Rapi."_qs});
        large.append(QByteArray(FeedbackBank::maximumImportBytes, ' '));
        QTest::newRow("larger than 1 MiB")
            << large << u"Berkas lebih besar dari 1 MiB."_qs << QStringList{} << 0;
        QStringList many;
        // i runs from 0 through 1000 inclusive, so the list holds 1001 comments, one over the
        // limit.
        for (int i = 0; i <= 1000; ++i) {
            many << QStringLiteral("Komentar %1").arg(i);
        }
        QTest::newRow("1001 comments")
            << exportOf(many) << u"Berkas berisi lebih dari 1.000 komentar."_qs << QStringList{}
            << 0;
        // The refusal names the comment by its place counting from 1, here the second; 2000
        // characters in the next row are accepted, so the bound is inclusive.
        QTest::newRow("a comment of 2001 characters")
            << exportOf({u"Rapi."_qs, QString(2001, u'a')})
            << u"Komentar ke-2 lebih panjang dari 2.000 karakter."_qs << QStringList{} << 0;
        QTest::newRow("a comment of 2000 characters")
            << exportOf({QString(2000, u'a')}) << QString() << QStringList{QString(2000, u'a')}
            << 0;
    }

    // Through the manager's "Impor…": a refused file changes nothing and an alert says why.
    void importIsCheckedWhole() {
        QFETCH(QByteArray, file);
        QFETCH(QString, refusal);
        QFETCH(QStringList, added);
        QFETCH(int, skipped);
        FeedbackBank& bank = openBank();
        QVERIFY(bank.add(QStringLiteral("Bagus sekali.")));
        QVERIFY(bank.add(QStringLiteral("Rapi.")));
        // Snapshot to compare against: a refused file must leave every comment equal under == to
        // what it was.
        const QList<FeedbackComment> before = bank.comments();
        const QString path = folder->filePath(QStringLiteral("teman.json"));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(file);
        out.close();

        // The manager's file dialog answers with `path`, so "Impor…" reads the file just written.
        FeedbackBankManager* manager = openManager(path);
        QTest::mouseClick(manager->importButton(), Qt::LeftButton);
        if (!refusal.isEmpty()) {
            QTRY_VERIFY(topPanelNamed(u"Impor gagal"_qs));
            QCOMPARE(topPanelNamed(u"Impor gagal"_qs)
                         ->findChild<QLabel*>(QStringLiteral("alertMessage"))
                         ->text(),
                     refusal);
            // Checked while the alert is up and again after it is dismissed.
            QCOMPARE(bank.comments(), before);
            QTest::mouseClick(visibleButton(topPanelNamed(u"Impor gagal"_qs), u"Tutup"_qs),
                              Qt::LeftButton);
            // The import button is enabled again once the alert is closed.
            QTRY_VERIFY(manager->importButton()->isEnabled());
            QCOMPARE(bank.comments(), before);
            return;
        }
        QTRY_VERIFY(manager->statusText()->isVisible());
        QCOMPARE(manager->statusText()->text(),
                 QStringLiteral("%1 komentar ditambahkan, %2 sudah ada.")
                     .arg(added.size())
                     .arg(skipped));
        // Imported texts come after the existing ones in file order, and the existing comments
        // keep their place and contents.
        QCOMPARE(textsOf(bank, allOf(bank)).mid(before.size()), added);
        QCOMPARE(bank.comments().mid(0, before.size()), before);
    }

    // What one account exports, another imports whole; the bank file stays owner-only.
    void exportedBankImportsWhole() {
        FeedbackBank& bank = openBank();
        QVERIFY(bank.add(QStringLiteral("Baris satu\nbaris dua")));
        QVERIFY(bank.add(QStringLiteral("Tepat waktu.")));
        const QString path = folder->filePath(QStringLiteral("ekspor.json"));
        FeedbackBankManager* manager = openManager(path);
        QTest::mouseClick(manager->exportButton(), Qt::LeftButton);
        QTRY_COMPARE(manager->statusText()->text(), QStringLiteral("Bank komentar diekspor."));
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // The export lists the bank newest first, so the second comment added comes first; the
        // text with a line break survives the round trip.
        const FeedbackImport read = FeedbackBank::readExport(written.readAll());
        QCOMPARE(std::get<QStringList>(read),
                 (QStringList{u"Tepat waktu."_qs, u"Baris satu\nbaris dua"_qs}));
        // Pending writes are waited for before the file's permissions are read.
        awaitTask(bank.settled());
        // The bank file is readable and writable by its owner alone, and the folder it sits in is
        // owner-only too.
        QCOMPARE(modeOf(bank.file()), 0600u);
        QCOMPARE(modeOf(QFileInfo(bank.file()).absolutePath()), 0700u);

        // Account 8 in the same folder has a file of its own, so it starts empty; merge appends
        // both texts in the order given and returns how many were new.
        FeedbackBank colleague(8, folder->path() + u"/comments"_qs);
        awaitTask(colleague.load());
        QVERIFY(colleague.comments().isEmpty());
        QCOMPARE(colleague.merge(std::get<QStringList>(read)), qsizetype(2));
        QCOMPARE(textsOf(colleague, allOf(colleague)), std::get<QStringList>(read));
    }

    // Each account reads its own file; a damaged one is set aside and the bank starts empty.
    void accountsAreApartAndDamageIsSetAside() {
        FeedbackBank& mine = openBank();
        QVERIFY(mine.add(QStringLiteral("Milik akun 7")));
        // Settled so that account 7's file exists on disk before its path is taken and
        // overwritten.
        awaitTask(mine.settled());
        FeedbackBank other(8, folder->path() + u"/comments"_qs);
        awaitTask(other.load());
        QVERIFY(other.comments().isEmpty());

        const QString file = mine.file();
        // The store for account 7 is destroyed so that no live store holds the file while damaged
        // contents are put in its place.
        bank.reset();
        // Three kinds of damage: a top-level array, a comments list holding a number, and bytes
        // that are not valid UTF-8.
        for (const QByteArray& damage : {QByteArray("[1,2]"), QByteArray("{\"comments\":[3]}"),
                                         QByteArray("\xff\xfe tidak terbaca")}) {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(damage);
            out.close();
            // ignoreMessage both hides the warning and makes the test fail if loading logs none
            // matching the pattern.
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(u"rusak .*bukan bank komentar"_qs));
            FeedbackBank damaged(7, folder->path() + u"/comments"_qs);
            awaitTask(damaged.load());
            QVERIFY(damaged.comments().isEmpty());
            // The damaged file is kept next to the bank file with a .rusak suffix, byte for byte.
            QFile aside(file + u".rusak"_qs);
            QVERIFY(aside.open(QIODevice::ReadOnly));
            QCOMPARE(aside.readAll(), damage);
            // The next comment starts a new file.
            QVERIFY(damaged.add(QStringLiteral("Baru")));
            awaitTask(damaged.settled());
            // A fresh store for the same account reads back only the new comment, so nothing of
            // the damaged content was kept in the bank.
            FeedbackBank reread(7, folder->path() + u"/comments"_qs);
            awaitTask(reread.load());
            QCOMPARE(textsOf(reread, allOf(reread)), QStringList{u"Baru"_qs});
            // The bank file is removed so the next round writes its damage into a new file.
            QFile::remove(file);
        }
    }

    // ---- the popup and the manager

    // ⌘K opens the popup at the feedback field with the keyboard in its search field; typing
    // filters, the arrows move, Return inserts at the cursor and closes it; Esc closes it.
    void popupIsDrivenByTheKeyboard() {
        FeedbackBank& bank = openBank();
        QVERIFY(bank.add(QStringLiteral("Analisis sudah tepat.")));
        QVERIFY(bank.add(QStringLiteral("Perlu réview ulang.")));
        // Newest first these are "Perlu bukti foto.", "Perlu réview ulang." and the Analisis one,
        // none of them used yet.
        QVERIFY(bank.add(QStringLiteral("Perlu bukti foto.")));
        ReviewSheet* sheet = openSheet();
        QVERIFY(sheet);
        QVERIFY(sheet->bankButton()->isVisible());
        QCOMPARE(sheet->bankButton()->text(), QStringLiteral("Bank komentar"));
        sheet->noteEdit()->setPlainText(QStringLiteral("Laporan rapi"));
        sheet->noteEdit()->moveCursor(QTextCursor::End);
        // Qt maps ControlModifier to the Command key on macOS, so this is ⌘K there and Ctrl+K
        // elsewhere.
        QTest::keyClick(sheet->noteEdit(), Qt::Key_K, Qt::ControlModifier);
        FeedbackBankPopup* popup = nullptr;
        QTRY_VERIFY((popup = sheetWindow->findChild<FeedbackBankPopup*>()));
        QTRY_COMPARE(QApplication::focusWidget(), popup->searchField());
        QCOMPARE(popup->searchField()->placeholderText(), QStringLiteral("Cari komentar"));
        QCOMPARE(popup->model()->rowCount(), 3);
        // Under the field.
        const QPoint fieldBottom =
            sheet->noteEdit()->mapTo(sheetWindow.get(), QPoint(0, sheet->noteEdit()->height()));
        // The popup widget is larger than its visible panel by shadowMargin on each side, so the
        // panel's top-left is measured shadowMargin in.
        const int shadow = FeedbackBankPopup::shadowMargin;
        const QPoint popupTop = popup->mapTo(sheetWindow.get(), QPoint(shadow, shadow));
        // The panel sits either below the field or, when flipped, wholly above the field's top,
        // and in both cases starts at the field's left edge.
        QVERIFY(popupTop.y() >= fieldBottom.y() ||
                popupTop.y() + popup->height() - 2 * shadow <=
                    sheet->noteEdit()->mapTo(sheetWindow.get(), QPoint(0, 0)).y());
        QCOMPARE(popupTop.x(), fieldBottom.x());

        // Both "Perlu" comments match and the newer one, "Perlu bukti foto.", is current, so one
        // Down selects the review one.
        QTest::keyClicks(popup->searchField(), QStringLiteral("perlu"));
        QCOMPARE(popup->model()->rowCount(), 2);
        QCOMPARE(popup->listView()->currentIndex().row(), 0);
        QTest::keyClick(popup->searchField(), Qt::Key_Down);
        QCOMPARE(popup->listView()->currentIndex().data().toString(),
                 QStringLiteral("Perlu réview ulang."));
        QTest::keyClick(popup->searchField(), Qt::Key_Return);
        QTRY_VERIFY(!sheetWindow->findChild<FeedbackBankPopup*>());
        // Inserted after the text with a space, since the cursor stood after a word.
        QCOMPARE(sheet->noteEdit()->toPlainText(),
                 QStringLiteral("Laporan rapi Perlu réview ulang."));
        QTRY_COMPARE(QApplication::focusWidget(), sheet->noteEdit());
        // Index 1 is still the review comment, because a use does not reorder the stored list; the
        // insertion counted one use.
        QCOMPARE(bank.comments().at(1).uses, qint64(1));

        // Esc closes it without inserting anything; the sheet stays.
        QTest::keyClick(sheet->noteEdit(), Qt::Key_K, Qt::ControlModifier);
        // Reopened, the ranking puts the used comment first and the list starts on it.
        QTRY_VERIFY((popup = sheetWindow->findChild<FeedbackBankPopup*>()));
        // The one used comes first now.
        QCOMPARE(popup->listView()->currentIndex().data().toString(),
                 QStringLiteral("Perlu réview ulang."));
        QTest::keyClick(popup->searchField(), Qt::Key_Escape);
        QTRY_VERIFY(!sheetWindow->findChild<FeedbackBankPopup*>());
        QCOMPARE(sheet->noteEdit()->toPlainText(),
                 QStringLiteral("Laporan rapi Perlu réview ulang."));
        QVERIFY(sheet->isVisible());
    }

    // ⌘⇧K saves the selection, or the whole feedback without one, once, with the toast.
    void saveToBankTakesTheSelectionOrEverything() {
        FeedbackBank& bank = openBank();
        ReviewSheet* sheet = openSheet();
        QVERIFY(sheet);
        sheet->noteEdit()->setPlainText(QStringLiteral("Analisis tepat. Perlu bukti foto."));
        QTextCursor cursor = sheet->noteEdit()->textCursor();
        // Positions 16 to 33 select "Perlu bukti foto.", the 17 characters after "Analisis tepat.
        // ".
        cursor.setPosition(16);
        cursor.setPosition(33, QTextCursor::KeepAnchor);
        sheet->noteEdit()->setTextCursor(cursor);
        sheet->noteEdit()->setFocus();
        QTest::keyClick(sheet->noteEdit(), Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(textsOf(bank, allOf(bank)), QStringList{u"Perlu bukti foto."_qs});
        QCOMPARE(toasts, QStringList{u"Komentar disimpan ke bank"_qs});

        // Moving to the end drops the selection, so the whole feedback is saved, and it goes to
        // the front of the bank.
        sheet->noteEdit()->moveCursor(QTextCursor::End);
        QTest::keyClick(sheet->noteEdit(), Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(textsOf(bank, allOf(bank)),
                 (QStringList{u"Analisis tepat. Perlu bukti foto."_qs, u"Perlu bukti foto."_qs}));
        // Again: nothing new, and the toast says it is there already.
        QTest::keyClick(sheet->noteEdit(), Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(bank.comments().size(), qsizetype(2));
        // Two "saved" toasts and now one "already there", three in all.
        QCOMPARE(toasts.size(), qsizetype(3));
        QCOMPARE(toasts.last(), u"Komentar sudah ada di bank"_qs);
        // In another case and with blanks around it, it is the same comment.
        sheet->noteEdit()->setPlainText(QStringLiteral("  PERLU BUKTI FOTO.  "));
        QTest::keyClick(sheet->noteEdit(), Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(bank.comments().size(), qsizetype(2));
        QCOMPARE(toasts.last(), u"Komentar sudah ada di bank"_qs);
        // An empty feedback says nothing.
        sheet->noteEdit()->setPlainText(QStringLiteral("   "));
        QTest::keyClick(sheet->noteEdit(), Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(toasts.size(), qsizetype(4));
    }

    // An empty bank says so and how to fill it; the popup's own button fills it.
    void emptyBankSaysHowToFillIt() {
        FeedbackBank& bank = openBank();
        ReviewSheet* sheet = openSheet();
        QVERIFY(sheet);
        sheet->noteEdit()->setPlainText(QStringLiteral("Tepat waktu."));
        // The button opens the same popup type as ⌘K.
        QTest::mouseClick(sheet->bankButton(), Qt::LeftButton);
        FeedbackBankPopup* popup = nullptr;
        QTRY_VERIFY((popup = sheetWindow->findChild<FeedbackBankPopup*>()));
        QVERIFY(popup->emptyNote()->isVisible());
        QVERIFY(hasLabel(popup, u"Belum ada komentar."_qs));
#ifdef Q_OS_MACOS
        QVERIFY(hasLabel(popup, u"Simpan feedback yang sering dipakai dengan ⌘⇧K."_qs));
#else
        QVERIFY(hasLabel(popup, u"Simpan feedback yang sering dipakai dengan Ctrl+Shift+K."_qs));
#endif
        QVERIFY(popup->listView()->isHidden());
        // Saving from the popup takes the note's text, and the popup switches from the empty note
        // to the list while still open.
        QTest::mouseClick(popup->saveButton(), Qt::LeftButton);
        QCOMPARE(textsOf(bank, allOf(bank)), QStringList{u"Tepat waktu."_qs});
        QVERIFY(popup->emptyNote()->isHidden());
        QVERIFY(popup->listView()->isVisible());
    }

    // "Kelola bank komentar…": edit in place, reorder, delete after the question.
    void managerEditsReordersAndDeletes() {
        FeedbackBank& bank = openBank();
        QVERIFY(bank.add(QStringLiteral("Ketiga")));
        QVERIFY(bank.add(QStringLiteral("Kedua")));
        // Added last, "Pertama" is row 0, so the manager opens on it.
        QVERIFY(bank.add(QStringLiteral("Pertama")));
        ReviewSheet* sheet = openSheet();
        QVERIFY(sheet);
        QTest::mouseClick(sheet->bankButton(), Qt::LeftButton);
        FeedbackBankPopup* popup = nullptr;
        QTRY_VERIFY((popup = sheetWindow->findChild<FeedbackBankPopup*>()));
        QTest::mouseClick(popup->manageButton(), Qt::LeftButton);
        FeedbackBankManager* manager = nullptr;
        QTRY_VERIFY((manager = sheetWindow->findChild<FeedbackBankManager*>()));
        QCOMPARE(ModalOverlay::topmost(sheetWindow.get())->title(),
                 QStringLiteral("Bank komentar"));
        QCOMPARE(manager->currentRow(), 0);

        // Edited in place.
        QVERIFY(manager->model()->setData(manager->model()->index(1, 0), u"Kedua, diubah"_qs));
        // Refused as a case-only copy of "Pertama"; row 1 keeps the text just set.
        QVERIFY(!manager->model()->setData(manager->model()->index(1, 0), u"pertama"_qs));
        QCOMPARE(textsOf(bank, allOf(bank)),
                 (QStringList{u"Pertama"_qs, u"Kedua, diubah"_qs, u"Ketiga"_qs}));

        // ⌘↓ moves the selected one down.
        manager->listView()->setFocus();
        // ⌘↓ on row 0 swaps it with row 1, and the selection follows it to row 1.
        QTest::keyClick(manager->listView(), Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(textsOf(bank, allOf(bank)),
                 (QStringList{u"Kedua, diubah"_qs, u"Pertama"_qs, u"Ketiga"_qs}));
        QCOMPARE(manager->currentRow(), 1);

        // "Hapus" asks; "Batal" keeps it, "Hapus" deletes it.
        QTest::mouseClick(manager->deleteButton(), Qt::LeftButton);
        QTRY_VERIFY(topPanelNamed(u"Hapus komentar ini?"_qs));
        QTest::mouseClick(visibleButton(topPanelNamed(u"Hapus komentar ini?"_qs), u"Batal"_qs),
                          Qt::LeftButton);
        // The delete button is enabled again once the question is answered.
        QTRY_VERIFY(manager->deleteButton()->isEnabled());
        QCOMPARE(bank.comments().size(), qsizetype(3));
        QTest::mouseClick(manager->deleteButton(), Qt::LeftButton);
        QTRY_VERIFY(topPanelNamed(u"Hapus komentar ini?"_qs));
        // Deletes the selected row, which after the move is "Pertama" at row 1.
        QTest::mouseClick(visibleButton(topPanelNamed(u"Hapus komentar ini?"_qs), u"Hapus"_qs),
                          Qt::LeftButton);
        QTRY_COMPARE(bank.comments().size(), qsizetype(2));
        QCOMPARE(textsOf(bank, allOf(bank)), (QStringList{u"Kedua, diubah"_qs, u"Ketiga"_qs}));

        // Persisted as shown.
        awaitTask(bank.settled());
        // Read back through a new store for account 7, the file holds the texts and order the
        // manager showed.
        FeedbackBank reread(7, folder->path() + u"/comments"_qs);
        awaitTask(reread.load());
        QCOMPARE(textsOf(reread, allOf(reread)), (QStringList{u"Kedua, diubah"_qs, u"Ketiga"_qs}));

        QTest::mouseClick(visibleButton(manager, u"Selesai"_qs), Qt::LeftButton);
        QTRY_VERIFY(!sheetWindow->findChild<FeedbackBankManager*>());
        // Closing with "Selesai" returns the keyboard to the feedback field.
        QTRY_COMPARE(QApplication::focusWidget(), sheet->noteEdit());
    }

    // Editing a comment by the keyboard: Return opens the editor and ends the editing (the
    // text kept), Shift+Return starts a new line, the editor grows with its lines, Esc leaves
    // the comment as it was, and a text that another comment has already is not kept and
    // said so.
    void managerEditsByTheKeyboard() {
        // openBank() sets the `bank` field, which this test reads through directly.
        openBank();
        QVERIFY(bank->add(QStringLiteral("Kedua")));
        QVERIFY(bank->add(QStringLiteral("Pertama")));
        // An empty path is enough because this test never imports or exports.
        FeedbackBankManager* manager = openManager(QString());
        QVERIFY(manager);
        QListView* list = manager->listView();
        list->setFocus();
        QCOMPARE(manager->currentRow(), 0);
        // Height of row 0 before any editing, the unit for the checks on growing and shrinking
        // below.
        const int restingHeight = list->visualRect(manager->model()->index(0, 0)).height();

        QTest::keyClick(list, Qt::Key_Return);
        QPlainTextEdit* editor = nullptr;
        // The row editor is a QPlainTextEdit made as a child of the list, and it takes the focus.
        QTRY_VERIFY((editor = list->findChild<QPlainTextEdit*>()) && editor->isVisible());
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(editor));
        QCOMPARE(editor->toPlainText(), QStringLiteral("Pertama"));
        editor->moveCursor(QTextCursor::End);
        QTest::keyClicks(editor, QStringLiteral(", baik."));
        for (int line = 0; line < 4; ++line) {
            // Shift+Return adds a line where plain Return would end the editing; four of them make
            // five lines.
            QTest::keyClick(editor, Qt::Key_Return, Qt::ShiftModifier);
            QTest::keyClicks(editor, QStringLiteral("Baris %1").arg(line + 2));
        }
        QVERIFY(list->findChild<QPlainTextEdit*>() == editor);
        // Five lines: the row and its editor are as high as them.
        const QRect editing = list->visualRect(manager->model()->index(0, 0));
        // Five lines must give at least three resting heights; if not, the message shows both
        // heights.
        QVERIFY2(editing.height() >= 3 * restingHeight,
                 qPrintable(QStringLiteral("%1 vs %2").arg(editing.height()).arg(restingHeight)));
        QTRY_COMPARE(editor->height(), editing.height());
        // The row below makes room for it.
        QCOMPARE(list->visualRect(manager->model()->index(1, 0)).top(), editing.bottom() + 1);

        // Plain Return ends the editing and keeps the text, line breaks included.
        QTest::keyClick(editor, Qt::Key_Return);
        // The editor may stay as a hidden child, so either its absence or its being hidden counts
        // as closed.
        QTRY_VERIFY(!list->findChild<QPlainTextEdit*>() ||
                    !list->findChild<QPlainTextEdit*>()->isVisible());
        QCOMPARE(bank->comments().at(0).text,
                 QStringLiteral("Pertama, baik.\nBaris 2\nBaris 3\nBaris 4\nBaris 5"));
        // The keyboard is back in the list, on the comment.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(list));
        QCOMPARE(manager->currentRow(), 0);
        // Back to the two lines a comment shows at rest.
        QTRY_VERIFY(list->visualRect(manager->model()->index(0, 0)).height() <= 2 * restingHeight);

        // Esc keeps the comment as it was.
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Return);
        QTRY_VERIFY((editor = list->findChild<QPlainTextEdit*>()) && editor->isVisible());
        // Text typed here is dropped by Esc; the comment still starts with what was committed
        // before.
        QTest::keyClicks(editor, QStringLiteral("Lain"));
        QTest::keyClick(editor, Qt::Key_Escape);
        QTRY_VERIFY(!list->findChild<QPlainTextEdit*>() ||
                    !list->findChild<QPlainTextEdit*>()->isVisible());
        QVERIFY(bank->comments().at(0).text.startsWith(u"Pertama, baik."_qs));
        QVERIFY(manager->isVisible());

        // The second one edited to read like the first: refused, and said.
        QVERIFY(manager->statusText()->isHidden());
        list->setCurrentIndex(manager->model()->index(1, 0));
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Return);
        QTRY_VERIFY((editor = list->findChild<QPlainTextEdit*>()) && editor->isVisible());
        // The upper-case form of row 0's text, which the bank counts as the same comment.
        editor->setPlainText(bank->comments().at(0).text.toUpper());
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(manager->statusText()->isVisible());
        QCOMPARE(manager->statusText()->text(), u"Komentar sudah ada di bank"_qs);
        // Row 1 keeps its text after the refusal.
        QCOMPARE(bank->comments().at(1).text, QStringLiteral("Kedua"));
    }

    // A line under the buttons ("Bank komentar diekspor.") gets room of its own: the sheet
    // grows by it, and the buttons stay below the list.
    void statusLineDoesNotCoverTheList() {
        openBank();
        // Twelve comments give the list many rows to lay out.
        for (int i = 0; i < 12; ++i) {
            QVERIFY(bank->add(QStringLiteral("Komentar nomor %1").arg(i)));
        }
        const QString path = folder->filePath(QStringLiteral("bank.json"));
        FeedbackBankManager* manager = openManager(path);
        QVERIFY(manager);
        const int heightBefore = manager->height();
        // Checks top-to-bottom order in the manager's coordinates: the list above the edit
        // buttons, those above the status line when it is shown, and all of them above the foot
        // row where "Impor…" sits; strict comparisons mean no overlap.
        const auto buttonsBelowTheList = [manager] {
            const QRect list(manager->listView()->mapTo(manager, QPoint()),
                             manager->listView()->size());
            const QRect buttons(manager->editButton()->mapTo(manager, QPoint()),
                                manager->editButton()->size());
            const QRect status(manager->statusText()->mapTo(manager, QPoint()),
                               manager->statusText()->size());
            const int foot = manager->importButton()->mapTo(manager, QPoint()).y();
            if (manager->statusText()->isHidden()) {
                return list.bottom() < buttons.top() && buttons.bottom() < foot;
            }
            return list.bottom() < buttons.top() && buttons.bottom() < status.top() &&
                   status.bottom() < foot;
        };
        QVERIFY(buttonsBelowTheList());
        QTest::mouseClick(manager->exportButton(), Qt::LeftButton);
        QTRY_COMPARE(manager->statusText()->text(), QStringLiteral("Bank komentar diekspor."));
        QVERIFY(manager->statusText()->isVisible());
        // The manager grows to make room for the status line.
        QTRY_VERIFY(manager->height() > heightBefore);
        QVERIFY(buttonsBelowTheList());
        // The list is not pushed below its minimum height either.
        QVERIFY(manager->listView()->height() >= manager->listView()->minimumHeight());
    }

    // ---- end to end

    // A comment saved from one logbook is inserted into the next and arrives at the server
    // as that grade's "catatan".
    void commentTravelsToTheNextGrade() {
        // The demo shell works against the demo server, whose request count is checked at the end.
        QVERIFY(showDemoMentorShell());
        state().selectPage(2);
        state().setLogbookFilter(LogbookFilter::pending);
        auto* page = qobject_cast<LogbookPage*>(shell->page(PageId::logbooks));
        QVERIFY(page);
        const QList<WindowsLogbook> waiting = page->logbooks();
        // Two pending logbooks are needed: the comment is saved while grading the first and used
        // on the second.
        QVERIFY(waiting.size() >= 2);
        state().startReviewLogbook(waiting.at(0));
        ReviewSheet* sheet = nullptr;
        QTRY_VERIFY((sheet = window->findChild<ReviewSheet*>()));
        QTRY_COMPARE(QApplication::focusWidget(), sheet->noteEdit());

        const QString comment = QStringLiteral("Dokumentasi rapi; lampirkan foto hasil kerja.");
        QTest::keyClicks(sheet->noteEdit(), comment);
        // In the real shell ⌘⇧K shows a Toast widget, checked here by its message.
        QTest::keyClick(sheet->noteEdit(), Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_VERIFY(window->findChild<Toast*>());
        QCOMPARE(window->findChild<Toast*>()->message(),
                 QStringLiteral("Komentar disimpan ke bank"));
        // ⌘Return submits the grade, and the sheet moves on to the next pending logbook; up to ten
        // seconds are allowed for that and for the refresh.
        QTest::keyClick(sheet->noteEdit(), Qt::Key_Return, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(sheet->logbook().id == waiting.at(1).id, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!state().refreshing(), 10000);

        // The next logbook: ⌘K, Return, saved, by the keyboard alone; the comment takes the
        // place of the selected feedback it had.
        sheet->noteEdit()->setFocus();
        QTest::keyClick(sheet->noteEdit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(sheet->noteEdit(), Qt::Key_K, Qt::ControlModifier);
        FeedbackBankPopup* popup = nullptr;
        QTRY_VERIFY((popup = window->findChild<FeedbackBankPopup*>()));
        QTRY_COMPARE(QApplication::focusWidget(), popup->searchField());
        // The search is in lower case while the comment starts with a capital.
        QTest::keyClicks(popup->searchField(), QStringLiteral("dokumentasi"));
        QTest::keyClick(popup->searchField(), Qt::Key_Return);
        QTRY_VERIFY(!window->findChild<FeedbackBankPopup*>());
        QCOMPARE(sheet->noteEdit()->toPlainText(), comment);
        QTRY_COMPARE(QApplication::focusWidget(), sheet->noteEdit());
        QTest::keyClick(sheet->noteEdit(), Qt::Key_Return, Qt::ControlModifier);
        // After the second grade the sheet either moves to yet another logbook or is gone.
        QTRY_VERIFY_WITH_TIMEOUT(
            sheet->logbook().id != waiting.at(1).id || !window->findChild<ReviewSheet*>(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!state().refreshing(), 10000);
        // Exactly two grade requests reached the demo server, one per submitted logbook.
        QCOMPARE(demo->requestCount(QStringLiteral("logbook/nilai/")), 2);
        const auto stored =
            std::find_if(state().logbooks().cbegin(), state().logbooks().cend(),
                         [id = waiting.at(1).id](const WindowsLogbook& l) { return l.id == id; });
        QVERIFY(stored != state().logbooks().cend());
        // The second logbook's stored note is exactly the inserted comment.
        QCOMPARE(stored->note, std::optional<QString>(comment));
        // The one insertion counts as one use; saving the comment did not add any.
        QCOMPARE(state().feedbackBank()->comments().first().uses, qint64(1));
    }

    // ---- the look

    void popupManagerAndDraftFollowTheAppearance_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    // The popup, the manager and a restored draft on the theme's colours; KESTREL_RENDER_DIR
    // keeps the pictures for review.
    void popupManagerAndDraftFollowTheAppearance() {
        QFETCH(bool, dark);
        QApplication::setPalette(dark ? darkPalette() : lightPalette());
        // Lets the palette change reach the widgets before anything is built.
        QCoreApplication::processEvents();
        FeedbackBank& bank = openBank();
        QVERIFY(bank.add(QStringLiteral("Analisis sudah tepat dan didukung data stok yang lengkap; "
                                        "pertahankan cara kerja ini pada rekap berikutnya.")));
        QVERIFY(bank.add(QStringLiteral("Perlu réview ulang pada bagian kesimpulan.")));
        QVERIFY(bank.add(QStringLiteral("Lampirkan foto hasil kerja.")));
        // Drafts for account 7, in a folder beside the comments.
        ReviewDraftStore drafts(7, folder->path() + u"/drafts"_qs);
        awaitTask(drafts.load());
        ReviewDraft draft;
        // logbookId 1 is the id of sample(1), the logbook the sheet opens, so the sheet finds this
        // draft and restores it.
        draft.logbookId = 1;
        draft.grade = QStringLiteral("A");
        draft.rating = 5;
        draft.note = QStringLiteral("Laporan rapi dan lengkap.");
        draft.baseStatus = QStringLiteral("Menunggu Review");
        drafts.put(draft);
        ReviewSheet* sheet = openSheet(&drafts);
        QVERIFY(sheet);
        // Waits until the sheet carries no graphics effect, so colours and grabs are taken without
        // one.
        QTRY_VERIFY(!sheet->graphicsEffect());
        QVERIFY(sheet->draftNotice()->isVisible());
        const QString dir = qEnvironmentVariable("KESTREL_RENDER_DIR");
        const QString tag = QString::fromUtf8(QTest::currentDataTag());
        // Saves a grab named like "bank-popup-dark.png" only when KESTREL_RENDER_DIR is set,
        // making the folder first; otherwise it does nothing.
        const auto save = [&](const QString& name) {
            if (!dir.isEmpty()) {
                QDir().mkpath(dir);
                sheetWindow->grab().save(dir + u"/"_qs + name + u"-"_qs + tag + u".png"_qs);
            }
        };
        // The draft notice is dark exactly when the dark palette is in use.
        QCOMPARE(isDark(sheet->draftNotice()), dark);
        QCOMPARE(sheet->noteEdit()->toPlainText(), QStringLiteral("Laporan rapi dan lengkap."));
        save(u"draft-restored"_qs);

        QTest::mouseClick(sheet->bankButton(), Qt::LeftButton);
        FeedbackBankPopup* popup = nullptr;
        QTRY_VERIFY((popup = sheetWindow->findChild<FeedbackBankPopup*>()));
        QTRY_VERIFY(!popup->graphicsEffect());
        const QImage popupImage = popup->grab().toImage();
        // A point in the middle, three pixels above where the bottom shadow margin begins, lies
        // inside the panel and must have exactly the surface colour.
        QCOMPARE(popupImage.pixelColor(popup->width() / 2,
                                       popup->height() - FeedbackBankPopup::shadowMargin - 3),
                 surface(popup));
        save(u"bank-popup"_qs);

        QTest::mouseClick(popup->manageButton(), Qt::LeftButton);
        FeedbackBankManager* manager = nullptr;
        QTRY_VERIFY((manager = sheetWindow->findChild<FeedbackBankManager*>()));
        QTRY_VERIFY(!manager->graphicsEffect());
        save(u"bank-manager"_qs);
    }

private:
    // Makes a store for account 7 in this test's folder, replacing any earlier one, and waits for
    // it to load; the sheet and manager use this same object.
    FeedbackBank& openBank() {
        bank = std::make_unique<FeedbackBank>(7, folder->path() + u"/comments"_qs);
        awaitTask(bank->load());
        return *bank;
    }

    // Every index in stored order, so textsOf(bank, allOf(bank)) gives the bank's texts newest
    // first.
    static QList<qsizetype> allOf(const FeedbackBank& bank) {
        QList<qsizetype> all;
        for (qsizetype i = 0; i < bank.comments().size(); ++i) {
            all << i;
        }
        return all;
    }

    // Texts at the given indexes, in the order given; used with ranked() as well as with allOf().
    static QStringList textsOf(const FeedbackBank& bank, const QList<qsizetype>& indexes) {
        QStringList texts;
        for (const qsizetype index : indexes) {
            texts << bank.comments().at(index).text;
        }
        return texts;
    }

    // Only visible labels count, so a label hidden along with its widget does not pass.
    static bool hasLabel(QWidget* root, const QString& text) {
        const auto labels = root->findChildren<QLabel*>();
        return std::any_of(labels.cbegin(), labels.cend(), [&text](const QLabel* label) {
            return label->text() == text && label->isVisible();
        });
    }

    // Null unless the topmost overlay has exactly this title, so QTRY_VERIFY on it waits for that
    // panel to come up.
    QWidget* topPanelNamed(const QString& title) const {
        ModalOverlay* top = ModalOverlay::topmost(sheetWindow.get());
        return top && top->title() == title ? top->panel() : nullptr;
    }

    // The window is made once and then reused, and it is made the active window so key clicks
    // reach the sheets and popups in it.
    void ensureWindow() {
        if (!sheetWindow) {
            sheetWindow = std::make_unique<MacosAccessibilityScope>(settings.get());
            sheetWindow->resize(1100, 860);
            sheetWindow->show();
            QApplication::setActiveWindow(sheetWindow.get());
        }
    }

    // A sheet on one logbook with the bank (and `drafts`), in a window of its own.
    ReviewSheet* openSheet(ReviewDraftStore* drafts = nullptr) {
        ensureWindow();
        // The sheet always shows sample(1) and grades through the no-op accept.
        auto* sheet = new ReviewSheet(sample(1), accept);
        ReviewWorkbench workbench;
        workbench.bank = bank.get();
        workbench.drafts = drafts;
        // Toasts from the sheet are collected in `toasts` instead of being shown.
        workbench.showToast = [this](const QString& message) { toasts << message; };
        sheet->setWorkbench(workbench);
        runSheet(sheet);
        // Returns null, after failing the check, if the window does not become active; callers
        // verify the result.
        CHECK_OR_RETURN(QVERIFY(QTest::qWaitForWindowActive(sheetWindow.get())), nullptr);
        return sheet;
    }

    // The manager on its own, its file dialog answering `path`.
    FeedbackBankManager* openManager(const QString& path) {
        ensureWindow();
        // The running task is kept in `running` so the manager stays open after this returns; the
        // dialog lambda ignores its arguments and yields `path` each time.
        running.emplace(runFeedbackBankManager(
            sheetWindow.get(), *bank,
            [path](QWidget*, bool) -> QCoro::Task<QString> { co_return path; }));
        FeedbackBankManager* manager = nullptr;
        CHECK_OR_RETURN(QTRY_VERIFY((manager = sheetWindow->findChild<FeedbackBankManager*>())),
                        nullptr);
        return manager;
    }

    // Made in init() and removed in cleanup(); every bank and draft file in a test lives inside
    // it.
    std::unique_ptr<QTemporaryDir> folder;
    // The store openBank() made; cleanup() resets it only after the sheet is closed.
    std::unique_ptr<FeedbackBank> bank;
    // Messages the sheet asked to show as toasts, in order; init() clears them.
    QStringList toasts;
};

// Creates the QApplication the widget tests need and runs each private slot with init() before and
// cleanup() after.
QTEST_MAIN(TestFeedbackBank)
#include "tst_feedback_bank.moc"
