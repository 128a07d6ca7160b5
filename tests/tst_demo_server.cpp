// The demo server, spoken to as the client speaks to it: over HTTPS on 127.0.0.1, trusting
// only the server's own certificate.

#include "demo_server/demo_server.h"
#include "demo_server/loopback_tls.h"
#include "demo_server/multipart_form.h"
#include "models/json_value.h"
#include "services/errors.h"
#include "support/test_server.h"
#include "support/test_support.h"

#include <QHttpMultiPart>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Collects what send() read from one reply. status is the HTTP status attribute converted with
// toInt(), so it stays 0 when the reply carries no HTTP status at all, for example when the TLS
// handshake fails. json is parseJson applied to body.
struct HttpResult {
    int status = 0;
    QByteArray contentType;
    QByteArray body;
    Json json;
    QString error;
};

// The parts of a sign-in reply's "data" that later requests reuse: the bearer token, the refresh
// token and the user object. Each part is read through member(), so a refused sign-in does not
// throw; it yields a Session built from missing members.
struct Session {
    QString accessToken;
    QString refreshToken;
    Json user;
};

// A member of a JSON object, or null; never throws on data of the wrong shape.
Json member(const Json& object, const char* key) {
    // presentMember gives a pointer to the member, or null when it is absent. The value is
    // returned by copy so callers can keep it after the reply is gone.
    const Json* value = presentMember(object, key);
    return value ? *value : Json();
}

// The server wraps its results in an envelope object. This reads the "data" member of that
// envelope.
Json dataOf(const HttpResult& result) {
    return member(result.json, "data");
}

// The envelope's "message" member. The refusal tests compare it word for word with the text they
// expect.
QString messageOf(const HttpResult& result) {
    return jsonText(member(result.json, "message"));
}

