#include "macos/components/buttons.h"
#include "macos/components/components.h"
#include "macos/overlays/modal_overlay.h"
#include "macos/overlays/toast.h"
#include "macos/pages/logbook_filter.h"
#include "macos/pages/logbook_list_model.h"
#include "macos/pages/logbook_page.h"
#include "macos/sheets/review_sheet.h"
#include "macos/shell/shell_actions.h"
#include "macos/shell/shell_content.h"
#include "macos/shell/shell_toolbar.h"
#include "macos/style/theme.h"
#include "support/logbook_samples.h"
#include "support/shell_fixture.h"
#include "support/task_outcome.h"
#include "support/widget_lookup.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QListView>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSlider>
#include <QTest>

#include <tuple>

#include <memory>
#include <optional>

using namespace std::chrono_literals;

namespace {

const QString gradePath = TestServer::apiPath(QStringLiteral("logbook/nilai/"));

// A logbook as the server sends it.
Json entry(int id, const char* title, const char* status, const char* grade = nullptr,
           const char* participantName = "Budi Santoso") {
    Json logbook{{"id", id},
                 {"title", title},
                 {"participant", participantName},
                 {"status", status},
                 {"date", "2024-05-02"},
                 {"summary", "Mencocokkan stok fisik dengan catatan sistem."}};
    if (grade) {
        logbook["grade"] = grade;
        logbook["field_rating"] = 4;
        logbook["note"] = "Sudah baik.";
    }
    return logbook;
}

// Five logbooks of two participants, in every letter case of "dinilai".
Json mixedLogbooks() {
    return Json::array(
        {entry(1, "Membuat API presensi", "menunggu_review"),
         entry(2, "Desain halaman profil", "Dinilai", "A", "Siti Aminah"),
         entry(3, "Menguji API presensi", "DINILAI", "c"),
         entry(4, "Rapat evaluasi mingguan", "menunggu_review", nullptr, "Siti Aminah"),
         entry(5, "Dokumentasi API", "dinilai", "B"),
         entry(6, "Menata ulang gudang", "Dinilai ulang", nullptr)});
}

QByteArray logbooksReply(const Json& list) {
    return replyBody(Json{{"logbooks", list}});
}

QStringList idsOf(const QList<WindowsLogbook>& list) {
    QStringList ids;
    for (const WindowsLogbook& logbook : list) {
        ids << QString::number(logbook.id);
    }
    return ids;
}

} // namespace

// Grading many logbooks in a row: the chips and the progress of "Review Logbook", moving
// between logbooks inside the sheet, the question before changed input is lost, "Simpan &
// berikutnya" and the notice of a logbook that changed on the server. The shell runs against
// the scripted TLS test server, and against the demo server end to end.
class TestGradingFlow : public QObject, ShellFixture {
    Q_OBJECT

private slots:
    void init() {
        setUp();
        QApplication::setPalette(lightPalette());
    }
    void cleanup() {
        closeSheet();
        tearDown();
        QApplication::setPalette(lightPalette());
    }

    // ---- the page

    // The chips count the loaded list and the progress reads the graded share; "dinilai"
    // counts in any letter case, and only as the whole status.
    void countsAndProgressOfTheLoadedList() {
        const LogbookPage* page = openLogbookPage(mixedLogbooks());
        QVERIFY(page);
        QCOMPARE(state().logbookCounts(), (LogbookCounts{6, 3}));
        QCOMPARE(chipTexts(page),
                 (QStringList{u"Semua (6)"_qs, u"Belum dinilai (3)"_qs, u"Dinilai (3)"_qs}));
        QCOMPARE(page->progressText()->text(), QStringLiteral("3 dari 6 dinilai"));
        QCOMPARE(page->progressLine()->value(), 3);
        QCOMPARE(page->progressLine()->maximum(), 6);
        QCOMPARE(page->progressLine()->accessibleName(), QStringLiteral("3 dari 6 dinilai"));
        QVERIFY(page->filterChip(LogbookFilter::all)->isChecked());
        QCOMPARE(page->model()->rowCount(), 6);

        // The search narrows the list, never the counts.
        state().setSearchText(QStringLiteral("siti"));
        QCOMPARE(page->model()->rowCount(), 2);
        QCOMPARE(chipTexts(page).first(), QStringLiteral("Semua (6)"));

        // An empty list: nothing graded out of nothing, and an empty track.
        server->on("GET", logbooksPath, ScriptedReply::json(200, logbooksReply(Json::array())));
        awaitTask(state().refresh());
        QCOMPARE(page->progressText()->text(), QStringLiteral("0 dari 0 dinilai"));
        QCOMPARE(page->progressLine()->value(), 0);
        QCOMPARE(chipTexts(page),
                 (QStringList{u"Semua (0)"_qs, u"Belum dinilai (0)"_qs, u"Dinilai (0)"_qs}));
        QVERIFY(page->isShowingEmptyState());
    }

    void filterAndSearchNarrowTogether_data() {
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("all") << int(LogbookFilter::all) << QString()
                             << QStringList{u"1"_qs, u"2"_qs, u"3"_qs, u"4"_qs, u"5"_qs, u"6"_qs};
        QTest::newRow("waiting") << int(LogbookFilter::pending) << QString()
                                 << QStringList{u"1"_qs, u"4"_qs, u"6"_qs};
        QTest::newRow("graded") << int(LogbookFilter::graded) << QString()
                                << QStringList{u"2"_qs, u"3"_qs, u"5"_qs};
        QTest::newRow("graded, searched by title")
            << int(LogbookFilter::graded) << QStringLiteral("  API ")
            << QStringList{u"3"_qs, u"5"_qs};
        QTest::newRow("waiting, searched by participant")
            << int(LogbookFilter::pending) << QStringLiteral("SITI") << QStringList{u"4"_qs};
        // The search finds "Dinilai ulang" by its status, the chip keeps it out.
        QTest::newRow("graded, searched by status")
            << int(LogbookFilter::graded) << QStringLiteral("dinilai")
            << QStringList{u"2"_qs, u"3"_qs, u"5"_qs};
        QTest::newRow("nothing matches")
            << int(LogbookFilter::pending) << QStringLiteral("desain") << QStringList{};
    }

    // The search narrows within the selected chip; the page and the sheet's list agree.
    void filterAndSearchNarrowTogether() {
        QFETCH(int, filter);
        QFETCH(QString, search);
        QFETCH(QStringList, ids);
        const LogbookPage* page = openLogbookPage(mixedLogbooks());
        QVERIFY(page);
        QTest::mouseClick(page->filterChip(LogbookFilter(filter)), Qt::LeftButton);
        QCOMPARE(state().logbookFilter(), LogbookFilter(filter));
        state().setSearchText(search);
        QCOMPARE(idsOf(state().listedLogbooks()), ids);
        QCOMPARE(idsOf(page->logbooks()), ids);
        QCOMPARE(page->isShowingEmptyState(), ids.isEmpty());
        if (ids.isEmpty()) {
            // The search is named: this is no empty inbox.
            QCOMPARE(page->emptyState()->title(),
                     u"Tidak ada hasil untuk “"_qs + search.trimmed() + u"”"_qs);
            QCOMPARE(page->emptyState()->message(),
                     u"Coba kata kunci lain atau periksa ejaannya."_qs);
        }
        for (const LogbookFilter each : logbookFilters()) {
            QCOMPARE(page->filterChip(each)->isChecked(), each == LogbookFilter(filter));
        }
    }

