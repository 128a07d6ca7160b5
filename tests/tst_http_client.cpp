/*
 * Tests an HTTP client against a local TLS test server by scripting replies per method and path,
 * sending requests through the client and checking both the outcome and what the server recorded.
 * Each slot builds its client from optionsFor or optionsForPort, runs the client's coroutine to
 * its end through waitOutcome or captureTask/awaitTask, and inspects the value or failure in the
 * resulting HttpOutcome. The shared server is started once and has its recorded requests cleared
 * before every slot; slots that stop, restart or overload a server start their own TestServer
 * instead. The last slot exercises AsyncFifoGate on its own.
 */
#include "macos/common/request_error_message.h"
#include "services/async_fifo_gate.h"
#include "services/http_client.h"
#include "support/task_outcome.h"
#include "support/test_server.h"

#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <qcoro/qcorotimer.h>

#include <memory>

using namespace std::chrono_literals;

namespace {

// Builds options whose base URL is the server's "/base/" path, so a relative request path such as
// "reply/" reaches "/base/reply/", the path the slots register. The test server's certificate is
// trusted only when trustServer is true; passing false makes the TLS handshake fail.
HttpClientOptions optionsFor(const TestServer& server, bool trustServer = true) {
    HttpClientOptions options;
    options.baseUrl = server.url(QStringLiteral("/base/"));
    options.timeouts.connect = 2s;
    options.timeouts.receive = 2s;
    if (trustServer) {
        options.extraCaCertificates = {TestServer::certificate()};
    }
    return options;
}

HttpClientOptions optionsForPort(quint16 port) {
    HttpClientOptions options;
    options.baseUrl.setScheme(QStringLiteral("https"));
    options.baseUrl.setHost(QStringLiteral("127.0.0.1"));
    options.baseUrl.setPort(port);
    options.baseUrl.setPath(QStringLiteral("/base/"));
    options.timeouts.connect = 2s;
    options.timeouts.receive = 2s;
    options.extraCaCertificates = {TestServer::certificate()};
    return options;
}

// Awaits a single-shot timer; the timer lives in the coroutine frame, so it stays alive until the
// coroutine resumes.
QCoro::Task<void> sleep(std::chrono::milliseconds duration) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(duration);
    co_await timer;
}

// Suffix that every connection-error description is expected to end with.
const QString connectionErrorEnd =
    QStringLiteral(" This indicates an error which most likely cannot be solved by the library.");

} // namespace

// Registers the metatypes so QTest data columns can hold Json and HttpFailureKind values for
// QFETCH.
Q_DECLARE_METATYPE(Json)
Q_DECLARE_METATYPE(HttpFailureKind)

class TestHttpClient : public QObject {
    Q_OBJECT
private slots:
    // The shared server is started once for all slots; its scripted routes are set again by each
    // slot that uses them.
    void initTestCase() { QVERIFY(server.start()); }
    // Clearing recorded requests keeps counts such as requests().isEmpty() and requestsTo().size()
    // limited to the current slot.
    void init() { server.clearRequests(); }

