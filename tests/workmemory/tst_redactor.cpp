// The secret redactor and the node flattening: the stated cases, a corpus of
// secrets in the published formats of the credentials each detector knows
// (plain, wrapped across a line break, in pairs) that must leave no secret
// character behind, and ordinary text that must stay nearly untouched.

#include "workmemory/SecretRedactor.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>

using namespace ph::workmemory;
using Records = QList<RedactionRecord>;

namespace {

QString marker(const char *name)
{
    return QStringLiteral("[redacted: %1]").arg(QLatin1String(name));
}

// A secret as it appears in text, and the part of it that must not survive.
struct Secret
{
    QString detector;
    QString text;
    QStringList values;
};

class Generator
{
public:
    QString pick(const QString &alphabet, int length)
    {
        QString out;
        for (int i = 0; i < length; ++i)
            out.append(alphabet[int(m_random.bounded(quint32(alphabet.size())))]);
        return out;
    }
    QString alnum(int length) { return pick(kAlnum, length); }
    QString token(int length) { return pick(kAlnum + "_-", length); }
    QString digits(int length) { return pick("0123456789", length); }
    // A run mixing upper case, lower case and digits.
    QString mixed(int length) { return "aZ3" + alnum(length - 3); }
    QString base64(int bytes)
    {
        QByteArray raw;
        for (int i = 0; i < bytes; ++i)
            raw.append(char(m_random.bounded(256)));
        return QString::fromLatin1(raw.toBase64());
    }
    QString card()
    {
        // A Visa-like number whose check digit passes the Luhn test.
        for (;;) {
            const QString number = "4" + digits(15);
            if (passesLuhnCheck(number))
                return number.left(4) + " " + number.mid(4, 4) + " " + number.mid(8, 4) + " " + number.mid(12);
        }
    }

private:
    const QString kAlnum = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
    QRandomGenerator m_random {20250106};
};

QList<Secret> secretCorpus()
{
    Generator g;
    QList<Secret> corpus;
    const auto add = [&](const char *detector, const QString &text, const QStringList &values) {
        corpus.append({QString::fromLatin1(detector), text, values});
    };
    const auto whole = [&](const char *detector, const QString &text) {
        add(detector, text, {text});
    };

    QStringList body;
    for (int i = 0; i < 4; ++i)
        body.append(g.base64(48));
    body.append(g.base64(20));
    add("Private Key Block", "-----BEGIN RSA PRIVATE KEY-----\n" + body.join('\n') + "\n-----END RSA PRIVATE KEY-----",
        body);
    add("Private Key Block",
        "-----BEGIN OPENSSH PRIVATE KEY-----\r\n" + body.join("\r\n") + "\r\n-----END OPENSSH PRIVATE KEY-----", body);
    whole("Anthropic API Key", "sk-ant-api03-" + g.token(93) + "AA");
    whole("OpenAI API Key", "sk-proj-" + g.token(80));
    whole("OpenAI API Key", "sk-" + g.alnum(48));
    whole("Google API Key", "AIza" + g.token(35));
    whole("GitHub Token", "ghp_" + g.alnum(36));
    whole("GitHub Token", "gho_" + g.alnum(36));
    whole("GitHub Token", "github_pat_" + g.alnum(22) + "_" + g.alnum(59));
    whole("Slack Token", "xoxb-" + g.digits(12) + "-" + g.digits(13) + "-" + g.alnum(24));
    whole("Slack Token", "xoxp-" + g.digits(12) + "-" + g.digits(12) + "-" + g.digits(13) + "-" + g.alnum(32));
    whole("Stripe Key", "sk_live_" + g.alnum(24));
    whole("Stripe Key", "rk_test_" + g.alnum(99));
    whole("JSON Web Token", "eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJ" + g.token(60) + "." + g.token(43));
    whole("AWS Access Key Id", "AKIA" + g.pick("ABCDEFGHIJKLMNOPQRSTUVWXYZ234567", 16));
    whole("AWS Access Key Id", "ASIA" + g.pick("ABCDEFGHIJKLMNOPQRSTUVWXYZ234567", 16));
    whole("Telegram Bot Token", g.digits(10) + ":AA" + g.token(33));
    whole("Meta Access Token", "EAAB" + g.alnum(60));
    QString value = g.pick("abcdefghijklmnopqrstuvwxyz0123456789._~+/-", 40);
    add("Bearer Token", "Authorization: Bearer " + value, {value});
    value = g.alnum(12) + "@" + g.alnum(6);
    add("URL Credentials", "https://deploy:" + value + "@git.example.com/team/repo.git", {value});
    value = g.alnum(16);
    add("URL Credentials", "POSTGRES://app:" + value + "@db.internal:5432/main", {value});
    value = g.alnum(32);
    add("Credential Flag", "--api-key=" + value, {value});
    value = g.alnum(20);
    add("Credential Flag", "--Access_Token " + value, {value});
    value = g.alnum(18);
    add("Basic Auth Credentials", "curl -u admin:" + value, {value});
    value = g.base64(24);
    add("Basic Auth Credentials", "Authorization: Basic " + value, {value});
    value = g.alnum(24);
    add("Credential Assignment", "DB_PASSWORD=" + value, {value});
    value = g.alnum(30);
    add("Credential Assignment", "stripe_secret_key: '" + value + "'", {value});
    whole("Base64 Key Material", g.base64(32));
    whole("Base64 Key Material", g.mixed(43));
    whole("Base64 Key Material", "9f" + g.pick("0123456789abcdef", 38));
    whole("Credit Card Number", g.card());
    return corpus;
}

// Fails when any eight consecutive characters of a value survive, or the
// whole value when it is shorter.
void expectNoSecretLeft(const QString &output, const QStringList &values, const QString &input)
{
    for (const QString &value : values) {
        for (const QString &part : value.split('\n')) {
            const int width = std::min<int>(8, int(part.size()));
            for (int at = 0; at + width <= part.size(); ++at) {
                if (output.contains(part.mid(at, width)))
                    QFAIL(qPrintable(QStringLiteral("secret left in %1\n-> %2").arg(input, output)));
            }
        }
    }
}

// Where a value may be wrapped: between two characters that both keep a
// wrapped token joined, nearest the middle.
qsizetype wrapPoint(const QString &text)
{
    const auto joins = [](QChar c) {
        return c.isLetterOrNumber() || QStringLiteral("+-./=_").contains(c);
    };
    const qsizetype middle = text.size() / 2;
    for (qsizetype d = 0; d < middle; ++d)
        for (qsizetype at : {middle + d, middle - d})
            if (at > 0 && at < text.size() && joins(text[at - 1]) && joins(text[at]) && text[at - 1].isLetterOrNumber())
                return at;
    return -1;
}

} // namespace

