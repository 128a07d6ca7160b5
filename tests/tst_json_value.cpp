#include "models/json_value.h"

#include <QTest>

// The text form is shared by the account reader, the monitoring records and the summary
// page; a wrong digit here shows up everywhere.
class TestJsonValue : public QObject {
    Q_OBJECT
private slots:
    void textForm_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("text");
        QTest::newRow("string unchanged") << QByteArray(R"(" a b ")") << QStringLiteral(" a b ");
        QTest::newRow("integer") << QByteArray("12") << QStringLiteral("12");
        QTest::newRow("negative integer") << QByteArray("-7") << QStringLiteral("-7");
        QTest::newRow("whole real keeps fraction") << QByteArray("4.0") << QStringLiteral("4.0");
        QTest::newRow("real") << QByteArray("85.5") << QStringLiteral("85.5");
        QTest::newRow("true") << QByteArray("true") << QStringLiteral("true");
        QTest::newRow("false") << QByteArray("false") << QStringLiteral("false");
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
        QCOMPARE(jsonText(array), QStringLiteral("[\"a\uFFFD\"]"));
    }

    void presentMemberSkipsNullAndNonObjects() {
        const Json object = parseJson(R"({"a": null, "b": "", "c": 0})");
        QVERIFY(presentMember(object, "a") == nullptr);
        QVERIFY(presentMember(object, "missing") == nullptr);
        QVERIFY(presentMember(object, "b") != nullptr); // an empty text counts as present
        QVERIFY(presentMember(parseJson("[1]"), "a") == nullptr);
    }

    void compactJsonHasNoWhitespace() {
        const Json object = parseJson(R"({ "b" : 1, "a" : [ 1.0 , "x" ] })");
        QCOMPARE(compactJson(object), QByteArray(R"({"b":1,"a":[1.0,"x"]})"));
        QVERIFY(parseJson("{").is_discarded());
    }
};

QTEST_GUILESS_MAIN(TestJsonValue)
#include "tst_json_value.moc"