// Reads the claims of a JWT without checking its signature. A JWT has the form
// header.payload.signature, so any token that does not split into exactly three parts gives null;
// for example "a.b" gives null. The middle part is unpadded base64url, which is decoded and then
// parsed as JSON.
Json jwtPayload(const QString& token) {
    const QStringList parts = token.split(QLatin1Char('.'));
    if (parts.size() != 3) {
        return Json();
    }
    return parseJson(QByteArray::fromBase64(
        parts[1].toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Builds the Authorization header value. toLatin1 suffices here because the JWT alphabet is plain
// ASCII.
QByteArray bearer(const QString& token) {
    return "Bearer " + token.toLatin1();
}

// A hand-made multipart body, for the malformed cases QHttpMultiPart cannot produce.
QByteArray formBody(const QList<std::pair<QByteArray, QByteArray>>& fields) {
    // Each field becomes one part: the delimiter --XyZ, a Content-Disposition header, a blank
    // line, the value and CRLF. The body then ends with the closing delimiter. For example,
    // {{"name","Budi"}} gives --XyZ, the header naming name, a blank line, Budi, and finally
    // --XyZ--. Values are pasted in unescaped, so bytes that are not valid UTF-8 reach the server
    // as they are.
    QByteArray body;
    for (const auto& [name, value] : fields) {
        body += "--XyZ\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value +
                "\r\n";
    }
    return body + "--XyZ--\r\n";
}

// The content type that matches formBody's XyZ boundary. Rows that send a different type, or only
// part of a body, exercise the server's multipart errors.
const QByteArray formType = "multipart/form-data; boundary=XyZ";

// JSON values compare by their compact text, which also makes a failure readable.
#define QCOMPARE_JSON(actual, expected) QCOMPARE(compactJson(actual), compactJson(expected))

} // namespace

// Qt Test runs the private slots in the order they are declared, with initTestCase first; each
// _data slot supplies the rows for its test. Most tests share server_, and every test that trusts
// another server's certificate switches tls_ back to server_'s certificate before it ends.
class TstDemoServer : public QObject {
    Q_OBJECT

private slots:
    // Starts server_ and trusts its certificate. Every later slot, including the _data slots,
    // depends on this having run.
    void initTestCase();
    void signIn_data();
    void signIn();
    void rejectedSignIn_data();
    void rejectedSignIn();
    void reads_data();
    void reads();
    void rejectedAccessToken_data();
    void rejectedAccessToken();
    void gradeThenRead();
    void rejectedGrade_data();
    void rejectedGrade();
    void profileUpdateThenRead_data();
    void profileUpdateThenRead();
    void rejectedProfileUpdate_data();
    void rejectedProfileUpdate();
    void formData_data();
    void formData();
    void refreshRotates();
    void logoutEndsSession();
    void expiredAccessToken();
    void media_data();
    void media();
    void unknownRequests_data();
    void unknownRequests();
    void program();
    void sessionsSurviveARestart();

private:
    // Performs one request and blocks until the reply finishes or ten seconds pass. A null
    // authorization sends no header; an empty contentType sends no Content-Type. A multipart form
    // always goes out as POST, whatever method is given.
    HttpResult send(const QByteArray& method, const QUrl& url, const QByteArray& authorization = {},
                    const QByteArray& contentType = {}, const QByteArray& body = {},
                    QHttpMultiPart* multipart = nullptr);
    // Makes an API request the way the client does. path is resolved against the API base URL of
    // server, or of server_ when server is null. token and body are optional.
    HttpResult call(const QByteArray& method, const QString& path, const QString& token = {},
                    const Json& body = Json(), DemoServer* server = nullptr);
    // Signs in with the account's e-mail and password. It does not check the status of the reply.
    Session signInAs(const DemoAccount& account, DemoServer* server = nullptr);
    // Returns a session cached per role, signing in only on the first request for that role.
    Session sessionOf(const QString& role);
    // The mentor's logbook list, taken from data.logbooks. It is null when the request is refused.
    Json assignedLogbooks(const QString& token);
    void trust(const QSslCertificate& certificate);

    // Started once in initTestCase and used by most tests. Some tests change its data (grades,
    // profiles), so later rows must not depend on the seed values that those tests change.
    DemoServer server_;
    QNetworkAccessManager network_;
    // The TLS settings given to every request. trust() replaces them as a whole.
    QSslConfiguration tls_;
    // Cache for sessionOf. logoutEndsSession signs in afresh and ends only that new session,
    // because each sign-in is a session of its own; the cached admin session therefore stays
    // valid.
    QHash<QString, Session> sessions_;
};

// Starts again from the default configuration on every call, and setCaCertificates replaces the
// whole list. So calling trust(A) and then trust(B) trusts the system authorities plus B only,
// never A as well.
void TstDemoServer::trust(const QSslCertificate& certificate) {
    tls_ = QSslConfiguration::defaultConfiguration();
    QList<QSslCertificate> authorities = QSslConfiguration::systemCaCertificates();
    authorities.append(certificate);
    tls_.setCaCertificates(authorities);
}

HttpResult TstDemoServer::send(const QByteArray& method, const QUrl& url,
                               const QByteArray& authorization, const QByteArray& contentType,
                               const QByteArray& body, QHttpMultiPart* multipart) {
    QNetworkRequest request(url);
    request.setSslConfiguration(tls_);
    request.setRawHeader("Accept", "application/json");
    // isNull rather than isEmpty: QByteArray() means no header at all. A non-null value such as
    // "Bearer " is sent as written, which the rejected-token rows depend on.
    if (!authorization.isNull()) {
        request.setRawHeader("Authorization", authorization);
    }
    if (!contentType.isEmpty()) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    }
    QNetworkReply* reply = nullptr;
    // The form is handed to the reply as its child, so it is deleted together with the reply.
    // Callers therefore create it with new and never free it themselves.
    if (multipart) {
        reply = network_.post(request, multipart);
        multipart->setParent(reply);
    } else if (method == "GET") {
        reply = network_.get(request);
    } else {
        // Covers POST, DELETE and any other verb, each with a raw body, so malformed JSON and odd
        // methods can be sent.
        reply = network_.sendCustomRequest(request, method, body);
    }
    // The spy is created after the request has started. isFinished() is checked first so that a
    // reply which has already finished is not waited on. wait() runs the event loop, which lets
    // the network work proceed for up to ten seconds.
    QSignalSpy finished(reply, &QNetworkReply::finished);
    if (!reply->isFinished()) {
        finished.wait(10000);
    }
    HttpResult result;
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    result.body = reply->readAll();
    result.json = parseJson(result.body);
    result.error = reply->errorString();
    // deleteLater frees the reply, and any multipart form attached to it, the next time the event
    // loop runs. That happens during a later wait.
    reply->deleteLater();
    return result;
}

HttpResult TstDemoServer::call(const QByteArray& method, const QString& path, const QString& token,
                               const Json& body, DemoServer* server) {
    QUrl url = (server ? server : &server_)->apiBaseUrl().resolved(QUrl(path));
    // Only reads get a _refresh query. Its value is the current time in milliseconds multiplied by
    // 1000, so 5 ms becomes _refresh=5000. This check shows that the server ignores the query when
    // it routes the request.
    if (method == "GET") {
        // The client makes every read unique this way; the server must not mind.
        url.setQuery(QStringLiteral("_refresh=%1").arg(QDateTime::currentMSecsSinceEpoch() * 1000));
    }
    // A null token sends no Authorization header. An empty but non-null token would send the bare
    // text "Bearer ".
    const QByteArray authorization = token.isNull() ? QByteArray() : bearer(token);
    // A null body sends neither a body nor a Content-Type. That is why the reads below pass Json()
    // when they also need to name a server.
    return body.is_null() ? send(method, url, authorization)
                          : send(method, url, authorization, "application/json", compactJson(body));
}

Session TstDemoServer::signInAs(const DemoAccount& account, DemoServer* server) {
    // The credentials are sent as JSON strings. Callers detect a failed sign-in through empty
    // tokens or a null user, as profileUpdateThenRead does.
    const HttpResult result = call(
        "POST", QStringLiteral("auth/login/"), {},
        Json{{"email", utf8Text(account.email)}, {"password", utf8Text(account.password)}}, server);
    const Json data = dataOf(result);
    return {jsonText(member(data, "token")), jsonText(member(data, "refresh_token")),
            member(data, "user")};
}

// One signed-in session per role, shared by the tests that only read.
Session TstDemoServer::sessionOf(const QString& role) {
    // The _data slots call this too, for example rejectedAccessToken_data, so a session may
    // already be cached before any test body runs.
    if (!sessions_.contains(role)) {
        sessions_.insert(role, signInAs(server_.account(role)));
    }
    return sessions_.value(role);
}

Json TstDemoServer::assignedLogbooks(const QString& token) {
    return member(dataOf(call("GET", QStringLiteral("logbook/assigned/"), token)), "logbooks");
}

void TstDemoServer::initTestCase() {
    // start() must report a port above zero. The certificate must also exist, because every
    // request made from now on trusts only it besides the system authorities.
    QVERIFY(server_.start() > 0);
    QVERIFY(!server_.certificate().isNull());
    trust(server_.certificate());
    // 300 is the lifetime that signIn and refreshRotates later expect in expires_in and in exp
    // minus iat.
    QCOMPARE(server_.tokenLifetime(), qint64(300));
    // What the client is configured with to reach this server.
    QCOMPARE(server_.settings().baseUrl(), server_.apiBaseUrl());
    // The client's settings must trust exactly this one certificate.
    QCOMPARE(server_.settings().extraCaCertificates, QList<QSslCertificate>{server_.certificate()});
}

void TstDemoServer::signIn_data() {
    QTest::addColumn<QString>("role");
    // One row per role. The same five roles are expected in the program's printed account list.
    for (const char* role : {"admin", "mentor", "guru_pendamping", "peserta", "verifikator"}) {
        QTest::newRow(role) << QString::fromLatin1(role);
    }
}

void TstDemoServer::signIn() {
    QFETCH(QString, role);
    const DemoAccount account = server_.account(role);
    // The client trims the e-mail but not its letter case.
    DemoAccount typed = account;
    typed.email = account.email.toUpper();
    const HttpResult result =
        call("POST", QStringLiteral("auth/login/"), {},
             Json{{"email", utf8Text(typed.email)}, {"password", utf8Text(account.password)}});
    QCOMPARE(result.status, 200);
    // An exact match: the type carries no charset parameter.
    QCOMPARE(result.contentType, QByteArray("application/json"));
    QCOMPARE_JSON(member(result.json, "success"), Json(true));
    const Json data = dataOf(result);
    QCOMPARE_JSON(member(data, "expires_in"), Json(300));
    QVERIFY(!jsonText(member(data, "refresh_token")).isEmpty());

    const Json payload = jwtPayload(jsonText(member(data, "token")));
    QVERIFY(member(payload, "exp").is_number_integer());
    // The JWT claims are in seconds, so exp minus iat must equal the 300 seconds of token
    // lifetime.
    QCOMPARE(member(payload, "exp").get<qint64>() - member(payload, "iat").get<qint64>(), 300);

    const Json user = member(data, "user");
    QCOMPARE_JSON(member(user, "id"), Json(account.id));
    QCOMPARE(jsonText(member(user, "role")), role);
    QCOMPARE(jsonText(member(user, "email")), account.email);
    QCOMPARE(jsonText(member(user, "name")), account.name);
    for (const char* key :
         {"profile_photo", "phone", "nip", "bidang", "posisi_jabatan", "school_origin"}) {
        // contains() checks only that the key is present. A member whose value is null still
        // passes.
        QVERIFY2(user.contains(key), key);
    }
}

void TstDemoServer::rejectedSignIn_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    // This data slot runs after initTestCase, so server_ is already started and can provide the
    // accounts.
    const QByteArray email = server_.account(QStringLiteral("admin")).email.toUtf8();
    const QByteArray password = server_.account(QStringLiteral("admin")).password.toUtf8();
    // The bodies are raw bytes rather than Json, so that broken JSON and members of the wrong type
    // can be sent. call() would serialize them into valid JSON.
    QTest::newRow("wrong password")
        << QByteArray(R"({"email":")" + email + R"(","password":"salah"})") << 401
        << QStringLiteral("Email atau password salah.");
    QTest::newRow("unknown e-mail")
        << QByteArray(R"({"email":"siapa@kestrel.test","password":")" + password + R"("})") << 401
        << QStringLiteral("Email atau password salah.");
    QTest::newRow("password of another account")
        << QByteArray(R"({"email":")" + email + R"(","password":")" +
                      server_.account(QStringLiteral("mentor")).password.toUtf8() + R"("})")
        << 401 << QStringLiteral("Email atau password salah.");
    // Status codes separate the kinds of failure. Wrong credentials give 401, a missing or
    // non-string field gives 422, unparseable JSON gives 400, and JSON that is not an object gives
    // 422.
    QTest::newRow("no password") << QByteArray(R"({"email":")" + email + R"("})") << 422
                                 << QStringLiteral("Email dan password wajib diisi.");
    QTest::newRow("password as number")
        << QByteArray(R"({"email":")" + email + R"(","password":12345})") << 422
        << QStringLiteral("Email dan password wajib diisi.");
    QTest::newRow("malformed JSON")
        << QByteArray(R"({"email":)") << 400 << QStringLiteral("Format JSON tidak valid.");
    QTest::newRow("array") << QByteArray("[]") << 422
                           << QStringLiteral("Isi permintaan harus berupa objek JSON.");
}