    // The chip stays through loads, page changes and a later session of the same shell, and
    // a new shell (the next sign-in) starts with "Semua".
    void filterLastsAsLongAsTheSession() {
        LogbookPage* page = openLogbookPage(mixedLogbooks());
        QVERIFY(page);
        QTest::mouseClick(page->filterChip(LogbookFilter::pending), Qt::LeftButton);
        QCOMPARE(idsOf(page->logbooks()), (QStringList{u"1"_qs, u"4"_qs, u"6"_qs}));

        Json reloaded = mixedLogbooks();
        reloaded[0] = entry(1, "Membuat API presensi", "dinilai", "A");
        reloaded.push_back(entry(7, "Laporan akhir", "menunggu_review"));
        server->on("GET", logbooksPath, ScriptedReply::json(200, logbooksReply(reloaded)));
        awaitTask(state().refresh());
        QCOMPARE(state().logbookFilter(), LogbookFilter::pending);
        QVERIFY(page->filterChip(LogbookFilter::pending)->isChecked());
        QCOMPARE(idsOf(page->logbooks()), (QStringList{u"4"_qs, u"6"_qs, u"7"_qs}));
        QCOMPARE(chipTexts(page),
                 (QStringList{u"Semua (7)"_qs, u"Belum dinilai (3)"_qs, u"Dinilai (4)"_qs}));

        state().selectPage(0);
        state().selectPage(2);
        AppSession renewed = shell->session();
        renewed.accessToken = QStringLiteral("akses-2");
        shell->setSession(renewed);
        QCOMPARE(state().logbookFilter(), LogbookFilter::pending);
        QCOMPARE(idsOf(page->logbooks()), (QStringList{u"4"_qs, u"6"_qs, u"7"_qs}));

        // The session ends: the gate builds a new shell for the next one.
        page = openLogbookPage(mixedLogbooks());
        QVERIFY(page);
        QCOMPARE(state().logbookFilter(), LogbookFilter::all);
        QVERIFY(page->filterChip(LogbookFilter::all)->isChecked());
        QCOMPARE(page->model()->rowCount(), 6);
    }