    // Any 2xx is a success; the body is decoded by its media type, member order and the
    // integer/real difference kept.
    void decodesSuccessfulReplies_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<Json>("data");
        // Mixed member order, a real written as 4.0 and a mixed array, so comparing dumps catches
        // lost order or an integer/real mix-up.
        const QByteArray ordered = R"({"b":1,"a":4.0,"c":[1,"x"]})";
        QTest::newRow("200 json keeps order")
            << 200 << QByteArray("application/json") << ordered << parseJson(ordered);
        QTest::newRow("201 json with charset")
            << 201 << QByteArray("application/json; charset=utf-8") << QByteArray(R"({"id":7})")
            << Json{{"id", 7}};
        QTest::newRow("204 without body") << 204 << QByteArray() << QByteArray() << Json();
        QTest::newRow("text/json")
            << 200 << QByteArray("text/json") << QByteArray("[1,2]") << Json::array({1, 2});
        QTest::newRow("+json subtype") << 200 << QByteArray("application/problem+json")
                                       << QByteArray(R"({"x":true})") << Json{{"x", true}};
        QTest::newRow("plain text")
            << 200 << QByteArray("text/plain") << QByteArray("Halo • ★") << Json("Halo • ★");
        QTest::newRow("json-looking html is text")
            << 200 << QByteArray("text/html") << QByteArray("{\"a\":1}") << Json("{\"a\":1}");
        QTest::newRow("json type, empty body")
            << 200 << QByteArray("application/json") << QByteArray() << Json();
    }
    void decodesSuccessfulReplies() {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(Json, data);
        server.on("GET", QStringLiteral("/base/reply/"),
                  ScriptedReply::text(status, body, contentType));
        HttpClient client(optionsFor(server));
        // Comparing dump() strings rather than values makes the check cover member order and
        // number formatting too.
        const HttpOutcome outcome = waitOutcome(client.get(QStringLiteral("reply/")));
        // On failure the message is printed, so a failing row shows why the request did not
        // succeed.
        QVERIFY2(outcome.value, outcome.failure ? qPrintable(outcome.failure->message()) : "");
        QCOMPARE(outcome.value->statusCode, status);
        QCOMPARE(outcome.value->data.dump(), data.dump());
    }

    // A request that keeps its JSON bytes gets the body of a 2xx JSON reply undecoded, even
    // when it is not valid JSON (its reader finds that out); every other reply is decoded as
    // always.
    void keepsTheBytesOfAcceptedJsonReplies_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<Json>("data");
        const QByteArray ordered = R"({"b":1,"a":4.0})";
        QTest::newRow("200 json") << 200 << QByteArray("application/json") << ordered << true
                                  << Json();
        QTest::newRow("200 broken json")
            << 200 << QByteArray("text/json") << QByteArray("{oops") << true << Json();
        QTest::newRow("200 text") << 200 << QByteArray("text/plain") << QByteArray("Halo") << false
                                  << Json("Halo");
        // An empty JSON body keeps no bytes even though the request asked for them, so bytes stay
        // empty and data stays null.
        QTest::newRow("200 json, empty body")
            << 200 << QByteArray("application/json") << QByteArray() << false << Json();
        QTest::newRow("401 json") << 401 << QByteArray("application/json")
                                  << QByteArray(R"({"message":"x"})") << false
                                  << Json{{"message", "x"}};
    }
    void keepsTheBytesOfAcceptedJsonReplies() {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(bool, kept);
        QFETCH(Json, data);
        server.on("GET", QStringLiteral("/base/bytes/"),
                  ScriptedReply::text(status, body, contentType));
        HttpClient client(optionsFor(server));
        HttpRequest request;
        request.path = QStringLiteral("bytes/");
        request.keepJsonBytes = true;
        const HttpOutcome outcome = waitOutcome(client.send(request));
        // A 401 ends as a failure that still carries the reply, so the reply is taken from either
        // branch to check both in one way.
        const std::optional<HttpReply> reply =
            outcome.value ? outcome.value : outcome.failure->reply();
        QVERIFY(reply);
        QCOMPARE(reply->statusCode, status);
        // Only kept rows expect the raw body; the other rows expect an empty byte array next to
        // the decoded data.
        QCOMPARE(reply->bytes, kept ? body : QByteArray());
        QCOMPARE(reply->data.dump(), data.dump());
    }

    // Every other status fails with the reply attached and an English explanation that names
    // the status and its class but never a header (the bearer token stays out of messages).
    void rejectsOtherStatuses_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<Json>("data");
        QTest::addColumn<QString>("statusClass");
        QTest::newRow("401 json") << 401 << QByteArray("application/json")
                                  << QByteArray(R"({"message":"Token kedaluwarsa"})")
                                  << Json{{"message", "Token kedaluwarsa"}}
                                  << QStringLiteral("client error");
        QTest::newRow("500 text") << 500 << QByteArray("text/plain") << QByteArray("boom")
                                  << Json("boom") << QStringLiteral("server error");
        QTest::newRow("503 broken json kept as text")
            << 503 << QByteArray("application/json") << QByteArray("{oops") << Json("{oops")
            << QStringLiteral("server error");
        QTest::newRow("600 without body")
            << 600 << QByteArray() << QByteArray() << Json() << QStringLiteral("non-standard");
    }
    void rejectsOtherStatuses() {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(Json, data);
        QFETCH(QString, statusClass);
        server.on("POST", QStringLiteral("/base/reject/"),
                  ScriptedReply::text(status, body, contentType));
        HttpClient client(optionsFor(server));
        RequestOptions options;
        // Secret-looking header and body values let the checks below prove that neither leaks into
        // messages.
        options.headers = {{QStringLiteral("Authorization"), QStringLiteral("Bearer rahasia-123")}};
        Json json = {{"password", "sandi-456"}};
        const HttpOutcome outcome =
            waitOutcome(client.post(QStringLiteral("reject/"), HttpBody(json), options));
        QVERIFY(outcome.failure);
        const HttpFailure& failure = *outcome.failure;
        QCOMPARE(failure.kind(), HttpFailureKind::badResponse);
        QCOMPARE(failure.statusCode(), std::optional<int>(status));
        QCOMPARE(failure.reply()->data.dump(), data.dump());
        QCOMPARE(failure.request().path, QStringLiteral("reject/"));
        // The lookup uses a lowercase name while the header was set as "Authorization", so this
        // relies on matching header names without regard to case; the request itself keeps the
        // token even though messages must not.
        QCOMPARE(headerValue(failure.request().headers, u"authorization"),
                 std::optional<QString>(QStringLiteral("Bearer rahasia-123")));
        const QString description = failure.description();
        QVERIFY2(description.contains(QString::number(status)), qPrintable(description));
        QVERIFY2(description.contains(statusClass), qPrintable(description));
        // The description must span more than one line.
        QVERIFY(description.contains(u'\n'));
        // Both the description and the exception's what() text are checked, since either can end
        // up in a log.
        for (const QString& text : {description, QString::fromUtf8(failure.what())}) {
            QVERIFY(!text.contains(QStringLiteral("rahasia")));
            QVERIFY(!text.contains(QStringLiteral("sandi")));
        }
    }

    // Headers go out in order after the default "Accept"; the query keeps its order and its
    // special characters; marks stay inside the application; JSON is compact and ordered; a
    // form has one plain part per field, in order.
    void sendsRequestsAsGiven() {
        server.on("GET", QStringLiteral("/base/wire/"), ScriptedReply::json(200, "{}"));
        server.on("POST", QStringLiteral("/base/wire/"), ScriptedReply::json(200, "{}"));
        HttpClient client(optionsFor(server));

        RequestOptions options;
        options.headers = {{QStringLiteral("X-Zeta"), QStringLiteral("1")},
                           {QStringLiteral("X-Alpha"), QStringLiteral("2")}};
        options.query = {{QStringLiteral("z"), QStringLiteral("a b&c=d")},
                         {QStringLiteral("a"), QStringLiteral("ü/?")}};
        // A mark is set so the checks below can prove it never appears in headers or the query
        // string.
        options.marks.insert(QStringLiteral("session_retry"), true);
        QVERIFY(waitOutcome(client.get(QStringLiteral("wire/"), options)).value);

        // Members are inserted as z, a, m and m is a real, so the expected body below checks
        // insertion order, compact output and "2.0" being kept.
        Json json = Json::object();
        json["z"] = 1;
        json["a"] = "dua";
        json["m"] = 2.0;
        QVERIFY(waitOutcome(client.post(QStringLiteral("wire/"), HttpBody(json))).value);

        const FormFields fields = {{QStringLiteral("name"), QStringLiteral("Budi")},
                                   {QStringLiteral("email"), QStringLiteral("b@x.id")},
                                   {QStringLiteral("catatan"), QStringLiteral("baris\r\ndua ★")}};
        // The form has three fields with a CRLF and non-ASCII text in one value, to check that
        // each value survives its part unchanged.
        QVERIFY(waitOutcome(client.post(QStringLiteral("wire/"), HttpBody(MultipartForm{fields})))
                    .value);

        QCOMPARE(server.requests().size(), qsizetype(3));
        const RecordedRequest& get = server.requests().at(0);
        QCOMPARE(get.method, QByteArray("GET"));
        QCOMPARE(get.path, QStringLiteral("/base/wire/"));
        const HttpQuery expectedQuery = {{QStringLiteral("z"), QStringLiteral("a b&c=d")},
                                         {QStringLiteral("a"), QStringLiteral("ü/?")}};
        QCOMPARE(get.query, expectedQuery);
        const QList<QByteArray> names = get.headerNames();
        const qsizetype accept = names.indexOf("Accept");
        QVERIFY(accept >= 0);
        // Other headers may come before Accept, but the three taken from that point must be
        // Accept, X-Zeta, X-Alpha, in that order.
        QCOMPARE(names.mid(accept, 3), (QList<QByteArray>{"Accept", "X-Zeta", "X-Alpha"}));
        QCOMPARE(get.header("Accept"), QByteArray("application/json"));
        for (const auto& [name, value] : get.headers) {
            QVERIFY(!name.contains("session_retry") && !value.contains("session_retry"));
        }
        QVERIFY(!get.rawQuery.contains("session_retry"));

        const RecordedRequest& post = server.requests().at(1);
        QCOMPARE(post.body, QByteArray(R"({"z":1,"a":"dua","m":2.0})"));
        QCOMPARE(post.header("Content-Type"), QByteArray("application/json"));

        const RecordedRequest& form = server.requests().at(2);
        const QByteArray contentType = form.header("Content-Type");
        // The boundary is generated, so only the prefix is compared; parseMultipartForm then
        // splits the body using that boundary.
        QVERIFY2(contentType.startsWith("multipart/form-data; boundary="), contentType.constData());
        const QList<FormPart> parts = parseMultipartForm(contentType, form.body);
        QCOMPARE(parts.size(), fields.size());
        for (qsizetype i = 0; i < parts.size(); ++i) {
            QCOMPARE(QString::fromUtf8(parts[i].name), fields[i].first);
            QCOMPARE(QString::fromUtf8(parts[i].value), fields[i].second);
            // Each part carries exactly one header, so no Content-Type or other header is added
            // per field.
            QCOMPARE(parts[i].headers.size(), qsizetype(1)); // Content-Disposition only
        }
    }

    // A CR LF inside a header value would add a header of its own; the request must fail as
    // "other" before anything is sent.
    void refusesLineBreaksInHeaders() {
        HttpClient client(optionsFor(server));
        RequestOptions options;
        options.headers = {{QStringLiteral("Authorization"), QStringLiteral("Bearer a\r\nX: y")}};
        const HttpOutcome outcome = waitOutcome(client.get(QStringLiteral("wire/"), options));
        QVERIFY(outcome.failure);
        QCOMPARE(outcome.failure->kind(), HttpFailureKind::other);
        // The description must not echo the refused header value.
        QVERIFY(!outcome.failure->description().contains(QStringLiteral("Bearer")));
        // No request recorded means the client refused before any network traffic.
        QVERIFY(server.requests().isEmpty());
    }

    void describesConnectionFailures_data() {
        QTest::addColumn<bool>("trustServer");
        QTest::addColumn<QString>("reason");
        QTest::newRow("connection refused") << true << QStringLiteral("Connection refused");
        QTest::newRow("untrusted certificate") << false << QStringLiteral("SSL handshake failed");
    }
    void describesConnectionFailures() {
        QFETCH(bool, trustServer);
        QFETCH(QString, reason);
        server.on("GET", QStringLiteral("/base/x/"), ScriptedReply::json(200, "{}"));
        // The trusted row targets a closed port for a refusal; the other row reaches the running
        // server without trusting it, so the handshake fails.
        HttpClient client(trustServer ? optionsForPort(reserveClosedPort())
                                      : optionsFor(server, false));
        const HttpOutcome outcome = waitOutcome(client.get(QStringLiteral("x/")));
        QVERIFY(outcome.failure);
        QCOMPARE(outcome.failure->kind(), HttpFailureKind::connectionError);
        QVERIFY(!outcome.failure->reply());
        const QString description = outcome.failure->description();
        QVERIFY2(description.startsWith(QStringLiteral("The connection errored: ") + reason),
                 qPrintable(description));
        QVERIFY(description.endsWith(connectionErrorEnd));
        // The route exists, yet no request is recorded in either row: neither connection got as
        // far as sending HTTP.
        QVERIFY(server.requests().isEmpty());
    }

    // Whether a failure means the server cannot be reached: no connection, a time-out or a
    // 5xx do; a refusal, a reply that cannot be read or is too large, and an untrusted
    // certificate (a server that is there, but not the one trusted) do not.
    void tellsAnUnreachableServerFromOtherFailures_data() {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("unreachable");
        const QString reply = QStringLiteral("reply");
        QTest::newRow("connection refused") << QStringLiteral("closed port") << 0 << true;
        QTest::newRow("server stopped") << QStringLiteral("stopped") << 0 << true;
        QTest::newRow("receive time-out") << QStringLiteral("slow") << 0 << true;
        QTest::newRow("500") << reply << 500 << true;
        QTest::newRow("503") << reply << 503 << true;
        QTest::newRow("untrusted certificate") << QStringLiteral("untrusted") << 0 << false;
        QTest::newRow("401") << reply << 401 << false;
        QTest::newRow("422") << reply << 422 << false;
        QTest::newRow("404") << reply << 404 << false;
        QTest::newRow("undecodable 200") << QStringLiteral("undecodable") << 200 << false;
        QTest::newRow("reply too large") << QStringLiteral("too large") << 0 << false;
    }
    void tellsAnUnreachableServerFromOtherFailures() {
        QFETCH(QString, situation);
        QFETCH(int, status);
        QFETCH(bool, unreachable);
        // A private server per row, so stopping it or overloading it cannot disturb the shared
        // one.
        TestServer own;
        QVERIFY(own.start());
        // Rows choose the reply by situation: a broken JSON body, a valid reply delayed 2 s, an
        // 8192-byte streamed text, or a JSON message with the row's status.
        own.on("GET", QStringLiteral("/base/x/"),
               situation == u"undecodable" ? ScriptedReply::json(status, "{oops")
               : situation == u"slow"      ? ScriptedReply::json(200, "{}").after(2s)
               : situation == u"too large"
                   ? ScriptedReply::streamed("text/plain", "awal ", 8192, true)
                   : ScriptedReply::json(status, R"({"message":"x"})"));
        HttpClientOptions options = situation == u"closed port"
                                        ? optionsForPort(reserveClosedPort())
                                        : optionsFor(own, situation != u"untrusted");
        // With a 300 ms receive time-out the 2 s delay of "slow" always times out, and with a
        // 4096-byte limit the 8192-byte stream is too large.
        options.timeouts.receive = 300ms;
        options.maximumReplyBytes = 4096;
        // Stopping after the options are built keeps the port in the URL, so the request goes to a
        // server that is no longer there.
        if (situation == u"stopped") {
            own.becomeUnreachable();
        }
        HttpClient client(options);
        const HttpOutcome outcome = waitOutcome(client.get(QStringLiteral("x/")));
        QVERIFY(outcome.failure);
        QCOMPARE(isServerUnreachable(*outcome.failure), unreachable);
        // The check must agree for the HttpFailure itself and for the exception_ptr the outcome
        // keeps.
        QCOMPARE(isServerUnreachable(outcome.error), unreachable);
    }

    void onlyRequestFailuresTellOfAnUnreachableServer() {
        // An empty exception_ptr and a non-request exception both count as reachable, so only
        // request failures can report an unreachable server.
        QVERIFY(!isServerUnreachable(std::exception_ptr()));
        QVERIFY(!isServerUnreachable(std::make_exception_ptr(FormatError(QStringLiteral("x")))));
    }

    // The test server can go away and come back on the same port: a connection kept alive from
    // before is cut, a new one is refused, and after its return the same client gets through.
    void reachesTheServerAgainAfterItCameBack() {
        TestServer own;
        QVERIFY(own.start());
        const quint16 port = own.port();
        own.on("GET", QStringLiteral("/base/x/"), ScriptedReply::json(200, R"({"ok":1})"));
        HttpClient client(optionsFor(own));
        QVERIFY(waitOutcome(client.get(QStringLiteral("x/"))).value);

        own.becomeUnreachable();
        QVERIFY(!own.reachable());
        // The first request after the stop goes out on the connection kept from before, which the
        // server has cut.
        HttpOutcome outcome = waitOutcome(client.get(QStringLiteral("x/")));
        QVERIFY(outcome.failure);
        QVERIFY(isServerUnreachable(*outcome.failure));
        // The next request needs a new connection and is refused at the TCP level.
        outcome = waitOutcome(client.get(QStringLiteral("x/")));
        QVERIFY(outcome.failure);
        QCOMPARE(outcome.failure->transportError(), QNetworkReply::ConnectionRefusedError);

        // The server comes back on the same port, so the unchanged client URL reaches it again.
        QVERIFY(own.becomeReachable());
        QCOMPARE(own.port(), port);
        outcome = waitOutcome(client.get(QStringLiteral("x/")));
        QVERIFY2(outcome.value, outcome.failure ? qPrintable(outcome.failure->message()) : "");
        // Two recorded requests are the successes before the stop and after the return.
        QCOMPARE(own.requestsTo(QStringLiteral("/base/x/")).size(), qsizetype(2));
    }

    // A server that answers too late hits the receive time-out; a peer that accepts the TCP
    // connection but never completes the TLS handshake hits the connect time-out.
    void tellsTheTwoTimeoutsApart() {
        // The 3 s delay outlasts the 300 ms receive time-out set below.
        server.on("GET", QStringLiteral("/base/slow/"), ScriptedReply::json(200, "{}").after(3s));
        HttpClientOptions options = optionsFor(server);
        options.timeouts.receive = 300ms;
        HttpClient slowReader(options);
        HttpOutcome outcome = waitOutcome(slowReader.get(QStringLiteral("slow/")));
        QVERIFY(outcome.failure);
        QCOMPARE(outcome.failure->kind(), HttpFailureKind::receiveTimeout);
        // One recorded request shows the request did arrive, so the time-out happened while
        // waiting for the reply, not while connecting.
        QCOMPARE(server.requestsTo(QStringLiteral("/base/slow/")).size(), qsizetype(1));

        // This bare TCP listener accepts connections but never answers TLS, so the handshake
        // stalls until the 300 ms connect time-out.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        HttpClientOptions silentOptions = optionsForPort(silent.serverPort());
        silentOptions.timeouts.connect = 300ms;
        HttpClient silentPeer(silentOptions);
        outcome = waitOutcome(silentPeer.get(QStringLiteral("x/")));
        QVERIFY(outcome.failure);
        QCOMPARE(outcome.failure->kind(), HttpFailureKind::connectTimeout);
    }

    // GET redirects are followed within the origin only; the bearer token never travels to
    // another host.
    void followsRedirectsOnlyWithinTheOrigin() {
        TestServer other;
        QVERIFY(other.start());
        other.on("GET", QStringLiteral("/elsewhere/"), ScriptedReply::json(200, "{}"));
        server.on("GET", QStringLiteral("/base/target/"), ScriptedReply::json(200, R"({"ok":1})"));
        // A 302 with an empty body whose Location points back into the same server.
        ScriptedReply sameOrigin = ScriptedReply::json(302, {});
        sameOrigin.headers = {
            {"Location", server.url(QStringLiteral("/base/target/")).toEncoded()}};
        server.on("GET", QStringLiteral("/base/same/"), sameOrigin);
        // A 302 whose Location points at the second server, a different origin because its port
        // differs.
        ScriptedReply otherOrigin = ScriptedReply::json(302, {});
        otherOrigin.headers = {{"Location", other.url(QStringLiteral("/elsewhere/")).toEncoded()}};
        server.on("GET", QStringLiteral("/base/other/"), otherOrigin);

        HttpClient client(optionsFor(server));
        RequestOptions options;
        options.headers = {{QStringLiteral("Authorization"), QStringLiteral("Bearer t")}};
        HttpOutcome outcome = waitOutcome(client.get(QStringLiteral("same/"), options));
        QVERIFY(outcome.value);
        QCOMPARE(outcome.value->data.dump(), std::string(R"({"ok":1})"));

        // The cross-origin redirect is not followed; the 302 itself ends as the failure.
        outcome = waitOutcome(client.get(QStringLiteral("other/"), options));
        QVERIFY(outcome.failure);
        QCOMPARE(outcome.failure->statusCode(), std::optional<int>(302));
        // The other server recording nothing shows the Authorization header never reached it.
        QVERIFY(other.requests().isEmpty());
    }

    // A reply body larger than the client takes fails the request like a lost connection,
    // whether its length is announced or not; one of exactly that size is taken whole.
    void refusesRepliesLargerThanItsLimit_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<bool>("announced");
        QTest::addColumn<bool>("taken");
        QTest::newRow("at the limit, announced") << qint64(4096) << true << true;
        QTest::newRow("at the limit, not announced") << qint64(4096) << false << true;
        QTest::newRow("one byte over, announced") << qint64(4097) << true << false;
        QTest::newRow("one byte over, not announced") << qint64(4097) << false << false;
        // A 500 reply over the limit must also fail as too large, not as a bad response carrying
        // the reply.
        QTest::newRow("error reply over the limit") << qint64(100000) << true << false;
    }
    void refusesRepliesLargerThanItsLimit() {
        QFETCH(qint64, bytes);
        QFETCH(bool, announced);
        QFETCH(bool, taken);
        // The body is the "awal " prefix followed by 'x' filler up to bytes in total, with or
        // without a Content-Length.
        ScriptedReply reply = ScriptedReply::streamed("text/plain", "awal ", bytes, announced, 'x');
        if (bytes > 50000) {
            reply.status = 500;
        }
        server.on("GET", QStringLiteral("/base/big/"), reply);
        HttpClientOptions options = optionsFor(server);
        options.maximumReplyBytes = 4096;
        HttpClient client(options);
        const HttpOutcome outcome = waitOutcome(client.get(QStringLiteral("big/")));
        if (taken) {
            QVERIFY2(outcome.value, outcome.failure ? qPrintable(outcome.failure->message()) : "");
            const std::string text = outcome.value->data.get<std::string>();
            // The whole body counts toward the limit, so a 4096-byte text including its prefix is
            // taken whole at a 4096-byte limit.
            QCOMPARE(qint64(text.size()), bytes);
            QVERIFY(text.starts_with("awal x"));
            return;
        }
        QVERIFY(outcome.failure);
        QCOMPARE(outcome.failure->kind(), HttpFailureKind::connectionError);
        // No reply is attached, even for the 500 row, since its body was never taken whole.
        QVERIFY(!outcome.failure->reply());
        QCOMPARE(outcome.failure->description(), QStringLiteral("Balasan server terlalu besar."));
        QCOMPARE(requestErrorMessage(*outcome.failure),
                 QStringLiteral("Balasan server terlalu besar."));
    }

    // With the client's own limit (128 MiB), a server that keeps sending is cut off: by the
    // announced length before the body is taken, otherwise once the limit is passed. The
    // client never takes (and so never holds) the rest of the body.
    void stopsTakingAnEndlessReplyAtTheLimit_data() {
        QTest::addColumn<bool>("announced");
        QTest::newRow("announced") << true;
        QTest::newRow("not announced") << false;
    }
    void stopsTakingAnEndlessReplyAtTheLimit() {
        QFETCH(bool, announced);
        // The default limit is 128 MiB, 134217728 bytes.
        QCOMPARE(HttpClientOptions().maximumReplyBytes, qint64(128) * 1024 * 1024);
        // Allowance for bytes already under way in buffers when the client stops reading: 32 MiB,
        // 33554432 bytes.
        constexpr qint64 slack = 32 * 1024 * 1024;
        // The stream offers four times maximumReplyBytes, far more than the client should ever
        // read.
        const qint64 whole = 4 * maximumReplyBytes;
        server.on("GET", QStringLiteral("/base/endless/"),
                  ScriptedReply::streamed("application/json", R"({"data":{"participants":[)", whole,
                                          announced));
        // The server's streamed-byte counter is shared across slots, so only the growth since this
        // point is counted.
        const qint64 before = server.streamedOut();
        HttpClient client(optionsFor(server));
        const HttpOutcome outcome = waitOutcome(client.get(QStringLiteral("endless/")));
        QVERIFY(outcome.failure);
        QCOMPARE(outcome.failure->kind(), HttpFailureKind::connectionError);
        QCOMPARE(requestErrorMessage(*outcome.failure),
                 QStringLiteral("Balasan server terlalu besar."));
        // Waiting until no stream is active makes the byte count final before it is read.
        QTRY_COMPARE(server.activeStreams(), 0);
        const qint64 sent = server.streamedOut() - before;
        // With a Content-Length the client must stop before the body, so less than the slack goes
        // out; without one it may take up to the limit plus the slack.
        QVERIFY2(sent < (announced ? slack : maximumReplyBytes + slack),
                 qPrintable(QString::number(sent)));
        // At least one stream cut short shows the server stopped because the connection was
        // closed, not because it finished.
        QVERIFY(server.cutStreams() > 0);
    }

    // Failures reach the hook one at a time; the hook can turn a failure into a success or
    // pass it on; a repetition sent from inside the hook does not queue behind it.
    void failureHookHandlesOneAtATime() {
        // Three requests fail with 500, so each one reaches the failure hook.
        for (const char* path : {"/base/a/", "/base/b/", "/base/c/"}) {
            server.on("GET", QString::fromLatin1(path), ScriptedReply::json(500, "{}"));
        }
        // The repetition target answers 404, so the hook can tell the repetition's failure apart
        // from the original 500.
        server.on("GET", QStringLiteral("/base/again/"), ScriptedReply::json(404, "{}"));
        HttpClient client(optionsFor(server));
        QStringList log;
        // The hook captures the client by reference; the client lives until the end of this slot,
        // after every task has finished.
        client.setFailureHandler([&](HttpFailure failure) -> QCoro::Task<HttpReply> {
            const QString path = failure.request().path;
            log << QStringLiteral("start ") + path;
            // The pause gives the other failures time to arrive while this one is being handled,
            // so any overlap would show in the log.
            co_await sleep(50ms);
            HttpRequest repetition = failure.request();
            repetition.path = QStringLiteral("again/");
            std::optional<HttpReply> repeated;
            try {
                // resend throws an HttpFailure for the 404 instead of queuing behind the running
                // hook; a queued repetition would wait for the hook that is waiting on it.
                repeated = co_await client.resend(repetition);
            } catch (const HttpFailure& again) {
                log << QStringLiteral("repetition %1 for ").arg(*again.statusCode()) + path;
            }
            log << QStringLiteral("end ") + path;
            // Only b/ is turned into a success, with a status of 299, while a/ and c/ are passed
            // on as failures.
            if (path == QStringLiteral("b/")) {
                HttpReply resolved;
                resolved.statusCode = 299;
                co_return resolved;
            }
            throw failure;
        });

        // All three requests are started before any is awaited, so their failures can reach the
        // hook close together.
        auto a = captureTask(client.get(QStringLiteral("a/")));
        auto b = captureTask(client.get(QStringLiteral("b/")));
        auto c = captureTask(client.get(QStringLiteral("c/")));
        const HttpOutcome outcomeA = awaitTask(std::move(a));
        const HttpOutcome outcomeB = awaitTask(std::move(b));
        const HttpOutcome outcomeC = awaitTask(std::move(c));

        QVERIFY(outcomeA.failure && outcomeA.failure->statusCode() == 500);
        QVERIFY(outcomeB.value && outcomeB.value->statusCode == 299);
        QVERIFY(outcomeC.failure && outcomeC.failure->statusCode() == 500);
        // Nine entries, three per request: exactly one start, repetition and end each.
        QCOMPARE(log.size(), qsizetype(9));
        // Each group of three must belong to one path, so no hook run began before the previous
        // one ended; the order of paths is not checked.
        for (qsizetype i = 0; i < log.size(); i += 3) {
            // mid(6) drops the "start " prefix, leaving the path.
            const QString path = log[i].mid(6);
            QCOMPARE(log[i], QStringLiteral("start ") + path);
            QCOMPARE(log[i + 1], QStringLiteral("repetition 404 for ") + path);
            QCOMPARE(log[i + 2], QStringLiteral("end ") + path);
        }
        // Three requests to again/ show each hook run sent its repetition.
        QCOMPARE(server.requestsTo(QStringLiteral("/base/again/")).size(), qsizetype(3));
    }

    // A client that goes while its requests are on their way ends them as cancelled, without
    // asking the failure handler: the tasks awaiting them end instead of waiting forever.
    void destroyingTheClientCancelsItsRequests() {
        server.on("GET", QStringLiteral("/base/slow/"),
                  ScriptedReply::json(200, "{}").inGroup(QStringLiteral("slow")).heldUntil(2, 10s));
        // Allocated on the heap so it can be deleted in the middle of the slot.
        auto* client = new HttpClient(optionsFor(server));
        int handled = 0;
        client->setFailureHandler([&handled](HttpFailure failure) -> QCoro::Task<HttpReply> {
            ++handled;
            // The unreachable co_return only makes the lambda a coroutine; without any co_ keyword
            // it could not return a QCoro::Task.
            throw failure;
            co_return HttpReply{};
        });
        auto slow = captureTask(client->get(QStringLiteral("slow/")));
        // Waiting for the arrival ensures the request has reached the server before the client
        // goes.
        QTRY_COMPARE(server.arrivals(QStringLiteral("slow")), 1);
        delete client;
        // The extra arrival counts toward the two the held reply waits for, so the server does not
        // keep it held after the test.
        server.arrive(QStringLiteral("slow"));
        const HttpOutcome outcome = awaitTask(std::move(slow));
        QVERIFY(outcome.failure);
        QCOMPARE(outcome.failure->kind(), HttpFailureKind::other);
        QCOMPARE(*outcome.errorText, QStringLiteral("The request was cancelled."));
        // The failure handler was never asked, though the request failed.
        QCOMPARE(handled, 0);
    }

    // The gate lets entrants through one at a time, in the order they arrived, even when the
    // one inside leaves while others are already queued.
    void gateKeepsArrivalOrder() {
        AsyncFifoGate gate;
        QStringList log;
        bool releaseFirst = false;
        // The lambda is a named local that outlives all three tasks, so its captures by reference
        // stay valid. Holding the pass as a local keeps it alive until the coroutine body
        // finishes.
        auto enter = [&](QString name, bool waitForRelease) -> QCoro::Task<void> {
            const AsyncFifoGate::Pass pass = co_await gate.enter();
            log << name + QStringLiteral(" in");
            while (waitForRelease && !releaseFirst) {
                co_await sleep(5ms);
            }
            co_await sleep(1ms);
            log << name + QStringLiteral(" out");
        };
        // Each task runs until its first suspension: the first enters and waits for release, while
        // the second and third are held at enter().
        auto first = enter(QStringLiteral("1"), true);
        auto second = enter(QStringLiteral("2"), false);
        auto third = enter(QStringLiteral("3"), false);
        // Two waiters and a single log entry show the gate admitted only the first task.
        QCOMPARE(gate.waiting(), qsizetype(2));
        QCOMPARE(log, QStringList{QStringLiteral("1 in")});
        releaseFirst = true;
        // Awaiting the third is enough: arrival order means the first and second have finished
        // before it.
        awaitTask(std::move(third));
        QVERIFY(!gate.isBusy());
        QStringList expected;
        for (const char* entry : {"1 in", "1 out", "2 in", "2 out", "3 in", "3 out"}) {
            expected << QString::fromLatin1(entry);
        }
        QCOMPARE(log, expected);
    }

private:
    // Shared by every slot; initTestCase starts it and init clears its recorded requests.
    TestServer server;
};

// Runs the slots in a QCoreApplication event loop, which the timers, sockets and coroutines need.
QTEST_GUILESS_MAIN(TestHttpClient)
#include "tst_http_client.moc"