void TstDemoServer::rejectedSignIn() {
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, message);
    // send() is used directly so the body reaches the server exactly as written in the row.
    const HttpResult result = send("POST", server_.apiBaseUrl().resolved(QUrl(u"auth/login/"_qs)),
                                   {}, "application/json", body);
    QCOMPARE(result.status, status);
    QCOMPARE(messageOf(result), message);
    // Searching the raw bytes makes sure no token is leaked, not even inside an error text.
    QVERIFY(!result.body.contains("token"));
}

void TstDemoServer::reads_data() {
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    // The list member the client reads from "data"; empty where the call is refused.
    QTest::addColumn<QString>("list");
    // The 200 rows name the endpoints each role may read. The 403 rows pair a role with an
    // endpoint it is refused.
    QTest::newRow("guru participants")
        << u"guru_pendamping"_qs << u"mobile/guru/participants/"_qs << 200 << u"participants"_qs;
    QTest::newRow("mentor participants")
        << u"mentor"_qs << u"mobile/mentor/participants/"_qs << 200 << u"participants"_qs;
    QTest::newRow("assigned logbooks")
        << u"mentor"_qs << u"logbook/assigned/"_qs << 200 << u"logbooks"_qs;
    QTest::newRow("mentors for mentor") << u"mentor"_qs << u"mentors/"_qs << 200 << u"mentors"_qs;
    QTest::newRow("mentors for guru")
        << u"guru_pendamping"_qs << u"mentors/"_qs << 200 << u"mentors"_qs;
    QTest::newRow("mentors for admin") << u"admin"_qs << u"mentors/"_qs << 200 << u"mentors"_qs;
    QTest::newRow("admin summary")
        << u"admin"_qs << u"mobile/admin/summary/"_qs << 200 << u"attendance_trend"_qs;
    QTest::newRow("summary for mentor")
        << u"mentor"_qs << u"mobile/admin/summary/"_qs << 403 << QString();
    QTest::newRow("logbooks for guru")
        << u"guru_pendamping"_qs << u"logbook/assigned/"_qs << 403 << QString();
    QTest::newRow("guru participants for admin")
        << u"admin"_qs << u"mobile/guru/participants/"_qs << 403 << QString();
    QTest::newRow("mentors for participant") << u"peserta"_qs << u"mentors/"_qs << 403 << QString();
    QTest::newRow("mentors for verifier")
        << u"verifikator"_qs << u"mentors/"_qs << 403 << QString();
}

void TstDemoServer::reads() {
    QFETCH(QString, role);
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(QString, list);
    // The cached session is used, so all rows for one role share one sign-in.
    const HttpResult result = call("GET", path, sessionOf(role).accessToken);
    QCOMPARE(result.status, status);
    // A refused read must carry a message and must not contain a "data" member at all.
    if (status != 200) {
        QVERIFY(!messageOf(result).isEmpty());
        QVERIFY(!result.json.contains("data"));
        return;
    }
    const Json data = dataOf(result);
    // The list must be present, non-empty and made only of objects.
    const Json items = member(data, utf8Text(list).c_str());
    QVERIFY(items.is_array());
    QVERIFY(!items.empty());
    for (const Json& item : items) {
        QVERIFY(item.is_object());
    }
    // Both participants paths and the admin summary carry attendance_trend.
    if (path.endsWith(u"participants/"_qs) || path.endsWith(u"summary/"_qs)) {
        // Twenty days, each a calendar date; weekends without times.
        const Json trend = member(data, "attendance_trend");
        QCOMPARE(trend.size(), std::size_t(20));
        for (const Json& day : trend) {
            QVERIFY(QDate::fromString(jsonText(member(day, "date")), Qt::ISODate).isValid());
            QVERIFY(day.contains("avg_check_in_time"));
            // avg_check_in_time only needs to be present, because weekend days have no times.
            // check_in_count must be an integer on every day.
            QVERIFY(member(day, "check_in_count").is_number_integer());
        }
    }
    // Applies to the admin summary and to the guru's participant list. Among data's top-level
    // members there must be at least one number and at least one string.
    if (path.endsWith(u"summary/"_qs) || path.startsWith(u"mobile/guru"_qs)) {
        // Figures and texts for the summary cards besides the lists.
        bool number = false;
        bool text = false;
        for (const auto& [key, value] : data.items()) {
            number = number || value.is_number();
            text = text || value.is_string();
        }
        QVERIFY(number && text);
    }
}

void TstDemoServer::rejectedAccessToken_data() {
    QTest::addColumn<QByteArray>("authorization");
    QTest::addColumn<QString>("message");
    const QString token = sessionOf(u"mentor"_qs).accessToken;
    // Changes the signature's second-to-last character, swapping A and B. Any character other than
    // the last always changes the decoded bytes, whereas the last character of unpadded base64url
    // can carry bits that decoding drops.
    QString tampered = token;
    tampered[tampered.size() - 2] =
        tampered[tampered.size() - 2] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    // Same signature over a payload that claims another user.
    const QStringList parts = token.split(QLatin1Char('.'));
    Json payload = jwtPayload(token);
    // Only sub changes. The header and signature of the real token are kept, so the signature no
    // longer matches the payload.
    payload["sub"] = server_.account(u"admin"_qs).id;
    const QString forged = parts[0] + QLatin1Char('.') +
                           QString::fromLatin1(compactJson(payload).toBase64(
                               QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)) +
                           QLatin1Char('.') + parts[2];

    const QString missing = u"Token akses tidak ditemukan. Silakan login kembali."_qs;
    const QString invalid = u"Token akses tidak valid."_qs;
    // An absent header, an empty bearer and a non-bearer scheme all count as a missing token. The
    // three rows below that do carry a token count as invalid instead.
    QTest::newRow("no header") << QByteArray() << missing;
    QTest::newRow("bearer without token") << QByteArray("Bearer ") << missing;
    QTest::newRow("basic scheme") << QByteArray("Basic YWRtaW46YWRtaW4=") << missing;
    QTest::newRow("not a JWT") << QByteArray("Bearer abc") << invalid;
    QTest::newRow("tampered signature") << bearer(tampered) << invalid;
    QTest::newRow("forged payload") << bearer(forged) << invalid;
}

