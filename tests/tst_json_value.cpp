/*
 * Checks the text form and related helpers that the JSON value module gives to the rest of the
 * program. Each data-driven slot pairs a JSON source with the text expected from jsonText after
 * parseJson, and its test slot parses, converts and compares. For reals it also parses the
 * produced text again and compares both the double and its sign bit, so every printed real must
 * read back unchanged. The nesting slots require parseJson and nestsDeeperThan to agree on the
 * same depth limit. Nothing is shared between slots.
 */
#include "models/json_value.h"

#include <QTest>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

// The text form is shared by the account reader, the monitoring records and the summary
// page; a wrong digit here shows up everywhere.
class TestJsonValue : public QObject {
    Q_OBJECT
private slots:
    void textForm_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("text");
        // The spaces at both ends survive, so the text form never trims a string.
        QTest::newRow("string unchanged") << QByteArray(R"(" a b ")") << QStringLiteral(" a b ");
        QTest::newRow("integer") << QByteArray("12") << QStringLiteral("12");
        QTest::newRow("negative integer") << QByteArray("-7") << QStringLiteral("-7");
        // A whole real keeps its ".0", so 4.0 and the integer 4 give different texts.
        QTest::newRow("whole real keeps fraction") << QByteArray("4.0") << QStringLiteral("4.0");
        QTest::newRow("real") << QByteArray("85.5") << QStringLiteral("85.5");
        QTest::newRow("true") << QByteArray("true") << QStringLiteral("true");
        QTest::newRow("false") << QByteArray("false") << QStringLiteral("false");
        // JSON null gives an empty QString, not the word "null", so a caller shows nothing for it.
        QTest::newRow("null") << QByteArray("null") << QString();
        QTest::newRow("utf-8") << QByteArray(R"("Bukti • ★")") << QStringLiteral("Bukti • ★");
    }
    void textForm() {
        QFETCH(QByteArray, json);
        QFETCH(QString, text);
        QCOMPARE(jsonText(parseJson(json)), text);
    }

    void textFormOfBadUtf8InsideArrayDoesNotThrow() {
        // Only a value built in code can hold such bytes (the parser refuses them).
        const Json array = Json::array({std::string("a\xff")});
        // The 0xFF byte becomes U+FFFD inside the compact array text instead of making the
        // conversion throw.
        QCOMPARE(jsonText(array), QStringLiteral("[\"a\uFFFD\"]"));
    }

    void presentMemberSkipsNullAndNonObjects() {
        const Json object = parseJson(R"({"a": null, "b": "", "c": 0})");
        // A member that holds null is treated exactly like a missing one.
        QVERIFY(presentMember(object, "a") == nullptr);
        QVERIFY(presentMember(object, "missing") == nullptr);
        QVERIFY(presentMember(object, "b") != nullptr); // an empty text counts as present
        // A non-object gives nullptr rather than an exception, whatever the key.
        QVERIFY(presentMember(parseJson("[1]"), "a") == nullptr);
    }

    void compactJsonHasNoWhitespace() {
        const Json object = parseJson(R"({ "b" : 1, "a" : [ 1.0 , "x" ] })");
        // Members keep the order they were written in (b before a), and 1.0 keeps its fraction.
        QCOMPARE(compactJson(object), QByteArray(R"({"b":1,"a":[1.0,"x"]})"));
        // An unterminated object gives a discarded value rather than throwing.
        QVERIFY(parseJson("{").is_discarded());
    }

    // Reals print in plain decimal notation, never with an exponent, always with a fraction,
    // and with the shortest digits that read back to the same double.
    void realTextForm_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("text");
        // Builds the long runs of zeros that the very large and very small reals need.
        const auto zeros = [](int count) { return QString(count, u'0'); };
        QTest::newRow("whole") << QByteArray("4.0") << QStringLiteral("4.0");
        QTest::newRow("tenth") << QByteArray("0.1") << QStringLiteral("0.1");
        // 4.5e1 is parsed as a real, so it prints with a fraction as 45.0, not as 45.
        QTest::newRow("exponent in the reply") << QByteArray("4.5e1") << QStringLiteral("45.0");
        QTest::newRow("1e15") << QByteArray("1e15") << QStringLiteral("1000000000000000.0");
        QTest::newRow("1e16") << QByteArray("1e16") << QStringLiteral("10000000000000000.0");
        // "1" followed by 21 zeros and ".0": no switch to exponent form however large the value.
        QTest::newRow("1e21") << QByteArray("1e21")
                              << QStringLiteral("1") + zeros(21) + QStringLiteral(".0");
        QTest::newRow("large with fraction")
            << QByteArray("123456789012.5") << QStringLiteral("123456789012.5");
        QTest::newRow("1e-4") << QByteArray("0.0001") << QStringLiteral("0.0001");
        QTest::newRow("1e-5") << QByteArray("1e-5") << QStringLiteral("0.00001");
        QTest::newRow("small with digits")
            << QByteArray("1.25e-7") << QStringLiteral("0.000000125");
        QTest::newRow("negative") << QByteArray("-85.5") << QStringLiteral("-85.5");
        QTest::newRow("negative small") << QByteArray("-1e-5") << QStringLiteral("-0.00001");
        QTest::newRow("negative large")
            << QByteArray("-2.5e20") << QStringLiteral("-250000000000000000000.0");
        QTest::newRow("zero") << QByteArray("0.0") << QStringLiteral("0.0");
        QTest::newRow("negative zero") << QByteArray("-0.0") << QStringLiteral("-0.0");
        QTest::newRow("shortest digits")
            << QByteArray("0.30000000000000004") << QStringLiteral("0.30000000000000004");
        // The parser already rounds this to the nearest double to 0.1, and the shortest digits for
        // that double are "0.1".
        QTest::newRow("rounded in the reply")
            << QByteArray("0.1000000000000000000001") << QStringLiteral("0.1");
        QTest::newRow("1e300") << QByteArray("1e300")
                               << QStringLiteral("1") + zeros(300) + QStringLiteral(".0");
        QTest::newRow("largest double")
            << QByteArray("1.7976931348623157e308")
            << QStringLiteral("17976931348623157") + zeros(292) + QStringLiteral(".0");
        QTest::newRow("smallest subnormal")
            << QByteArray("5e-324") << QStringLiteral("0.") + zeros(323) + u'5';
        QTest::newRow("integer beyond 1e15 stays an integer")
            << QByteArray("10000000000000000") << QStringLiteral("10000000000000000");
    }
    void realTextForm() {
        QFETCH(QByteArray, json);
        QFETCH(QString, text);
        const Json value = parseJson(json);
        QCOMPARE(jsonText(value), text);
        // Only reals are read back; integers have nothing to lose in the text.
        if (value.is_number_float()) {
            // The text reads back to the very same double.
            QCOMPARE(parseJson(text.toUtf8()).get<double>(), value.get<double>());
            // Negative zero compares equal to zero as a double, so the sign bit is compared on its
            // own.
            QCOMPARE(std::signbit(parseJson(text.toUtf8()).get<double>()),
                     std::signbit(value.get<double>()));
        }
    }

    // Arrays and objects may nest 1024 levels deep; one level more and the text is refused as
    // unreadable. Brackets inside texts are not nesting.
    void nestingDeeperThanTheLimitIsRefused_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("read");
        const auto arrays = [](int depth, const QByteArray& inner) {
            // Wraps inner in depth bracket pairs; an innermost "[]" adds one more level, so
            // arrays(1023, "[]") nests 1024 deep.
            return QByteArray(depth, '[') + inner + QByteArray(depth, ']');
        };
        const auto objects = [](int depth) {
            QByteArray json;
            for (int i = 0; i < depth; ++i) {
                json += "{\"a\":";
            }
            return json + "1" + QByteArray(depth, '}');
        };
        QTest::newRow("1024 arrays") << arrays(1024, "1") << true;
        QTest::newRow("1025 arrays") << arrays(1025, "1") << false;
        QTest::newRow("1024 with the innermost empty") << arrays(1023, "[]") << true;
        QTest::newRow("1025 with the innermost empty") << arrays(1024, "[]") << false;
        QTest::newRow("1024 objects") << objects(1024) << true;
        QTest::newRow("1025 objects") << objects(1025) << false;
        QTest::newRow("brackets inside a text") << "[\"" + QByteArray(5000, '[') + "\"]" << true;
        // The escaped quote does not end the string, so the braces after it stay inside the text.
        QTest::newRow("escaped quote inside a text")
            << "[\"\\\"" + QByteArray(5000, '{') + "\"]" << true;
        QTest::newRow("many levels one after another")
            << "[" + QByteArray(2000, '[').replace("[", "[],") + "1]" << true;
    }
    void nestingDeeperThanTheLimitIsRefused() {
        QFETCH(QByteArray, json);
        QFETCH(bool, read);
        const Json value = parseJson(json);
        QCOMPARE(!value.is_discarded(), read);
        // The separate scan must agree with the parser on every row.
        QCOMPARE(nestsDeeperThan(json, maximumJsonDepth), !read);
        if (read) {
            // The limited parse must give the same value as the library's own parse, so the limit
            // changes nothing it lets through.
            QCOMPARE(compactJson(value), compactJson(Json::parse(json.begin(), json.end())));
        }
    }

    void realsWithoutJsonFormGiveEmptyText() {
        // Only code can build these; the JSON writer turns them into null, and so does the text.
        QCOMPARE(jsonText(Json(std::numeric_limits<double>::quiet_NaN())), QString());
        QCOMPARE(jsonText(Json(std::numeric_limits<double>::infinity())), QString());
        QCOMPARE(jsonText(Json(-std::numeric_limits<double>::infinity())), QString());
        // The compact writer turns infinity into null, the same absence the text form shows as an
        // empty string.
        QCOMPARE(compactJson(Json(std::numeric_limits<double>::infinity())), QByteArray("null"));
    }
};

// No widgets are used, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestJsonValue)
#include "tst_json_value.moc"