    // The chips are toggle buttons named by their whole text, reached with Tab and chosen
    // with Space or the arrow keys.
    void chipsAreKeyboardToggleButtons() {
        LogbookPage* page = openLogbookPage(mixedLogbooks());
        QVERIFY(page);
        activate();
        ToggleChip* all = page->filterChip(LogbookFilter::all);
        ToggleChip* pending = page->filterChip(LogbookFilter::pending);
        QAccessibleInterface* chip = QAccessible::queryAccessibleInterface(pending);
        QVERIFY(chip);
        QCOMPARE(chip->text(QAccessible::Name), QStringLiteral("Belum dinilai (3)"));
        QVERIFY(chip->state().checkable);
        QVERIFY(!chip->state().checked);
        QVERIFY(QAccessible::queryAccessibleInterface(all)->state().checked);
        QCOMPARE(
            QAccessible::queryAccessibleInterface(page->progressText())->text(QAccessible::Name),
            QStringLiteral("3 dari 6 dinilai"));

        // One stop for Tab, like a group of radio buttons: the selected chip; the arrow keys
        // move along the chips and choose.
        all->setFocus(Qt::TabFocusReason);
        QTest::keyClick(all, Qt::Key_Right);
        QTRY_COMPARE(state().logbookFilter(), LogbookFilter::pending);
        QCOMPARE(QApplication::focusWidget(), pending);
        QVERIFY(chip->state().checked);
        QTest::keyClick(pending, Qt::Key_Tab);
        QVERIFY(!qobject_cast<ToggleChip*>(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), pending);
        QTest::keyClick(pending, Qt::Key_Right);
        QTRY_COMPARE(state().logbookFilter(), LogbookFilter::graded);
        QCOMPARE(QApplication::focusWidget(), page->filterChip(LogbookFilter::graded));
        QCOMPARE(idsOf(page->logbooks()), (QStringList{u"2"_qs, u"3"_qs, u"5"_qs}));

        // From the toolbar the keyboard goes to the selected chip, then to the list, then on
        // to the sidebar: the page's scrolling column is no invisible stop on the way.
        IconButton* reload = shell->toolbar()->reloadButton();
        reload->setFocus(Qt::TabFocusReason);
        QTest::keyClick(reload, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), page->filterChip(LogbookFilter::graded));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), page->listView());
        QTest::keyClick(page->listView(), Qt::Key_Tab);
        QWidget* next = QApplication::focusWidget();
        QVERIFY(next);
        QVERIFY2(!qobject_cast<QScrollArea*>(next), next->metaObject()->className());
        QVERIFY(!shell->content()->isAncestorOf(next));
    }

    // ---- moving through the list

    // The header tells the place in the list; the buttons and "Simpan & berikutnya" follow
    // the ends.
    void positionAndTheEnds_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("position");
        QTest::addColumn<bool>("previous");
        QTest::addColumn<bool>("next");
        QTest::newRow("first") << 0 << u"1 dari 3"_qs << false << true;
        QTest::newRow("middle") << 1 << u"2 dari 3"_qs << true << true;
        QTest::newRow("last") << 2 << u"3 dari 3"_qs << true << false;
    }

    void positionAndTheEnds() {
        QFETCH(int, index);
        QFETCH(QString, position);
        QFETCH(bool, previous);
        QFETCH(bool, next);
        ReviewSheet* sheet = openSheet(records({31, 32, 33}), index);
        QVERIFY(sheet);
        QCOMPARE(sheet->positionText()->text(), position);
        QCOMPARE(sheet->previousButton()->isEnabled(), previous);
        QCOMPARE(sheet->nextButton()->isEnabled(), next);
        QCOMPARE(sheet->previousButton()->accessibleName(), QStringLiteral("Sebelumnya"));
        QCOMPARE(sheet->nextButton()->accessibleName(), QStringLiteral("Berikutnya"));
        // The keys as the platform names them.
#ifdef Q_OS_MACOS
        QCOMPARE(sheet->previousButton()->toolTip(), QStringLiteral("Logbook sebelumnya (⌘[)"));
        QCOMPARE(sheet->nextButton()->toolTip(), QStringLiteral("Logbook berikutnya (⌘])"));
        QCOMPARE(sheet->saveAndNextButton()->toolTip(), QStringLiteral("Simpan & berikutnya (⌘↩)"));
#else
        QCOMPARE(sheet->previousButton()->toolTip(), QStringLiteral("Logbook sebelumnya (Ctrl+[)"));
        QCOMPARE(sheet->nextButton()->toolTip(), QStringLiteral("Logbook berikutnya (Ctrl+])"));
        QCOMPARE(sheet->saveAndNextButton()->toolTip(),
                 QStringLiteral("Simpan & berikutnya (Ctrl+Return)"));
#endif
        QCOMPARE(sheet->saveAndNextButton()->isVisible(), next);
        QCOMPARE(QAccessible::queryAccessibleInterface(sheet->saveAndNextButton())
                     ->text(QAccessible::Name),
                 QStringLiteral("Simpan & berikutnya"));
        QVERIFY(sheet->saveButton()->isVisible());

        // A press at an end changes nothing.
        if (!previous) {
            QTest::mouseClick(sheet->previousButton(), Qt::LeftButton);
        }
        if (!next) {
            QTest::mouseClick(sheet->nextButton(), Qt::LeftButton);
        }
        QCOMPARE(sheet->positionText()->text(), position);
        QCOMPARE(sheet->logbook().id, qint64(31 + index));
    }

    // ⌘[ and ⌘] load the neighbours into the same sheet, with their own stored review.
    void keysMoveBetweenLogbooks() {
        QList<WindowsLogbook> list = records({41, 42, 43});
        list[1].grade = QStringLiteral("c");
        list[1].fieldRating = 2;
        list[1].note = QStringLiteral("Perlu lebih rinci.");
        list[1].summary = QStringLiteral("Menyusun laporan mingguan.");
        list[1].participantComment = QStringLiteral("Baik, akan saya perbaiki.");
        ReviewSheet* sheet = openSheet(list, 0);
        QVERIFY(sheet);
        activateSheetWindow();
        sheet->noteEdit()->setFocus();
        const QPointer<ReviewSheet> same(sheet);
        const QRect opened = sheet->geometry();

        QTest::keyClick(sheet->noteEdit(), Qt::Key_BracketRight, Qt::ControlModifier);
        QTRY_COMPARE(sheet->logbook().id, qint64(42));
        // The summary and the comment make the sheet taller; its top, with the buttons of its
        // header, stays where it was.
        QVERIFY(sheet->height() > opened.height());
        QCOMPARE(sheet->y(), opened.y());
        QCOMPARE(sheet->header()->title(), QStringLiteral("Review Logbook 42"));
        QCOMPARE(sheet->positionText()->text(), QStringLiteral("2 dari 3"));
        QCOMPARE(sheet->gradeBox()->currentText(), QStringLiteral("C — Cukup"));
        QCOMPARE(sheet->ratingText()->text(), QStringLiteral("2 / 5"));
        QCOMPARE(sheet->noteEdit()->toPlainText(), QStringLiteral("Perlu lebih rinci."));
        QVERIFY(hasLabel(sheet, QStringLiteral("Menyusun laporan mingguan.")));
        QVERIFY(hasLabel(sheet, QStringLiteral("Baik, akan saya perbaiki.")));
        QVERIFY(!sheet->state()->hasChanges());
        // The keyboard stays in the feedback.
        QCOMPARE(QApplication::focusWidget(), sheet->noteEdit());

        QTest::keyClick(sheet->noteEdit(), Qt::Key_BracketRight, Qt::ControlModifier);
        QTRY_COMPARE(sheet->logbook().id, qint64(43));
        QCOMPARE(sheet->gradeBox()->currentText(), QStringLiteral("B — Baik"));
        QVERIFY(!hasLabel(sheet, QStringLiteral("Baik, akan saya perbaiki.")));
        QVERIFY(!sheet->nextButton()->isEnabled());
        QTest::keyClick(sheet->noteEdit(), Qt::Key_BracketRight, Qt::ControlModifier);
        QCOMPARE(sheet->logbook().id, qint64(43));

        QTest::keyClick(sheet->noteEdit(), Qt::Key_BracketLeft, Qt::ControlModifier);
        QTest::keyClick(sheet->noteEdit(), Qt::Key_BracketLeft, Qt::ControlModifier);
        QTRY_COMPARE(sheet->logbook().id, qint64(41));
        QCOMPARE(sheet->geometry(), opened);
        QVERIFY(same);
        QVERIFY(server->requestsTo(gradePath).isEmpty());
    }

    // ---- unsaved input

    void unsavedInputIsAskedAbout_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("input");
        for (const char* way : {"Berikutnya", "Sebelumnya", "⌘]", "⌘[", "Batal", "close", "Esc"}) {
            for (const char* input : {"grade", "rating", "feedback"}) {
                QTest::addRow("%s, %s", way, input)
                    << QString::fromUtf8(way) << QString::fromUtf8(input);
            }
        }
    }

    // Every way away from changed input asks first: "Batal" stays with the input as it was,
    // "Buang perubahan" goes.
    void unsavedInputIsAskedAbout() {
        QFETCH(QString, way);
        QFETCH(QString, input);
        auto result = std::make_shared<std::optional<bool>>();
        ReviewSheet* sheet = openSheet(records({51, 52, 53}), 1, result);
        QVERIFY(sheet);
        activateSheetWindow();
        sheet->noteEdit()->setFocus();
        if (input == u"grade") {
            sheet->gradeBox()->setCurrentIndex(4);
        } else if (input == u"rating") {
            sheet->ratingSlider()->setValue(0);
        } else {
            QTest::keyClicks(sheet->noteEdit(), QStringLiteral("Kurang rinci"));
        }
        QVERIFY(sheet->state()->hasChanges());
        const QString grade = sheet->gradeBox()->currentText();
        const QString rating = sheet->ratingText()->text();
        const QString note = sheet->noteEdit()->toPlainText();

        const auto leave = [&] {
            if (way == u"Berikutnya") {
                QTest::mouseClick(sheet->nextButton(), Qt::LeftButton);
            } else if (way == u"Sebelumnya") {
                QTest::mouseClick(sheet->previousButton(), Qt::LeftButton);
            } else if (way == u"⌘]") {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_BracketRight,
                                Qt::ControlModifier);
            } else if (way == u"⌘[") {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_BracketLeft,
                                Qt::ControlModifier);
            } else if (way == u"Batal") {
                QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
            } else if (way == u"close") {
                QTest::mouseClick(sheet->header()->closeButton(), Qt::LeftButton);
            } else {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            }
        };

        leave();
        QWidget* alert = nullptr;
        QTRY_VERIFY((alert = alertPanel()));
        QVERIFY(hasLabel(alert, QStringLiteral("Penilaian belum disimpan")));
        QVERIFY(hasLabel(alert, QStringLiteral("Perubahan pada logbook ini akan hilang.")));
        QVERIFY(visibleButton(alert, QStringLiteral("Buang perubahan")));
        // While it asks, the sheet's keys do nothing.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_BracketRight, Qt::ControlModifier);
        QTest::mouseClick(visibleButton(alert, QStringLiteral("Batal")), Qt::LeftButton);
        QTRY_VERIFY(!alertPanel());
        QCOMPARE(sheet->logbook().id, qint64(52));
        QCOMPARE(sheet->gradeBox()->currentText(), grade);
        QCOMPARE(sheet->ratingText()->text(), rating);
        QCOMPARE(sheet->noteEdit()->toPlainText(), note);
        QVERIFY(!*result);
        // Once the question is over, the keyboard is back where it was in the sheet.
        QTRY_VERIFY(!sheet->isAsking());
        QWidget* keyboard =
            way == u"Batal" ? static_cast<QWidget*>(sheet->cancelButton()) : sheet->noteEdit();
        QTRY_COMPARE(QApplication::focusWidget(), keyboard);

        leave();
        QTRY_VERIFY((alert = alertPanel()));
        QTest::mouseClick(visibleButton(alert, QStringLiteral("Buang perubahan")), Qt::LeftButton);
        if (way.contains(u"]") || way == u"Berikutnya") {
            QTRY_COMPARE(sheet->logbook().id, qint64(53));
        } else if (way.contains(u"[") || way == u"Sebelumnya") {
            QTRY_COMPARE(sheet->logbook().id, qint64(51));
        } else {
            QTRY_VERIFY(*result);
            QCOMPARE(**result, false);
            QTRY_VERIFY(!sheetWindow->findChild<ReviewSheet*>());
            return;
        }
        // The neighbour opens with its own stored review; nothing typed came along.
        QVERIFY(!sheet->state()->hasChanges());
        QCOMPARE(sheet->noteEdit()->toPlainText(), QString());
        QVERIFY(server->requestsTo(gradePath).isEmpty());
    }

    // Input that reads as it was opened is no change: nothing is asked.
    void keyboardReachesEveryInputOfTheSheet() {
        ReviewSheet* sheet = openSheet(records({71, 72}), 0);
        QVERIFY(sheet);
        activateSheetWindow();
        sheet->cancelButton()->setFocus(Qt::TabFocusReason);
        QList<QWidget*> chain;
        for (int i = 0; i < 16 && chain.value(chain.size() - 1) != sheet->cancelButton(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            chain << QApplication::focusWidget();
        }
        // Tab goes round the sheet's controls and back to "Batal", through every input and
        // with no stop on a widget that shows nothing (the form's scroll area).
        QCOMPARE(chain.last(), static_cast<QWidget*>(sheet->cancelButton()));
        for (QWidget* input : {static_cast<QWidget*>(sheet->gradeBox()),
                               static_cast<QWidget*>(sheet->ratingSlider()),
                               static_cast<QWidget*>(sheet->noteEdit())}) {
            QVERIFY(chain.contains(input));
        }
        for (QWidget* stop : chain) {
            QVERIFY2(!stop->inherits("QAbstractScrollArea") || stop == sheet->noteEdit(),
                     stop->metaObject()->className());
        }
    }

    void unchangedInputLeavesAtOnce() {
        QList<WindowsLogbook> list = records({61, 62});
        list[0].note = QStringLiteral("Catatan lama");
        auto result = std::make_shared<std::optional<bool>>();
        ReviewSheet* sheet = openSheet(list, 0, result);
        QVERIFY(sheet);
        // Changed and changed back, and a slider stop that still reads 4 / 5.
        sheet->gradeBox()->setCurrentIndex(0);
        sheet->gradeBox()->setCurrentIndex(1);
        sheet->ratingSlider()->setValue(sheet->ratingSlider()->value() - 1);
        QCOMPARE(sheet->ratingText()->text(), QStringLiteral("4 / 5"));
        QVERIFY(!sheet->state()->hasChanges());
        QTest::mouseClick(sheet->nextButton(), Qt::LeftButton);
        QCOMPARE(sheet->logbook().id, qint64(62));
        QVERIFY(!alertPanel());
        QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(*result);
        QCOMPARE(**result, false);
    }

    // ---- save and go on

    void saveAndNextStoresOneGradeAndShowsTheNext_data() {
        QTest::addColumn<bool>("byKeys");
        QTest::newRow("button") << false;
        QTest::newRow("⌘Return") << true;
    }

    // One grade request for the logbook on screen, the toast, a reload, and the next logbook
    // of the list as it was before the reload in the same sheet.
    void saveAndNextStoresOneGradeAndShowsTheNext() {
        QFETCH(bool, byKeys);
        LogbookPage* page = openLogbookPage(mixedLogbooks());
        QVERIFY(page);
        server->on("POST", gradePath, ScriptedReply::json(200, R"({"success":true})"));
        // After the grade the server reads logbook 1 as graded: the waiting list loses it.
        Json after = mixedLogbooks();
        after[0] = entry(1, "Membuat API presensi", "dinilai", "A");
        server->on("GET", logbooksPath, ScriptedReply::json(200, logbooksReply(after)));
        QTest::mouseClick(page->filterChip(LogbookFilter::pending), Qt::LeftButton);
        const qsizetype loadsBefore = server->requestsTo(logbooksPath).size();

        ReviewSheet* sheet = reviewRow(page, 0);
        QVERIFY(sheet);
        QCOMPARE(sheet->logbook().id, qint64(1));
        QCOMPARE(sheet->positionText()->text(), QStringLiteral("1 dari 3"));
        sheet->gradeBox()->setCurrentIndex(0);
        sheet->noteEdit()->setFocus();
        QTest::keyClicks(sheet->noteEdit(), QStringLiteral("  Rapi. "));
        if (byKeys) {
            activate();
            QTest::keyClick(sheet->noteEdit(), Qt::Key_Return, Qt::ControlModifier);
        } else {
            QTest::mouseClick(sheet->saveAndNextButton(), Qt::LeftButton);
        }
        QVERIFY(sheet->state()->saving());
        QCOMPARE(sheet->saveButton()->text(), QStringLiteral("Menyimpan..."));
        QVERIFY(!sheet->saveAndNextButton()->isEnabled());
        QVERIFY(!sheet->nextButton()->isEnabled());

        QTRY_COMPARE(sheet->logbook().id, qint64(4));
        QVERIFY(!sheet->state()->saving());
        const QList<RecordedRequest> grades = server->requestsTo(gradePath);
        QCOMPARE(grades.size(), qsizetype(1));
        QCOMPARE(grades[0].json()["logbook_id"].get<qint64>(), qint64(1));
        QCOMPARE(grades[0].json()["nilai"].get<std::string>(), std::string("A"));
        QCOMPARE(grades[0].json()["catatan"].get<std::string>(), std::string("Rapi."));
        auto* toast = window->findChild<Toast*>();
        QVERIFY(toast);
        QCOMPARE(toast->message(), QStringLiteral("Penilaian tersimpan"));
        QVERIFY(window->findChild<ReviewSheet*>() == sheet);
        QCOMPARE(sheet->noteEdit()->toPlainText(), QString());
        QVERIFY(!sheet->errorNotice()->isVisible());

        // The reload: the page's counts follow, and the sheet's place is in the new list.
        QTRY_COMPARE(server->requestsTo(logbooksPath).size(), loadsBefore + 1);
        QTRY_VERIFY(!state().refreshing());
        QCOMPARE(chipTexts(page).at(1), QStringLiteral("Belum dinilai (2)"));
        QCOMPARE(page->progressText()->text(), QStringLiteral("4 dari 6 dinilai"));
        QCOMPARE(sheet->positionText()->text(), QStringLiteral("1 dari 2"));
        QVERIFY(!sheet->outdatedNotice()->isVisible());
        QCOMPARE(server->requestsTo(gradePath).size(), qsizetype(1));
    }

    // A grade stored while a load runs gets a load of its own after it: the running one may
    // have been answered before the grade.
    void gradeStoredDuringALoadIsLoadedAfterIt() {
        LogbookPage* page = openLogbookPage(mixedLogbooks());
        QVERIFY(page);
        server->on("POST", gradePath, ScriptedReply::json(200, R"({"success":true})"));
        ReviewSheet* sheet = reviewRow(page, 0);
        QVERIFY(sheet);
        server->on("GET", logbooksPath,
                   ScriptedReply::json(200, logbooksReply(mixedLogbooks())).after(300ms));
        const qsizetype loadsBefore = server->requestsTo(logbooksPath).size();
        state().refreshTimerTick();
        QVERIFY(state().refreshing());
        sheet->noteEdit()->setPlainText(QStringLiteral("Rapi."));
        QTest::mouseClick(sheet->saveAndNextButton(), Qt::LeftButton);
        // On to the next logbook still waiting for a grade (2 and 3 are graded).
        QTRY_COMPARE(sheet->logbook().id, qint64(4));
        QTRY_COMPARE(server->requestsTo(logbooksPath).size(), loadsBefore + 2);
        QTRY_VERIFY(!state().refreshing());
    }

    // A refused grade stays on its logbook with everything as it was, the message under the
    // form, no toast and no reload.
    void failedSaveAndNextStays() {
        LogbookPage* page = openLogbookPage(mixedLogbooks());
        QVERIFY(page);
        server->on("POST", gradePath,
                   ScriptedReply::json(
                       403, R"({"success":false,"message":"Logbook ini bukan milik Anda."})"));
        ReviewSheet* sheet = reviewRow(page, 0);
        QVERIFY(sheet);
        const qsizetype loadsBefore = server->requestsTo(logbooksPath).size();
        sheet->gradeBox()->setCurrentIndex(3);
        sheet->ratingSlider()->setValue(12);
        sheet->noteEdit()->setPlainText(QStringLiteral("Perlu lebih teliti."));
        QTest::mouseClick(sheet->saveAndNextButton(), Qt::LeftButton);
        QTRY_VERIFY(!sheet->state()->saving());
        QCOMPARE(sheet->logbook().id, qint64(1));
        QVERIFY(sheet->errorNotice()->isVisible());
        QCOMPARE(sheet->errorNotice()->message(), QStringLiteral("Logbook ini bukan milik Anda."));
        QCOMPARE(sheet->gradeBox()->currentText(), QStringLiteral("D — Kurang"));
        QCOMPARE(sheet->ratingSlider()->value(), 12);
        QCOMPARE(sheet->noteEdit()->toPlainText(), QStringLiteral("Perlu lebih teliti."));
        QCOMPARE(sheet->positionText()->text(), QStringLiteral("1 dari 6"));
        QVERIFY(sheet->saveAndNextButton()->isEnabled());
        QCOMPARE(server->requestsTo(gradePath).size(), qsizetype(1));
        QVERIFY(!window->findChild<Toast*>());
        QVERIFY(!state().refreshing());
        QCOMPARE(server->requestsTo(logbooksPath).size(), loadsBefore);

        // A blank feedback is refused before anything is sent, as with "Simpan penilaian".
        sheet->noteEdit()->setPlainText(QStringLiteral("   "));
        QTest::mouseClick(sheet->saveAndNextButton(), Qt::LeftButton);
        QCOMPARE(sheet->errorNotice()->message(), QStringLiteral("Feedback mentor wajib diisi."));
        QCOMPARE(server->requestsTo(gradePath).size(), qsizetype(1));
        QCOMPARE(sheet->logbook().id, qint64(1));
    }

    // "Simpan & berikutnya" goes on to the next logbook in the page's order that still waits
    // for a grade, past the graded ones, while ⌘] goes to the neighbour; after the last one
    // waiting it is not offered.
    void saveAndNextGoesToTheNextNotYetGraded() {
        LogbookPage* page = openLogbookPage(mixedLogbooks());
        QVERIFY(page);
        server->on("POST", gradePath, ScriptedReply::json(200, R"({"success":true})"));
        ReviewSheet* sheet = reviewRow(page, 0);
        QVERIFY(sheet);
        QCOMPARE(sheet->logbook().id, qint64(1));

        // The neighbour is graded: ⌘] goes there all the same, and back.
        activate();
        QTest::keyClick(sheet->noteEdit(), Qt::Key_BracketRight, Qt::ControlModifier);
        QTRY_COMPARE(sheet->logbook().id, qint64(2));
        QVERIFY(sheet->saveAndNextButton()->isVisible());
        QTest::keyClick(sheet->noteEdit(), Qt::Key_BracketLeft, Qt::ControlModifier);
        QTRY_COMPARE(sheet->logbook().id, qint64(1));

        sheet->noteEdit()->setPlainText(QStringLiteral("Rapi."));
        QTest::mouseClick(sheet->saveAndNextButton(), Qt::LeftButton);
        QTRY_COMPARE(sheet->logbook().id, qint64(4));
        QTRY_VERIFY(!state().refreshing());
        // 5 is graded; "Dinilai ulang" (6) is not a graded status.
        sheet->noteEdit()->setPlainText(QStringLiteral("Lengkap."));
        QTest::mouseClick(sheet->saveAndNextButton(), Qt::LeftButton);
        QTRY_COMPARE(sheet->logbook().id, qint64(6));
        QTRY_VERIFY(!state().refreshing());
        // Nothing after it waits: only "Simpan penilaian".
        QVERIFY(!sheet->saveAndNextButton()->isVisible());
        QTest::keyClick(sheet->noteEdit(), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(sheet->logbook().id, qint64(6));
        QVERIFY(!sheet->state()->saving());
        QCOMPARE(server->requestsTo(gradePath).size(), qsizetype(2));
    }

    // The rating's slider moves a whole point with the keys (arrows and page keys; Home and
    // End to 1 and 5), and keeps its 15 stops for the mouse.
    void ratingKeysMoveWholePoints() {
        ReviewSheet* sheet = openSheet(records({81, 82}), 0);
        QVERIFY(sheet);
        activateSheetWindow();
        QSlider* slider = sheet->ratingSlider();
        slider->setFocus(Qt::TabFocusReason);
        QCOMPARE(sheet->ratingText()->text(), QStringLiteral("4 / 5"));
        const struct {
            Qt::Key key;
            const char* rating;
        } presses[] = {
            {Qt::Key_Right, "5 / 5"}, {Qt::Key_Right, "5 / 5"},    {Qt::Key_Left, "4 / 5"},
            {Qt::Key_Down, "3 / 5"},  {Qt::Key_PageDown, "2 / 5"}, {Qt::Key_Up, "3 / 5"},
            {Qt::Key_Home, "1 / 5"},  {Qt::Key_End, "5 / 5"},      {Qt::Key_PageUp, "5 / 5"}};
        for (const auto& press : presses) {
            QTest::keyClick(slider, press.key);
            QCOMPARE(sheet->ratingText()->text(), QString::fromUtf8(press.rating));
            QCOMPARE(slider->accessibleDescription(), QString::fromUtf8(press.rating));
        }
        QTest::keyClick(slider, Qt::Key_Home);
        QTest::keyClick(slider, Qt::Key_Right);
        QCOMPARE(sheet->ratingText()->text(), QStringLiteral("2 / 5"));
        QCOMPARE(sheet->state()->roundedRating(), qint64(2));
        // The mouse still has every stop.
        QCOMPARE(slider->maximum() - slider->minimum() + 1, ReviewSheetState::ratingStops);
        slider->setValue(1);
        QCOMPARE(sheet->ratingText()->text(), QStringLiteral("1 / 5"));
        slider->setValue(9);
        QCOMPARE(sheet->ratingText()->text(), QStringLiteral("4 / 5"));
    }

    // Tab goes through the sheet as it stands on screen: the header's buttons, then the form
    // from top to bottom (the report, the evidence, the grade, the rating, the bank, the
    // feedback, the participant's comment), then the buttons at the foot, left to right.
    void tabFollowsTheScreen() {
        QList<WindowsLogbook> list = records({90, 91, 92});
        list[1].summary = QStringLiteral("Mencocokkan stok.");
        list[1].participantComment = QStringLiteral("Terima kasih.");
        list[1].evidenceFiles = {
            WindowsEvidenceFile{
                QStringLiteral("foto-1.png"), QStringLiteral("https://x/1.png"), {}, {}},
            WindowsEvidenceFile{
                QStringLiteral("foto-2.png"), QStringLiteral("https://x/2.png"), {}, {}}};
        list[2].evidenceFiles = {WindowsEvidenceFile{
            QStringLiteral("foto-3.png"), QStringLiteral("https://x/3.png"), {}, {}}};
        ReviewSheet* sheet = openSheet(list, 1);
        QVERIFY(sheet);
        activateSheetWindow();
        QWidget* first = sheet->previousButton();
        first->setFocus(Qt::TabFocusReason);
        QList<QWidget*> ring{first};
        for (int i = 0; i < 40; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            if (QApplication::focusWidget() == first) {
                break;
            }
            ring << QApplication::focusWidget();
        }
        QCOMPARE(QApplication::focusWidget(), first);
        // Where each stop stands: in the header, in the form (as laid out, not as scrolled),
        // or at the foot.
        auto* scroll = sheet->findChild<QScrollArea*>();
        QVERIFY(scroll);
        const auto place = [&](QWidget* stop) {
            if (sheet->header()->isAncestorOf(stop)) {
                const QPoint at = stop->mapTo(sheet->header(), QPoint());
                return std::tuple{0, at.y(), at.x()};
            }
            if (scroll->widget()->isAncestorOf(stop)) {
                const QPoint at = stop->mapTo(scroll->widget(), QPoint());
                return std::tuple{1, at.y(), at.x()};
            }
            const QPoint at = stop->mapTo(sheet, QPoint());
            return std::tuple{2, at.y(), at.x()};
        };
        for (qsizetype i = 1; i < ring.size(); ++i) {
            const auto [areaBefore, yBefore, xBefore] = place(ring.at(i - 1));
            const auto [area, y, x] = place(ring.at(i));
            // Further down, or to the right within the same row (its top above the middle of
            // the stop before).
            const bool sameRow = area == areaBefore && y < yBefore + ring.at(i - 1)->height() / 2 &&
                                 yBefore < y + ring.at(i)->height() / 2;
            const bool onward = area > areaBefore || (sameRow && x > xBefore) ||
                                (area == areaBefore && !sameRow && y > yBefore);
            QVERIFY2(
                onward,
                qPrintable(QStringLiteral("%1 (%2, %3) before %4 (%5, %6)")
                               .arg(QString::fromLatin1(ring.at(i - 1)->metaObject()->className()))
                               .arg(yBefore)
                               .arg(xBefore)
                               .arg(QString::fromLatin1(ring.at(i)->metaObject()->className()))
                               .arg(y)
                               .arg(x)));
        }
        const auto indexOf = [&ring](const QWidget* widget) {
            return ring.indexOf(const_cast<QWidget*>(widget));
        };
        QCOMPARE(indexOf(sheet->nextButton()), 1);
        QCOMPARE(indexOf(sheet->header()->closeButton()), 2);
        QVERIFY(indexOf(sheet->gradeBox()) < indexOf(sheet->ratingSlider()));
        QVERIFY(indexOf(sheet->ratingSlider()) < indexOf(sheet->noteEdit()));
        QVERIFY(indexOf(sheet->noteEdit()) < indexOf(sheet->cancelButton()));
        QVERIFY(indexOf(sheet->cancelButton()) < indexOf(sheet->saveAndNextButton()));
        QCOMPARE(indexOf(sheet->saveButton()), ring.size() - 1);
        // The evidence cards come between the report and the grade.
        const auto cards = sheet->evidenceList()->findChildren<HoverCard*>();
        QCOMPARE(cards.size(), 2);
        QVERIFY(indexOf(cards.at(0)) > indexOf(sheet->header()->closeButton()));
        QVERIFY(indexOf(cards.at(0)) < indexOf(cards.at(1)));
        QVERIFY(indexOf(cards.at(1)) < indexOf(sheet->gradeBox()));

        // The parts of the next logbook take their places too: its evidence comes right after
        // the header.
        QTest::mouseClick(sheet->nextButton(), Qt::LeftButton);
        QTRY_COMPARE(sheet->logbook().id, qint64(92));
        sheet->header()->closeButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* afterHeader = QApplication::focusWidget();
        QVERIFY(sheet->evidenceList()->isAncestorOf(afterHeader));
        QVERIFY(afterHeader->mapTo(scroll->widget(), QPoint()).y() <
                sheet->gradeBox()->mapTo(scroll->widget(), QPoint()).y());
    }

    // ---- a logbook that changed meanwhile

    void changedOnTheServerIsSaid_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("notice");
        QTest::newRow("nothing") << u"nothing"_qs << false;
        QTest::newRow("status") << u"status"_qs << true;
        QTest::newRow("grade") << u"grade"_qs << true;
        QTest::newRow("removed") << u"removed"_qs << true;
        QTest::newRow("title only") << u"title"_qs << false;
    }

    // After a load the sheet says so when the logbook on screen now reads another status or
    // grade, or is gone; the input stays, and moving on clears the notice.
    void changedOnTheServerIsSaid() {
        QFETCH(QString, change);
        QFETCH(bool, notice);
        LogbookPage* page = openLogbookPage(mixedLogbooks());
        QVERIFY(page);
        ReviewSheet* sheet = reviewRow(page, 2);
        QVERIFY(sheet);
        QCOMPARE(sheet->logbook().id, qint64(3));
        QVERIFY(!sheet->outdatedNotice()->isVisible());
        const QString storedNote = sheet->noteEdit()->toPlainText();
        sheet->noteEdit()->setPlainText(QStringLiteral("Sedang saya tulis"));

        Json reloaded = mixedLogbooks();
        if (change == u"status") {
            reloaded[2]["status"] = "revisi";
        } else if (change == u"grade") {
            reloaded[2]["grade"] = "A";
        } else if (change == u"removed") {
            reloaded.erase(2);
        } else if (change == u"title") {
            reloaded[2]["title"] = "Menguji API presensi (revisi)";
        }
        server->on("GET", logbooksPath, ScriptedReply::json(200, logbooksReply(reloaded)));
        awaitTask(state().refresh());
        QCOMPARE(sheet->outdatedNotice()->isVisible(), notice);
        QCOMPARE(sheet->outdatedNotice()->message(),
                 QStringLiteral("Logbook ini telah diperbarui."));
        QVERIFY(!sheet->outdatedNotice()->isError());
        if (notice) {
            // It stands above the form.
            QVERIFY(sheet->outdatedNotice()->mapTo(sheet, QPoint()).y() <
                    sheet->gradeBox()->mapTo(sheet, QPoint()).y());
        }
        QCOMPARE(sheet->logbook().id, qint64(3));
        QCOMPARE(sheet->noteEdit()->toPlainText(), QStringLiteral("Sedang saya tulis"));
        QCOMPARE(sheet->positionText()->text(), QStringLiteral("3 dari 6"));

        sheet->noteEdit()->setPlainText(storedNote);
        QTest::mouseClick(sheet->nextButton(), Qt::LeftButton);
        QTRY_COMPARE(sheet->logbook().id, qint64(4));
        QVERIFY(!sheet->outdatedNotice()->isVisible());
        QCOMPARE(sheet->positionText()->text(),
                 change == u"removed" ? QStringLiteral("3 dari 5") : QStringLiteral("4 dari 6"));
    }

    // ---- end to end

    // A mentor grades three waiting logbooks in a row from "Belum dinilai" against the demo
    // server, by mouse and by keys, without closing the sheet until the last one.
    void mentorGradesThreeInARowOnTheDemoServer() {
        QVERIFY(showDemoMentorShell());
        state().selectPage(2);
        auto* page = qobject_cast<LogbookPage*>(shell->page(PageId::logbooks));
        QVERIFY(page);
        const LogbookCounts before = state().logbookCounts();
        QVERIFY(before.pending() >= 3);

        QTest::mouseClick(page->filterChip(LogbookFilter::pending), Qt::LeftButton);
        const QList<WindowsLogbook> waiting = page->logbooks();
        QCOMPARE(waiting.size(), before.pending());
        // The first waiting logbook, opened from the keyboard.
        page->listView()->setFocus(Qt::TabFocusReason);
        QCOMPARE(page->listView()->currentIndex().row(), 0);
        QTest::keyClick(page->listView(), Qt::Key_Return);
        ReviewSheet* sheet = nullptr;
        QTRY_VERIFY((sheet = window->findChild<ReviewSheet*>()));
        QTRY_COMPARE(QApplication::focusWidget(), sheet->noteEdit());
        QCOMPARE(sheet->positionText()->text(), QStringLiteral("1 dari %1").arg(before.pending()));

        const QStringList notes{u"Laporan lengkap."_qs, u"Bukti kurang jelas."_qs,
                                u"Pertahankan."_qs};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(sheet->logbook().id, waiting[i].id);
            sheet->gradeBox()->setCurrentIndex(i);
            sheet->noteEdit()->setFocus();
            sheet->noteEdit()->selectAll();
            QTest::keyClicks(sheet->noteEdit(), notes[i]);
            if (i == 0) {
                QTest::mouseClick(sheet->saveAndNextButton(), Qt::LeftButton);
            } else if (i == 1) {
                QTest::keyClick(sheet->noteEdit(), Qt::Key_Return, Qt::ControlModifier);
            } else {
                QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
                break;
            }
            QTRY_VERIFY_WITH_TIMEOUT(sheet->logbook().id == waiting[i + 1].id, 10000);
            // The graded one has left the waiting list: the next one leads it.
            QTRY_VERIFY_WITH_TIMEOUT(!state().refreshing(), 10000);
            QCOMPARE(sheet->positionText()->text(),
                     QStringLiteral("1 dari %1").arg(before.pending() - i - 1));
            QCOMPARE(
                page->progressText()->text(),
                QStringLiteral("%1 dari %2 dinilai").arg(before.graded + i + 1).arg(before.all));
        }
        QTRY_VERIFY_WITH_TIMEOUT(!window->findChild<ReviewSheet*>(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!state().refreshing(), 10000);
        QCOMPARE(demo->requestCount(QStringLiteral("logbook/nilai/")), 3);

        QCOMPARE(state().logbookCounts(), (LogbookCounts{before.all, before.graded + 3}));
        QCOMPARE(chipTexts(page).at(1),
                 QStringLiteral("Belum dinilai (%1)").arg(before.pending() - 3));
        QCOMPARE(page->logbooks().size(), before.pending() - 3);
        for (int i = 0; i < 3; ++i) {
            const auto stored =
                std::find_if(state().logbooks().cbegin(), state().logbooks().cend(),
                             [id = waiting[i].id](const WindowsLogbook& l) { return l.id == id; });
            QVERIFY(stored != state().logbooks().cend());
            QCOMPARE(stored->status, QStringLiteral("Dinilai"));
            QCOMPARE(stored->grade, std::optional<QString>(QString(QChar(u'A' + i))));
            QCOMPARE(stored->note, std::optional<QString>(notes[i]));
        }
    }

    // ---- the look

    void pageAndSheetFollowTheAppearance_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("width");
        QTest::newRow("light wide") << false << 1180;
        QTest::newRow("dark wide") << true << 1180;
        QTest::newRow("light narrow") << false << 540;
        QTest::newRow("dark narrow") << true << 540;
    }

    // The selected chip is tinted with the accent, the others lie on the surface; the sheet's
    // header carries the place in the list. KESTREL_RENDER_DIR keeps the pictures for review.
    void pageAndSheetFollowTheAppearance() {
        QFETCH(bool, dark);
        QFETCH(int, width);
        QApplication::setPalette(dark ? darkPalette() : lightPalette());
        QCoreApplication::processEvents();
        LogbookPage* page = openLogbookPage(mixedLogbooks(), width);
        QVERIFY(page);
        // The application's window carries the menus in its own bar (the platform's menu on
        // macOS); the bar the shell makes for a bare window stands aside for the pictures.
        if (auto* bar = window->findChild<QMenuBar*>()) {
            bar->hide();
        }
        QTest::mouseClick(page->filterChip(LogbookFilter::pending), Qt::LeftButton);
        QCoreApplication::processEvents();
        const QString dir = qEnvironmentVariable("KESTREL_RENDER_DIR");
        const QString tag = QString::fromUtf8(QTest::currentDataTag()).replace(u' ', u'-');
        const auto save = [&](const QString& name) {
            if (!dir.isEmpty()) {
                QDir().mkpath(dir);
                window->grab().save(dir + u"/"_qs + name + u"-"_qs + tag + u".png"_qs);
            }
        };

        const auto inside = [](QWidget* chip) {
            return chip->grab().toImage().pixelColor(chip->width() / 2, 3);
        };
        ToggleChip* selected = page->filterChip(LogbookFilter::pending);
        ToggleChip* other = page->filterChip(LogbookFilter::all);
        QCOMPARE(isDark(selected), dark);
        QCOMPARE(inside(other), surface(other));
        const QColor tint = inside(selected);
        QVERIFY(tint != surface(selected));
        QVERIFY(tint.blue() > tint.red());
        QCOMPARE(page->progressLine()->grab().toImage().pixelColor(2, 3),
                 toneColor(Tone::graded, page));
        save(u"logbook-page"_qs);

        ReviewSheet* sheet = reviewRow(page, 1);
        QVERIFY(sheet);
        QTRY_VERIFY(!sheet->graphicsEffect());
        QCOMPARE(sheet->positionText()->text(), QStringLiteral("2 dari 3"));
        QCOMPARE(sheet->header()->grab().toImage().pixelColor(sheet->header()->width() / 2, 4),
                 surfaceAlt(sheet));
        save(u"review-sheet"_qs);

        // The notice of a logbook that changed on the server, above the form.
        Json reloaded = mixedLogbooks();
        reloaded[3]["status"] = "revisi";
        server->on("GET", logbooksPath, ScriptedReply::json(200, logbooksReply(reloaded)));
        awaitTask(state().refresh());
        QVERIFY(sheet->outdatedNotice()->isVisible());
        QCoreApplication::processEvents();
        save(u"review-sheet-updated"_qs);
        sheet->noteEdit()->setPlainText(QStringLiteral("Perlu lebih rinci."));
        QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(alertPanel());
        QTRY_VERIFY(!alertPanel()->graphicsEffect());
        save(u"unsaved-alert"_qs);
    }