void TstDemoServer::rejectedAccessToken() {
    QFETCH(QByteArray, authorization);
    QFETCH(QString, message);
    QUrl url = server_.apiBaseUrl().resolved(QUrl(u"mentors/"_qs));
    // send() is used directly so the row's exact header value is sent.
    const HttpResult result = send("GET", url, authorization);
    QCOMPARE(result.status, 401);
    QCOMPARE(messageOf(result), message);
}

void TstDemoServer::gradeThenRead() {
    const QString token = sessionOf(u"mentor"_qs).accessToken;
    qint64 id = 0;
    for (const Json& logbook : assignedLogbooks(token)) {
        // The first logbook whose status, compared in lower case, is not dinilai. id stays 0 when
        // there is none, which QVERIFY then reports.
        if (jsonText(member(logbook, "status")).toLower() != u"dinilai"_qs) {
            id = member(logbook, "id").get<qint64>();
            break;
        }
    }
    QVERIFY(id > 0);
    // The admin summary's logbook_dinilai count is read before and after the grade. This shows
    // that a grade shows up in other roles' views.
    const int gradedBefore =
        member(dataOf(call("GET", u"mobile/admin/summary/"_qs, sessionOf(u"admin"_qs).accessToken)),
               "logbook_dinilai")
            .get<int>();

    const HttpResult result = call("POST", u"logbook/nilai/"_qs, token,
                                   Json{{"logbook_id", id},
                                        {"nilai", "A"},
                                        {"rating_lapangan", 5},
                                        {"catatan", "  Laporan lengkap dan rapi.  "}});
    QCOMPARE(result.status, 200);
    QCOMPARE_JSON(member(result.json, "success"), Json(true));

    Json graded;
    for (const Json& logbook : assignedLogbooks(token)) {
        // If the logbook is missing from the list, graded stays null and every comparison below
        // fails.
        if (member(logbook, "id") == Json(id)) {
            graded = logbook;
        }
    }
    // The list reports the grade under names that differ from the request's: review_status, grade,
    // field_rating and note.
    QCOMPARE(jsonText(member(graded, "review_status")), u"dinilai"_qs);
    QCOMPARE(jsonText(member(graded, "grade")), u"A"_qs);
    QCOMPARE_JSON(member(graded, "field_rating"), Json(5));
    QCOMPARE(jsonText(member(graded, "note")), u"Laporan lengkap dan rapi."_qs);
    const int gradedAfter =
        member(dataOf(call("GET", u"mobile/admin/summary/"_qs, sessionOf(u"admin"_qs).accessToken)),
               "logbook_dinilai")
            .get<int>();
    // The count must rise by exactly one. This logbook now counts as graded, so later searches for
    // an ungraded logbook skip it.
    QCOMPARE(gradedAfter, gradedBefore + 1);
}

void TstDemoServer::rejectedGrade_data() {
    QTest::addColumn<QString>("role");
    // "@id" stands for an ungraded logbook of the first mentor, "@other" for one of another.
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    // The members that follow logbook_id in rows whose other fields are valid.
    const QByteArray tail = R"(,"nilai":"B","rating_lapangan":4,"catatan":"Baik."})";
    QTest::newRow("malformed JSON")
        << u"mentor"_qs << QByteArray(R"({"logbook_id":)") << 400 << u"Format JSON tidak valid."_qs;
    // The number arriving as a string counts as an invalid id, just as a missing id does.
    QTest::newRow("id as text") << u"mentor"_qs << QByteArray(R"({"logbook_id":"1")" + tail) << 422
                                << u"logbook_id wajib berupa bilangan bulat."_qs;
    QTest::newRow("no id") << u"mentor"_qs
                           << QByteArray(R"({"nilai":"B","rating_lapangan":4,"catatan":"x"})")
                           << 422 << u"logbook_id wajib berupa bilangan bulat."_qs;
    QTest::newRow("grade F")
        << u"mentor"_qs
        << QByteArray(R"({"logbook_id":@id,"nilai":"F","rating_lapangan":4,"catatan":"x"})") << 422
        << u"nilai harus salah satu dari A, B, C, D atau E."_qs;
    QTest::newRow("rating 6")
        << u"mentor"_qs
        << QByteArray(R"({"logbook_id":@id,"nilai":"B","rating_lapangan":6,"catatan":"x"})") << 422
        << u"rating_lapangan harus bilangan bulat 1 sampai 5."_qs;
    // 4.0 is refused even though its value is whole: the rating must be a JSON integer.
    QTest::newRow("rating as real")
        << u"mentor"_qs
        << QByteArray(R"({"logbook_id":@id,"nilai":"B","rating_lapangan":4.0,"catatan":"x"})")
        << 422 << u"rating_lapangan harus bilangan bulat 1 sampai 5."_qs;
    QTest::newRow("blank note")
        << u"mentor"_qs
        << QByteArray(R"({"logbook_id":@id,"nilai":"B","rating_lapangan":4,"catatan":"  "})") << 422
        << u"Catatan penilaian wajib diisi."_qs;
    // 987654 is used as an id that the seed data is expected not to contain.
    QTest::newRow("unknown logbook") << u"mentor"_qs << QByteArray(R"({"logbook_id":987654)" + tail)
                                     << 404 << u"Logbook tidak ditemukan."_qs;
    QTest::newRow("another mentor's logbook")
        << u"mentor"_qs << QByteArray(R"({"logbook_id":@other)" + tail) << 403
        << u"Logbook ini bukan milik peserta bimbingan Anda."_qs;
    // The guru's role is refused with 403 before its logbook is checked.
    QTest::newRow("not a mentor") << u"guru_pendamping"_qs
                                  << QByteArray(R"({"logbook_id":@id)" + tail) << 403
                                  << u"Akun Anda tidak memiliki akses ke data ini."_qs;
}

void TstDemoServer::rejectedGrade() {
    QFETCH(QString, role);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, message);

    // Returns the first logbook whose status is not dinilai, or null when every logbook is graded.
    auto ungraded = [](const Json& logbooks) {
        for (const Json& logbook : logbooks) {
            if (jsonText(member(logbook, "status")).toLower() != u"dinilai"_qs) {
                return logbook;
            }
        }
        return Json();
    };
    const Json own = ungraded(assignedLogbooks(sessionOf(u"mentor"_qs).accessToken));
    QVERIFY(own.is_object());
    Session other;
    // Signs in with every mentor other than the cached one, and keeps the last. If there is no
    // such mentor, other stays empty and the QVERIFY on foreign fails.
    for (const DemoAccount& account : server_.accounts()) {
        if (account.role == u"mentor"_qs && account.id != server_.account(u"mentor"_qs).id) {
            other = signInAs(account);
        }
    }
    const Json foreign = ungraded(assignedLogbooks(other.accessToken));
    QVERIFY(foreign.is_object());
    // The ids only become known at this point, so the row bodies carry placeholders. Rows without
    // placeholders are left unchanged.
    body.replace("@id", QByteArray::number(member(own, "id").get<qint64>()));
    body.replace("@other", QByteArray::number(member(foreign, "id").get<qint64>()));

    const HttpResult result =
        send("POST", server_.apiBaseUrl().resolved(QUrl(u"logbook/nilai/"_qs)),
             bearer(sessionOf(role).accessToken), "application/json", body);
    QCOMPARE(result.status, status);
    QCOMPARE(messageOf(result), message);
    // Nothing was graded by a refused request.
    QCOMPARE_JSON(ungraded(assignedLogbooks(sessionOf(u"mentor"_qs).accessToken)), own);
    // The other mentor's first ungraded logbook must also be unchanged. This covers the row aimed
    // at the other mentor's logbook.
    QCOMPARE_JSON(ungraded(assignedLogbooks(other.accessToken)), foreign);
}

