#include "macos/sheets/review_navigator.h"
#include "support/logbook_samples.h"

#include <QTest>

// How the review sheet moves through the listed logbooks while the list changes under it:
// a table of lists before and after, on plain records.
class TestReviewNavigator : public QObject {
    Q_OBJECT

private slots:
    void navigatorFollowsTheList_data() {
        QTest::addColumn<QList<qint64>>("before");
        QTest::addColumn<int>("index");
        QTest::addColumn<QList<qint64>>("after");
        QTest::addColumn<QList<qint64>>("kept");
        QTest::addColumn<QString>("position");
        QTest::addColumn<bool>("listed");
        const auto ids = [](std::initializer_list<qint64> list) { return QList<qint64>(list); };
        QTest::newRow("same list")
            << ids({1, 2, 3}) << 1 << ids({1, 2, 3}) << ids({1, 2, 3}) << u"2 dari 3"_qs << true;
        QTest::newRow("the one before left")
            << ids({1, 2, 3}) << 1 << ids({2, 3}) << ids({2, 3}) << u"1 dari 2"_qs << true;
        QTest::newRow("one came in front") << ids({1, 2, 3}) << 2 << ids({9, 1, 2, 3})
                                           << ids({9, 1, 2, 3}) << u"4 dari 4"_qs << true;
        QTest::newRow("the one on screen left") << ids({1, 2, 3, 4}) << 2 << ids({1, 2, 4})
                                                << ids({1, 2, 3, 4}) << u"3 dari 4"_qs << false;
        QTest::newRow("it and its neighbour before left")
            << ids({1, 2, 3, 4}) << 2 << ids({1, 4}) << ids({1, 3, 4}) << u"2 dari 3"_qs << false;
        QTest::newRow("it and everything before left")
            << ids({1, 2, 3, 4}) << 2 << ids({4}) << ids({3, 4}) << u"1 dari 2"_qs << false;
        QTest::newRow("everything left")
            << ids({1, 2}) << 1 << ids({}) << ids({2}) << u"1 dari 1"_qs << false;
    }

    // After a load, a search or a chip the logbook on screen keeps its place; one that left
    // the list stays between its old neighbours until the sheet moves away from it.
    void navigatorFollowsTheList() {
        QFETCH(QList<qint64>, before);
        QFETCH(int, index);
        QFETCH(QList<qint64>, after);
        QFETCH(QList<qint64>, kept);
        QFETCH(QString, position);
        QFETCH(bool, listed);
        const auto listOf = [](const QList<qint64>& ids) {
            QList<WindowsLogbook> list;
            for (const qint64 id : ids) {
                list << sample(id);
            }
            return list;
        };
        ReviewNavigator navigator =
            ReviewNavigator::within(listOf(before), sample(before.at(index)));
        QCOMPARE(navigator.index(), qsizetype(index));
        const qint64 shown = navigator.current().id;
        navigator.rebase(listOf(after));
        const auto idsNow = [&navigator] {
            QList<qint64> ids;
            for (const WindowsLogbook& logbook : navigator.list()) {
                ids << logbook.id;
            }
            return ids;
        };
        QCOMPARE(idsNow(), kept);
        QCOMPARE(navigator.current().id, shown);
        QCOMPARE(navigator.positionText(), position);
        QCOMPARE(navigator.currentIsListed(), listed);

        // Moving on reaches the neighbour and leaves a logbook that is no longer listed
        // behind.
        const qsizetype at = navigator.index();
        const int step = at + 1 < kept.size() ? 1 : (at > 0 ? -1 : 0);
        if (step == 0) {
            QVERIFY(!navigator.move(1));
            QVERIFY(!navigator.move(-1));
            QCOMPARE(navigator.current().id, shown);
            return;
        }
        QVERIFY(navigator.move(step));
        QCOMPARE(navigator.current().id, kept.at(at + step));
        QVERIFY(navigator.currentIsListed());
        QCOMPARE(idsNow(), after);
    }
};

QTEST_GUILESS_MAIN(TestReviewNavigator)
#include "tst_review_navigator.moc"