private:
    // The mentor's shell against the test server, on "Review Logbook", with `list` loaded.
    LogbookPage* openLogbookPage(const Json& list, int width = 1100) {
        if (!server) {
            server = std::make_unique<TestServer>();
            CHECK_OR_RETURN(QVERIFY(server->start()), nullptr);
            makeApi(server->settings());
        }
        scriptMentor();
        server->on("GET", logbooksPath, ScriptedReply::json(200, logbooksReply(list)));
        makeShell(storeSession(UserRole::mentor), true, width);
        CHECK_OR_RETURN(QVERIFY(QTest::qWaitForWindowExposed(window.get())), nullptr);
        CHECK_OR_RETURN(QTRY_VERIFY(state().lastUpdated()), nullptr);
        CHECK_OR_RETURN(QTRY_VERIFY(!state().refreshing()), nullptr);
        state().selectPage(2);
        auto* page = qobject_cast<LogbookPage*>(shell->page(PageId::logbooks));
        CHECK_OR_RETURN(QTRY_VERIFY(!shell->content()->isFading()), nullptr);
        return page;
    }

    // Opens the review of the page's row `row` as the mentor does, with a click on its
    // button.
    ReviewSheet* reviewRow(LogbookPage* page, int row) {
        page->listView()->scrollTo(page->model()->index(row, 0));
        QTest::mouseClick(page->listView()->viewport(), Qt::LeftButton, {},
                          page->reviewButtonRect(row).center());
        ReviewSheet* sheet = nullptr;
        CHECK_OR_RETURN(QTRY_VERIFY((sheet = window->findChild<ReviewSheet*>())), nullptr);
        return sheet;
    }

    // A sheet moving through `list`, opened on `index`, in a window of its own; its result
    // goes to `result` once it closes.
    ReviewSheet* openSheet(QList<WindowsLogbook> list, int index,
                           std::shared_ptr<std::optional<bool>> result = {}) {
        if (!server) {
            server = std::make_unique<TestServer>();
            CHECK_OR_RETURN(QVERIFY(server->start()), nullptr);
            makeApi(server->settings());
        }
        const WindowsLogbook opened = list.at(index);
        auto* sheet =
            makeReviewSheet(ReviewNavigator::within(std::move(list), opened),
                            gradeSaveAction(*api, [] { return QStringLiteral("akses-1"); }));
        runSheet(sheet, result);
        return sheet;
    }

    void activateSheetWindow() {
        QApplication::setActiveWindow(sheetWindow.get());
        QVERIFY(QTest::qWaitForWindowActive(sheetWindow.get()));
    }

    // The panel of the alert "Penilaian belum disimpan", when it is open.
    QWidget* alertPanel() const {
        QWidget* root = sheetWindow ? static_cast<QWidget*>(sheetWindow.get()) : window.get();
        ModalOverlay* top = ModalOverlay::topmost(root);
        return top && top->panel()->accessibleName() == u"Penilaian belum disimpan" ? top->panel()
                                                                                    : nullptr;
    }

    static QStringList chipTexts(const LogbookPage* page) {
        QStringList texts;
        for (const LogbookFilter filter : logbookFilters()) {
            texts << page->filterChip(filter)->text();
        }
        return texts;
    }

    static bool hasLabel(QWidget* root, const QString& text) {
        const auto labels = root->findChildren<QLabel*>();
        return std::any_of(labels.cbegin(), labels.cend(), [&text](const QLabel* label) {
            return label->text() == text && label->isVisibleTo(label->window());
        });
    }
};

QTEST_MAIN(TestGradingFlow)
#include "tst_grading_flow.moc"