void TstDemoServer::profileUpdateThenRead_data() {
    QTest::addColumn<QString>("email");
    QTest::addColumn<QStringList>("fields");   // name=value pairs, in the order sent
    QTest::addColumn<QStringList>("expected"); // user members afterwards, key=value
    // A mentor other than the one server_.account returns. Changing this account's e-mail leaves
    // the account that the other tests sign in with untouched.
    QString secondMentor;
    for (const DemoAccount& account : server_.accounts()) {
        if (account.role == u"mentor"_qs && account.id != server_.account(u"mentor"_qs).id) {
            secondMentor = account.email;
        }
    }
    // Leading and trailing spaces in the name are trimmed. The other fields are stored exactly as
    // sent.
    QTest::newRow("mentor, six fields")
        << secondMentor
        << QStringList{u"name= Siti Rahayu, M.T. "_qs, u"email=siti.rahayu@kestrel.test"_qs,
                       u"phone=0811-2222-3333"_qs,     u"nip=199001252015032099"_qs,
                       u"bidang=Bidang Persandian"_qs, u"posisi_jabatan=Sandiman Ahli Muda"_qs}
        << QStringList{u"name=Siti Rahayu, M.T."_qs,   u"email=siti.rahayu@kestrel.test"_qs,
                       u"phone=0811-2222-3333"_qs,     u"nip=199001252015032099"_qs,
                       u"bidang=Bidang Persandian"_qs, u"posisi_jabatan=Sandiman Ahli Muda"_qs};
    const DemoAccount admin = server_.account(u"admin"_qs);
    // Fields meant for mentors are ignored for an admin: nip is sent but stays null afterwards.
    QTest::newRow("admin, mentor fields ignored")
        << admin.email
        << QStringList{u"name=Rina K."_qs, u"email="_qs + admin.email, u"phone=08123456"_qs,
                       u"nip=123"_qs}
        << QStringList{u"name=Rina K."_qs, u"email="_qs + admin.email, u"phone=08123456"_qs,
                       u"nip=null"_qs};
    const DemoAccount guru = server_.account(u"guru_pendamping"_qs);
    // A cleared phone is stored as an empty string, not null. The e-mail is sent but not among the
    // expected members, so it is not checked.
    QTest::newRow("guru, phone cleared")
        << guru.email
        << QStringList{u"name="_qs + guru.name, u"email="_qs + guru.email, u"phone="_qs}
        << QStringList{u"name="_qs + guru.name, u"phone="_qs};
}

void TstDemoServer::profileUpdateThenRead() {
    QFETCH(QString, email);
    QFETCH(QStringList, fields);
    QFETCH(QStringList, expected);
    DemoAccount account;
    for (const DemoAccount& candidate : server_.accounts()) {
        if (candidate.email == email) {
            account = candidate;
        }
    }
    const Session session = signInAs(account);
    QVERIFY(!session.accessToken.isEmpty());

    // The form as the client builds it.
    auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const QString& field : fields) {
        // Splits at the first '=', so a value may itself contain '='. For example, "email=a=b"
        // gives the name email and the value a=b.
        const qsizetype equals = field.indexOf(QLatin1Char('='));
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QByteArray("form-data; name=\"" + field.left(equals).toUtf8() + "\""));
        part.setBody(field.mid(equals + 1).toUtf8());
        form->append(part);
    }
    const HttpResult result = send("POST", server_.apiBaseUrl().resolved(QUrl(u"profile/"_qs)),
                                   bearer(session.accessToken), {}, {}, form);
    QCOMPARE(result.status, 200);
    const Json replied = member(dataOf(result), "user");

    // A fresh sign-in with the (possibly new) e-mail reads the stored account.
    DemoAccount changed = account;
    // The last e-mail field wins. mid(6) skips the six characters of "email=".
    for (const QString& field : fields) {
        if (field.startsWith(u"email="_qs)) {
            changed.email = field.mid(6);
        }
    }
    // A new sign-in with the original password reads what the server stored, not what it echoed
    // back.
    const Json stored = signInAs(changed).user;
    for (const QString& pair : expected) {
        const qsizetype equals = pair.indexOf(QLatin1Char('='));
        const std::string key = utf8Text(pair.left(equals));
        const QString value = pair.mid(equals + 1);
        // The text null stands for JSON null. Every other value is compared as a JSON string.
        const Json want = value == u"null"_qs ? Json() : Json(utf8Text(value));
        QCOMPARE_JSON(member(replied, key.c_str()), want);
        QCOMPARE_JSON(member(stored, key.c_str()), want);
    }

    if (account.role == u"mentor"_qs) {
        // The mentor directory shows the change too.
        const Json mentors =
            member(dataOf(call("GET", u"mentors/"_qs, session.accessToken)), "mentors");
        Json listed;
        for (const Json& mentor : mentors) {
            // listed stays null if the account is missing from the directory, and the comparisons
            // below then fail.
            if (member(mentor, "id") == Json(account.id)) {
                listed = mentor;
            }
        }
        QCOMPARE_JSON(member(listed, "name"), member(stored, "name"));
        QCOMPARE_JSON(member(listed, "nip"), member(stored, "nip"));
        QCOMPARE_JSON(member(listed, "posisi_jabatan"), member(stored, "posisi_jabatan"));
    }
}