class TestRedactor : public QObject
{
    Q_OBJECT

private slots:
    void cases_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("output");
        QTest::addColumn<Records>("records");
        const QString token = "abcdefghijklmnopqrstuvwxyz0123456789ABCD";
        QTest::newRow("bearer: only the token")
            << "use bearer " + token + " now"
            << "use bearer " + marker("Bearer Token") + " now" << Records {{"Bearer Token", 1}};
        QTest::newRow("card in groups") << "card 4111 1111 1111 1111 ok"
                                        << "card " + marker("Credit Card Number") + " ok"
                                        << Records {{"Credit Card Number", 1}};
        QTest::newRow("card failing the check") << "card 4111 1111 1111 1112 ok"
                                                << "card 4111 1111 1111 1112 ok" << Records {};
        QTest::newRow("12 digits") << "ref 411111111111 ok"
                                   << "ref 411111111111 ok" << Records {};
        QTest::newRow("Anthropic key, one record")
            << "key sk-ant-api03-abcDEF123_-xyz"
            << "key " + marker("Anthropic API Key") << Records {{"Anthropic API Key", 1}};
        QTest::newRow("wrapped key, break included")
            << "a\nkey ghp_abcdefghij\nklmnopqrstuvwxyz0123456789,\nnext line"
            << "a\nkey " + marker("GitHub Token") + ",\nnext line" << Records {{"GitHub Token", 1}};
        QTest::newRow("sentence break kept") << "It ends.\nThen more."
                                             << "It ends.\nThen more." << Records {};
        QTest::newRow("private key whole")
            << "x\n-----BEGIN PRIVATE KEY-----\nMIIBVQIBADANBgkqhkiG9w0BAQEFAASCAT8w\n-----END PRIVATE KEY-----\ny"
            << "x\n" + marker("Private Key Block") + "\ny" << Records {{"Private Key Block", 1}};
        QTest::newRow("begin boundary alone, the lines after stay")
            << "-----BEGIN EC PRIVATE KEY-----\nThanks, see you.\nBye"
            << marker("Private Key Block") + "\nThanks, see you.\nBye" << Records {{"Private Key Block", 1}};
        QTest::newRow("begin boundary and key lines without an end")
            << "-----BEGIN RSA PRIVATE KEY-----\nMIIEowIBAAKCAQEA0Z3VS5JJcds3xfn/ygWe\nFs9yYF+3Hc4sxZ2k\n(end of "
               "paste)\nBob"
            << marker("Private Key Block") + "\n(end of paste)\nBob" << Records {{"Private Key Block", 1}};
        QTest::newRow("touching secrets, one marker")
            << "4111111111111111-----BEGIN PRIVATE KEY-----" << marker("Credit Card Number")
            << Records {{"Credit Card Number", 1}};
        QTest::newRow("password with an at sign")
            << "git clone https://me:p@ss@host.example/r"
            << "git clone https://me:" + marker("URL Credentials") + "@host.example/r"
            << Records {{"URL Credentials", 1}};
        QTest::newRow("upper-case scheme")
            << "HTTPS://me:hunter2@host.example"
            << "HTTPS://me:" + marker("URL Credentials") + "@host.example" << Records {{"URL Credentials", 1}};
        QTest::newRow("basic header") << "Authorization: Basic dXNlcjpwYXNz"
                                      << "Authorization: Basic " + marker("Basic Auth Credentials")
                                      << Records {{"Basic Auth Credentials", 1}};
        QTest::newRow("unpadded base64") << "k Ab3dEf6hIj9kLm2nOp5qRs8tUv1wXy4z9Q k"
                                         << "k " + marker("Base64 Key Material") + " k"
                                         << Records {{"Base64 Key Material", 1}};
        QTest::newRow("hex key") << "k 0123456789abcdef0123456789abcdef k"
                                 << "k " + marker("Base64 Key Material") + " k" << Records {{"Base64 Key Material", 1}};
        QTest::newRow("records by name") << "AKIAIOSFODNN7EXAMPLE and password=x1 and AKIAIOSFODNN7EXAMPL2"
                                         << marker("AWS Access Key Id")
                + " and password=" + marker("Credential Assignment") + " and " + marker("AWS Access Key Id")
                                         << Records {{"AWS Access Key Id", 2}, {"Credential Assignment", 1}};
        QTest::newRow("secrets on neighbouring lines") << "AKIAIOSFODNN7EXAMPLE\nsk-proj-abcdefghijklmnop"
                                                       << marker("AWS Access Key Id") + "\n" + marker("OpenAI API Key")
                                                       << Records {{"AWS Access Key Id", 1}, {"OpenAI API Key", 1}};
        QTest::newRow("a card after another number")
            << "order 12 4111 1111 1111 1111"
            << "order 12 " + marker("Credit Card Number") << Records {{"Credit Card Number", 1}};
        QTest::newRow("a card before a longer number")
            << "4111 1111 1111 1111 9" << marker("Credit Card Number") + " 9" << Records {{"Credit Card Number", 1}};
        QTest::newRow("code is not a credential")
            << "if (key == other) token = make(x); for (auto &key : keys) {}"
            << "if (key == other) token = make(x); for (auto &key : keys) {}" << Records {};
        QTest::newRow("keywords after a key are code")
            << "case Qt::Key_Shift: return true; case Key_Alt: break; key = reinterpret_cast<Event *>(e); keys = new "
               "Store; token: emit done()"
            << "case Qt::Key_Shift: return true; case Key_Alt: break; key = reinterpret_cast<Event *>(e); keys = new "
               "Store; token: emit done()"
            << Records {};
        QTest::newRow("a password that merely starts like a keyword")
            << "password: newPassw0rd"
            << "password: " + marker("Credential Assignment") << Records {{"Credential Assignment", 1}};
        QTest::newRow("a password that starts with a symbol")
            << "password: !Passw0rd"
            << "password: " + marker("Credential Assignment") << Records {{"Credential Assignment", 1}};
        QTest::newRow("empty") << ""
                               << "" << Records {};
    }
    void cases()
    {
        QFETCH(QString, input);
        QFETCH(QString, output);
        QFETCH(Records, records);
        const auto result = redactSecrets(input);
        QCOMPARE(result.text, output);
        QCOMPARE(result.redactions, records);
    }

    void everyDetectorNamed()
    {
        QCOMPARE(secretDetectors().size(), size_t(18));
        QSet<QString> named;
        for (const Secret &secret : secretCorpus())
            named.insert(secret.detector);
        QCOMPARE(named.size(), 18);
    }

    // Each secret alone, in a sentence, wrapped across a line break, and
    // beside every other one on the next line or after a space.
    void corpusLeavesNothing()
    {
        const QList<Secret> corpus = secretCorpus();
        for (const Secret &secret : corpus) {
            const QString plain = "see " + secret.text + " here";
            const auto result = redactSecrets(plain);
            expectNoSecretLeft(result.text, secret.values, plain);
            QVERIFY2(result.text.startsWith("see ") && result.text.endsWith(" here"), qPrintable(result.text));
            QVERIFY2(result.redactions.size() == 1 && result.redactions[0].detector == secret.detector,
                     qPrintable(plain + " -> " + result.text));

            const qsizetype start = secret.text.indexOf(secret.values.last());
            const qsizetype at = wrapPoint(secret.values.last());
            if (!secret.values.last().contains('\n') && at > 0) {
                QString wrapped = secret.text;
                wrapped.insert(start + at, '\n');
                const QString input = "see " + wrapped + "\nhere";
                expectNoSecretLeft(redactSecrets(input).text, secret.values, input);
            }
            for (const Secret &other : corpus) {
                for (const char *gap : {"\n", " ", "\r\n"}) {
                    const QString pair = secret.text + QLatin1String(gap) + other.text;
                    const QString out = redactSecrets(pair).text;
                    expectNoSecretLeft(out, secret.values, pair);
                    expectNoSecretLeft(out, other.values, pair);
                }
            }
        }
    }

    void ordinaryText_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<int>("mostMarkersPer100Files");
        QTest::newRow("licences") << "/usr/share/common-licenses"
                                  << "" << 0;
        // C++ that assigns plain names to variables called key or token
        // ("m_token = token;") reads as a credential assignment: about 7
        // such lines in 100 files, a rate that stays as the sources grow.
        QTest::newRow("this repository's sources") << QString::fromLocal8Bit(qgetenv("PH_TEST_DATA")) + "/../../src"
                                                   << ".cpp" << 10;
    }
    void ordinaryText()
    {
        QFETCH(QString, folder);
        QFETCH(QString, suffix);
        QFETCH(int, mostMarkersPer100Files);
        QVERIFY(QDir(folder).exists());
        int files = 0;
        int markers = 0;
        QStringList where;
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // The redactor's own source spells the credentials' prefixes.
            if (!path.endsWith(suffix) || path.endsWith("/SecretRedactor.cpp"))
                continue;
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(file.readAll());
            const auto result = redactSecrets(text);
            ++files;
            for (const auto &record : result.redactions) {
                markers += int(record.count);
                where.append(QDir(folder).relativeFilePath(path) + ": " + record.detector);
            }
            if (result.redactions.isEmpty())
                QCOMPARE(result.text, text);
        }
        QVERIFY(files > 5);
        QVERIFY2(markers * 100 <= mostMarkersPer100Files * files, qPrintable(where.join('\n')));
    }

    void flatten()
    {
        QStringList lines;
        for (int i = 1; i <= 250; ++i)
            lines.append(QString::number(i));
        const QList<CapturedNode> nodes {
            {"AXTextField", QString("AXSecureTextField"), "hunter2"},
            {"password text", std::nullopt, "hunter3"},
            {"text", std::nullopt, lines.join('\n')},
            {"label", std::nullopt, "after"},
        };
        const auto result = flattenCapturedNodes(nodes);
        QCOMPARE(result.redactions, (Records {{"Password Field", 2}, {"Scrollback", 50}}));
        QCOMPARE(result.text, lines.mid(50).join('\n') + "\nafter");
        QVERIFY(!result.text.contains("hunter"));
        QCOMPARE(flattenCapturedNodes({}).text, QString());
    }

    void tailLinesCutsLongLines()
    {
        const QString longLine(20001, 'x');
        const QString exact(20000, 'y');
        // 20,001 code units but 10,001 characters (a letter and a combining accent).
        QString accented;
        for (int i = 0; i < 10001; ++i)
            accented.append(QStringLiteral("e\u0301"));
        const auto [text, removed] = tailLines("a\n" + longLine + "\n" + exact + "\n" + accented + "\nb", 200);
        QCOMPARE(removed, 1);
        QCOMPARE(text, "a\n" + exact + "\n" + accented + "\nb");
        QCOMPARE(tailLines("", 200), (std::pair<QString, qint64> {QString(), 0}));
        QCOMPARE(tailLines("1\n2\n3", 2), (std::pair<QString, qint64> {"2\n3", 1}));
        QCOMPARE(graphemeCount(u"e\u0301\U0001F44D\U0001F3FD!"), 3);
    }

    void secretFieldsByName_data()
    {
        QTest::addColumn<bool>("editable");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("secure");
        QTest::newRow("API key field") << true << "API key"
                                       << "" << true;
        QTest::newRow("Token field") << true << "Token"
                                     << "" << true;
        QTest::newRow("PIN field") << true << "PIN"
                                   << "" << true;
        QTest::newRow("described as a passcode") << true << "Code"
                                                 << "Your passcode" << true;
        QTest::newRow("security code") << true << "Security code"
                                       << "" << true;
        QTest::newRow("secret") << true << "Client secret"
                                << "" << true;
        QTest::newRow("passphrase") << true << "Passphrase"
                                    << "" << true;
        QTest::newRow("a label naming a token") << false << "Token"
                                                << "" << false;
        QTest::newRow("pinned is not a PIN") << true << "Pinned notes"
                                             << "" << false;
        QTest::newRow("plain field") << true << "Subject"
                                     << "The message subject" << false;
    }
    void secretFieldsByName()
    {
        QFETCH(bool, editable);
        QFETCH(QString, name);
        QFETCH(QString, description);
        QFETCH(bool, secure);
        const auto subrole = readerSubrole(std::nullopt, editable, name, description);
        const QList<CapturedNode> nodes {{"text", subrole, "s3cr3t-value"}};
        const auto flattened = flattenCapturedNodes(nodes);
        QCOMPARE(flattened.text.isEmpty(), secure);
        QCOMPARE(isSecureFieldRole(u"text", subrole), secure);
    }

    void luhn()
    {
        QVERIFY(passesLuhnCheck(u"4111 1111 1111 1111"));
        QVERIFY(passesLuhnCheck(u"4111-1111-1111-1111"));
        QVERIFY(!passesLuhnCheck(u"4111 1111 1111 1112"));
        QVERIFY(!passesLuhnCheck(u"411111111111")); // 12 digits
        QVERIFY(passesLuhnCheck(u"4222222222222")); // 13 digits
        QVERIFY(!passesLuhnCheck(u"41111111111111111111")); // 20 digits
    }
};

QTEST_GUILESS_MAIN(TestRedactor)
#include "tst_redactor.moc"