void TstDemoServer::rejectedProfileUpdate_data() {
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    const QByteArray name = "Budi";
    // A JSON body is refused before any field is examined.
    QTest::newRow("JSON instead of a form")
        << QByteArray("application/json") << QByteArray(R"({"name":"Budi"})") << 400
        << u"Permintaan harus berupa multipart/form-data."_qs;
    // The parts are well formed, but the Content-Type carries no boundary parameter.
    QTest::newRow("no boundary")
        << QByteArray("multipart/form-data") << formBody({{"name", name}}) << 400
        << u"Format multipart/form-data tidak valid: boundary tidak ada."_qs;
    // The body opens with the XyZ delimiter but never closes it.
    QTest::newRow("no closing delimiter")
        << formType << QByteArray("--XyZ\r\nContent-Disposition: form-data; name=\"name\"\r\n\r\nB")
        << 400 << u"Format multipart/form-data tidak valid: boundary penutup tidak ditemukan."_qs;
    QTest::newRow("no e-mail") << formType << formBody({{"name", name}, {"phone", "0812"}}) << 422
                               << u"Nama dan email wajib diisi."_qs;
    QTest::newRow("blank name") << formType
                                << formBody({{"name", "   "}, {"email", "budi@kestrel.test"}})
                                << 422 << u"Nama dan email wajib diisi."_qs;
    QTest::newRow("not an e-mail")
        << formType << formBody({{"name", name}, {"email", "budi.kestrel.test"}}) << 422
        << u"Format email tidak valid."_qs;
    QTest::newRow("e-mail of another account")
        << formType
        << formBody({{"name", name}, {"email", server_.account(u"mentor"_qs).email.toUtf8()}})
        << 422 << u"Email sudah digunakan oleh akun lain."_qs;
    QTest::newRow("letters in phone")
        << formType
        << formBody({{"name", name}, {"email", "budi@kestrel.test"}, {"phone", "nomor saya"}})
        << 422 << u"Nomor HP tidak valid."_qs;
    // The name's bytes are not valid UTF-8, which the server refuses with 422.
    QTest::newRow("invalid UTF-8")
        << formType << formBody({{"name", "B\xff\xfe"}, {"email", "b@kestrel.test"}}) << 422
        << u"Isian profil harus berupa teks UTF-8."_qs;
}

void TstDemoServer::rejectedProfileUpdate() {
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, message);
    const Session session = signInAs(server_.account(u"verifikator"_qs));
    const HttpResult result = send("POST", server_.apiBaseUrl().resolved(QUrl(u"profile/"_qs)),
                                   bearer(session.accessToken), contentType, body);
    QCOMPARE(result.status, status);
    QCOMPARE(messageOf(result), message);
    QCOMPARE_JSON(signInAs(server_.account(u"verifikator"_qs)).user, session.user);
}

void TstDemoServer::formData_data() {
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("parsed"); // name=value|..., or the error message

    // Covers several forms the parser must accept: a content type in mixed case, a quoted boundary
    // containing a space and a semicolon, text before the first delimiter, spaces after a
    // delimiter, a header name in lower case, a file part, and text after the closing delimiter. A
    // part's data ends at the CRLF before the next delimiter, so the CRLF inside the name value is
    // kept.
    QTest::newRow("quoted boundary, preamble, file part and epilogue")
        << QByteArray("Multipart/Form-Data; charset=utf-8; boundary=\"a b;c\"")
        << QByteArray("preamble\r\n--a b;c\r\n"
                      "Content-Disposition: form-data; name=\"name\"\r\n\r\n"
                      "Dewi\r\nLestari\r\n"
                      "--a b;c  \r\n"
                      "content-disposition: form-data; name=\"foto\"; filename=\"a.png\"\r\n"
                      "Content-Type: image/png\r\n\r\n"
                      "\x89PNG\r\n"
                      "--a b;c--\r\nepilogue")
        << u"name=Dewi\r\nLestari|foto[a.png]=\u0089PNG"_qs;
    // An unquoted name is accepted. An empty line as the value gives an empty field.
    QTest::newRow("unquoted name, empty value")
        << QByteArray("multipart/form-data; boundary=q")
        << QByteArray("--q\r\nContent-Disposition: form-data; name=phone\r\n\r\n\r\n--q--")
        << u"phone="_qs;
    // A body that is only the closing delimiter gives no parts. The join then returns an empty
    // string, which matches QString().
    QTest::newRow("no parts") << QByteArray("multipart/form-data; boundary=q")
                              << QByteArray("--q--\r\n") << QString();
    QTest::newRow("part without name")
        << QByteArray("multipart/form-data; boundary=q")
        << QByteArray("--q\r\nContent-Disposition: form-data\r\n\r\nx\r\n--q--")
        << u"Format multipart/form-data tidak valid: Content-Disposition bukan form-data bernama."_qs;
    QTest::newRow("boundary not in body")
        << QByteArray("multipart/form-data; boundary=q") << QByteArray("name=x")
        << u"Format multipart/form-data tidak valid: boundary tidak ditemukan."_qs;
    QTest::newRow("headers never end")
        << QByteArray("multipart/form-data; boundary=q")
        << QByteArray("--q\r\nContent-Disposition: form-data; name=x\r\n--q--")
        << u"Format multipart/form-data tidak valid: header bagian tidak lengkap."_qs;
    QTest::newRow("unclosed quote")
        << QByteArray("multipart/form-data; boundary=q")
        << QByteArray("--q\r\nContent-Disposition: form-data; name=\"x\r\n\r\nv\r\n--q--")
        << u"Format multipart/form-data tidak valid: tanda kutip tidak ditutup."_qs;
}

void TstDemoServer::formData() {
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(QString, parsed);
    QString actual;
    // Successful parses and FormatError messages are both turned into one string, so a single
    // column can hold either kind of expected result.
    try {
        QStringList parts;
        for (const FormField& part : parseFormData(contentType, body)) {
            // Latin-1 maps each byte to one character, so binary data compares byte for byte. A
            // file name shows as name[file].
            parts << part.name + (part.fileName ? u"["_qs + *part.fileName + u"]"_qs : QString()) +
                         u"="_qs + QString::fromLatin1(part.data);
        }
        actual = parts.join(QLatin1Char('|'));
    } catch (const FormatError& error) {
        actual = error.message();
    }
    QCOMPARE(actual, parsed);
}

void TstDemoServer::refreshRotates() {
    // requestCount counts every request to the path, whatever its status. The four refresh calls
    // below must therefore add exactly four.
    const int refreshesBefore = server_.requestCount(u"auth/refresh/"_qs);
    const Session first = signInAs(server_.account(u"guru_pendamping"_qs));
    const HttpResult renewed = call("POST", u"auth/refresh/"_qs, {},
                                    Json{{"refresh_token", utf8Text(first.refreshToken)}});
    QCOMPARE(renewed.status, 200);
    QCOMPARE_JSON(member(renewed.json, "success"), Json(true));
    const Json data = dataOf(renewed);
    const QString access = jsonText(member(data, "token"));
    const QString refresh = jsonText(member(data, "refresh_token"));
    QVERIFY(!access.isEmpty());
    // Each refresh issues a new refresh token. The old one then stops working, as the reused
    // request below shows.
    QVERIFY(refresh != first.refreshToken);
    QCOMPARE_JSON(member(data, "expires_in"), Json(300));
    QCOMPARE_JSON(member(data, "user"), first.user);
    QCOMPARE(call("GET", u"mentors/"_qs, access).status, 200);

    // The old refresh token was used up; the new one works once.
    const HttpResult reused = call("POST", u"auth/refresh/"_qs, {},
                                   Json{{"refresh_token", utf8Text(first.refreshToken)}});
    QCOMPARE(reused.status, 401);
    QCOMPARE(messageOf(reused), u"Refresh token tidak valid atau sudah kedaluwarsa."_qs);
    QCOMPARE(
        call("POST", u"auth/refresh/"_qs, {}, Json{{"refresh_token", utf8Text(refresh)}}).status,
        200);
    // A refresh token that is not a string gives 422 rather than 401.
    QCOMPARE(call("POST", u"auth/refresh/"_qs, {}, Json{{"refresh_token", 42}}).status, 422);
    QCOMPARE(server_.requestCount(u"auth/refresh/"_qs), refreshesBefore + 4);
}

void TstDemoServer::logoutEndsSession() {
    const DemoAccount account = server_.account(u"admin"_qs);
    const Session ended = signInAs(account);
    const Session other = signInAs(account);
    // Logout carries the refresh token in the body and no Authorization header.
    const HttpResult result =
        call("POST", u"auth/logout/"_qs, {}, Json{{"refresh_token", utf8Text(ended.refreshToken)}});
    QCOMPARE(result.status, 200);

    const HttpResult refresh = call("POST", u"auth/refresh/"_qs, {},
                                    Json{{"refresh_token", utf8Text(ended.refreshToken)}});
    QCOMPARE(refresh.status, 401);
    const HttpResult read = call("GET", u"mobile/admin/summary/"_qs, ended.accessToken);
    // The access token of the ended session fails with its own message, distinct from the messages
    // for invalid and expired tokens.
    QCOMPARE(read.status, 401);
    QCOMPARE(messageOf(read), u"Sesi sudah berakhir. Silakan login kembali."_qs);
    // Another sign-in of the same account is a session of its own.
    QCOMPARE(call("GET", u"mobile/admin/summary/"_qs, other.accessToken).status, 200);
    // Signing out twice is harmless.
    QCOMPARE(
        call("POST", u"auth/logout/"_qs, {}, Json{{"refresh_token", utf8Text(ended.refreshToken)}})
            .status,
        200);
}

// A separate server with a one-second lifetime. advanceClock moves that server's clock forward, so
// the token expires without the test sleeping. This server is destroyed at the end of the
// function, so tls_ is pointed back at server_ first.
void TstDemoServer::expiredAccessToken() {
    DemoServerOptions options;
    options.tokenLifetime = 1;
    options.size = DemoDataSize{6, 6};
    DemoServer shortLived(options);
    QVERIFY(shortLived.start() > 0);
    // From here on, tls_ trusts shortLived's certificate instead of server_'s. This is why the
    // foreign token below comes from the session cache filled by earlier tests.
    trust(shortLived.certificate());
    const Session session = signInAs(shortLived.account(u"mentor"_qs), &shortLived);
    const Json payload = jwtPayload(session.accessToken);
    QCOMPARE(member(payload, "exp").get<qint64>() - member(payload, "iat").get<qint64>(), 1);

    // The token was issued with exp equal to iat plus 1. Moving the clock forward by 2 puts it
    // past exp.
    shortLived.advanceClock(2);
    const HttpResult expired =
        call("GET", u"mentors/"_qs, session.accessToken, Json(), &shortLived);
    // The expired token gets its own message, distinct from the message for an invalid token.
    QCOMPARE(expired.status, 401);
    QCOMPARE(messageOf(expired), u"Token akses sudah kedaluwarsa."_qs);
    // The refresh token outlives it and renews the session.
    QCOMPARE(call("POST", u"auth/refresh/"_qs, {},
                  Json{{"refresh_token", utf8Text(session.refreshToken)}}, &shortLived)
                 .status,
             200);
    // A token of another server run is not accepted: each run signs with its own secret.
    const HttpResult foreign =
        call("GET", u"mentors/"_qs, sessionOf(u"mentor"_qs).accessToken, Json(), &shortLived);
    QCOMPARE(foreign.status, 401);
    QCOMPARE(messageOf(foreign), u"Token akses tidak valid."_qs);
    trust(server_.certificate());
}

void TstDemoServer::media_data() {
    QTest::addColumn<QString>("pick"); // which address of the data to load
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<bool>("decodes");
    QTest::newRow("account photo") << u"photo"_qs << 200 << QByteArray("image/png") << true;
    QTest::newRow("evidence JPEG") << u"image/jpeg"_qs << 200 << QByteArray("image/jpeg") << true;
    QTest::newRow("evidence PNG") << u"image/png"_qs << 200 << QByteArray("image/png") << true;
    QTest::newRow("evidence gone")
        << u"hilang"_qs << 404 << QByteArray("application/json") << false;
    QTest::newRow("evidence broken") << u"rusak"_qs << 200 << QByteArray("image/jpeg") << false;
}

void TstDemoServer::media() {
    QFETCH(QString, pick);
    QFETCH(int, status);
    QFETCH(QByteArray, contentType);
    QFETCH(bool, decodes);

    // The photo row reads the profile_photo address from the cached mentor's user.
    QString address;
    if (pick == u"photo"_qs) {
        address = jsonText(member(sessionOf(u"mentor"_qs).user, "profile_photo"));
    } else {
        // The two mentors between them hold every logbook.
        QList<Json> logbooks;
        // Each mentor signs in afresh to read their own assigned logbooks.
        for (const DemoAccount& account : server_.accounts()) {
            if (account.role == u"mentor"_qs) {
                for (const Json& logbook : assignedLogbooks(signInAs(account).accessToken)) {
                    logbooks << logbook;
                }
            }
        }
        for (const Json& logbook : logbooks) {
            for (const Json& file : member(logbook, "evidence_files")) {
                const QString url = jsonText(member(file, "url"));
                // Takes the first file whose URL contains the pick, as the hilang and rusak rows
                // need, or a /bukti- file whose mime_type equals the pick. Once address is set,
                // later files are ignored.
                if (address.isEmpty() &&
                    (url.contains(pick) || (url.contains(u"/bukti-"_qs) &&
                                            jsonText(member(file, "mime_type")) == pick))) {
                    address = url;
                    if (decodes) {
                        // Files that should decode must report a positive size.
                        QVERIFY(member(file, "file_size").get<qint64>() > 0);
                    }
                }
            }
        }
    }
    const QUrl url(address);
    // Media addresses point at the same loopback origin and port as the API, so the same trust
    // applies to them.
    QCOMPARE(url.scheme(), u"https"_qs);
    QCOMPARE(url.host(), u"127.0.0.1"_qs);
    QCOMPARE(url.port(), server_.port());

    // Images are loaded without an Authorization header.
    const HttpResult result = send("GET", url);
    QCOMPARE(result.status, status);
    QCOMPARE(result.contentType, contentType);
    // A JSON error body or broken image data gives a null image. That is how decodes=false is
    // checked.
    const QImage image = QImage::fromData(result.body);
    QCOMPARE(!image.isNull(), decodes);
    if (decodes) {
        QVERIFY(image.width() >= 200);
    }
}

void TstDemoServer::unknownRequests_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    // Unknown paths give 404: an absent trailing slash, a path outside the API and a path with dot
    // segments under /media/. Known paths used with the wrong method give 405.
    QTest::newRow("unknown API path") << QByteArray("GET") << u"/_/mng/api/v1/tidak-ada/"_qs << 404;
    QTest::newRow("path without final slash")
        << QByteArray("GET") << u"/_/mng/api/v1/mentors"_qs << 404;
    QTest::newRow("outside the API") << QByteArray("GET") << u"/"_qs << 404;
    QTest::newRow("GET on sign-in") << QByteArray("GET") << u"/_/mng/api/v1/auth/login/"_qs << 405;
    QTest::newRow("DELETE on mentors")
        << QByteArray("DELETE") << u"/_/mng/api/v1/mentors/"_qs << 405;
    QTest::newRow("POST on media") << QByteArray("POST") << u"/media/photos/akun-1.png"_qs << 405;
    QTest::newRow("unknown media") << QByteArray("GET") << u"/media/../demo_seed.json"_qs << 404;
}

void TstDemoServer::unknownRequests() {
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(int, status);
    QUrl url = server_.origin();
    // Sets an absolute path on the origin, bypassing apiBaseUrl.
    url.setPath(path);
    const HttpResult result =
        send(method, url, bearer(sessionOf(u"mentor"_qs).accessToken), "application/json", "{}");
    QCOMPARE(result.status, status);
    // Even routing errors are answered in JSON with a message.
    QCOMPARE(result.contentType, QByteArray("application/json"));
    QVERIFY(!messageOf(result).isEmpty());
}

// Runs the standalone server program at the path given by KESTREL_DEMO_SERVER_PROGRAM. It then
// reads its standard output line by line until a line equal to ready appears, or until ten seconds
// pass without output.
void TstDemoServer::program() {
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    const QString certificateCopy = directory.filePath(u"demo.crt"_qs);
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(QStringLiteral(KESTREL_DEMO_SERVER_PROGRAM),
                  {u"--quiet"_qs, u"--scale"_qs, u"5"_qs, u"--token-lifetime"_qs, u"30"_qs,
                   u"--write-cert"_qs, certificateCopy});
    QVERIFY(process.waitForStarted());

    QStringList lines;
    while (!lines.contains(u"ready"_qs) && process.waitForReadyRead(10000)) {
        // Only whole lines are taken, each trimmed. A partial line waits for the next read.
        while (process.canReadLine()) {
            lines << QString::fromUtf8(process.readLine()).trimmed();
        }
    }
    QVERIFY2(lines.contains(u"ready"_qs), qPrintable(lines.join(u" / "_qs)));
    // The first line must state the listening address. Capture 1 is the port that the sign-in
    // below connects to.
    const auto first =
        QRegularExpression(u"^listening https://127\\.0\\.0\\.1:(\\d+)$"_qs).match(lines.value(0));
    QVERIFY2(first.hasMatch(), qPrintable(lines.value(0)));
    QVERIFY(lines.contains(u"token-lifetime 30"_qs));
    QStringList roles;
    // Account lines have the form account, role, e-mail, password, separated by spaces. Section 1
    // is the role.
    for (const QString& line : lines.filter(QRegularExpression(u"^account "_qs))) {
        roles << line.section(QLatin1Char(' '), 1, 1);
    }
    for (const char* role : {"admin", "mentor", "guru_pendamping", "peserta", "verifikator"}) {
        QVERIFY2(roles.contains(QString::fromLatin1(role)), role);
    }

    // The written certificate is the one the server uses, and the one to trust.
    QFile file(certificateCopy);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QSslCertificate certificate(file.readAll(), QSsl::Pem);
    QVERIFY(!certificate.isNull());
    // mid(12) drops the 12 characters of "certificate ", which leaves the printed path. The file
    // at that path must hold the same certificate as the copy written by --write-cert.
    const QString printed = lines.filter(QRegularExpression(u"^certificate "_qs)).value(0).mid(12);
    QCOMPARE(QSslCertificate::fromPath(printed).value(0), certificate);
    // The program's certificate is trusted only for this sign-in. Trust returns to server_'s
    // certificate before the status check, because a failing QCOMPARE returns from the function at
    // once.
    trust(certificate);
    const QString admin = lines.filter(QRegularExpression(u"^account admin "_qs)).value(0);
    const HttpResult signIn = send(
        "POST", QUrl(u"https://127.0.0.1:%1/_/mng/api/v1/auth/login/"_qs.arg(first.captured(1))),
        {}, "application/json",
        compactJson(Json{{"email", utf8Text(admin.section(QLatin1Char(' '), 2, 2))},
                         {"password", utf8Text(admin.section(QLatin1Char(' '), 3, 3))}}));
    trust(server_.certificate());
    QCOMPARE(signIn.status, 200);
    // expires_in follows --token-lifetime 30, not the default of 300.
    QCOMPARE_JSON(member(dataOf(signIn), "expires_in"), Json(30));

    // terminate() asks the process to stop. It must then exit normally with code 0 within ten
    // seconds.
    process.terminate();
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
}

// Stopped and started again on the same port with the same certificate and sessions file, the
// server still knows its sessions: an access token and a refresh token of the first run work
// in the second, and a session signed out in the first stays ended. Without the file, the
// second run knows none of them.
void TstDemoServer::sessionsSurviveARestart() {
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    DemoServerOptions options;
    // Every run gets this same port, and start() must return exactly it. Certificate and key are
    // written to files so that all three runs present the same certificate.
    options.port = reserveClosedPort();
    options.certificateFile = directory.filePath(u"demo.crt"_qs);
    options.keyFile = directory.filePath(u"demo.key"_qs);
    makeLoopbackCertificate(u"Kestrel demo"_qs, options.certificateFile, options.keyFile);
    options.sessionsFile = directory.filePath(u"sessions.json"_qs);
    options.logRequests = false;

    Session kept;
    Session ended;
    {
        DemoServer first(options);
        QCOMPARE(first.start(), options.port);
        // second uses the same certificate files, so this trust also covers it.
        trust(first.certificate());
        kept = signInAs(first.account(u"mentor"_qs), &first);
        ended = signInAs(first.account(u"mentor"_qs), &first);
        QCOMPARE(call("POST", u"auth/logout/"_qs, {},
                      Json{{"refresh_token", utf8Text(ended.refreshToken)}}, &first)
                     .status,
                 200);
    }
    // The sessions file must be readable and writable by its owner only.
    QCOMPARE(QFile::permissions(options.sessionsFile),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                 QFileDevice::WriteUser);

    {
        DemoServer second(options);
        QCOMPARE(second.start(), options.port);
        QCOMPARE(call("GET", u"mentors/"_qs, kept.accessToken, Json(), &second).status, 200);
        // The session that was signed out in the first run is still refused in the second.
        QCOMPARE(call("GET", u"mentors/"_qs, ended.accessToken, Json(), &second).status, 401);
        QCOMPARE(call("POST", u"auth/refresh/"_qs, {},
                      Json{{"refresh_token", utf8Text(kept.refreshToken)}}, &second)
                     .status,
                 200);
    }

    // With no sessions file, the third run starts with no sessions at all.
    options.sessionsFile.clear();
    DemoServer forgetful(options);
    QCOMPARE(forgetful.start(), options.port);
    QCOMPARE(call("GET", u"mentors/"_qs, kept.accessToken, Json(), &forgetful).status, 401);
    trust(server_.certificate());
}

// Creates a main() that runs the tests with a non-GUI application object. The moc include is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TstDemoServer)
#include "tst_demo_server.moc"
