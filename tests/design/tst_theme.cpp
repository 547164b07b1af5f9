/*
 * Pins down the look-ups behind the theme: hex text to colour, name to colour, weight to font
 * face, and symbol to icon file. The hex reader is tested by numbers first, because the tests of
 * named colours take their expected values from it. Fonts are registered once before all tests,
 * and the font checks then ask Qt which font it really found. The tests share nothing but that
 * font registration.
 */
#include "design/Icons.h"
#include "design/Theme.h"

#include <QColor>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QTest>

using namespace ph::design;

class TestTheme : public QObject
{
    Q_OBJECT

private slots:
    // Without the registration Qt would quietly put a system font in place of the bundled
    // families, and the checks below would judge the wrong one.
    void initTestCase() { QVERIFY(registerBundledFonts() > 0); }

    void hexTextToColour_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("plain") << "1A1A17" << QColor(26, 26, 23);
        QTest::newRow("leading #") << "#1A1A17" << QColor(26, 26, 23);
        // The prefix has to be skipped as a whole; otherwise reading would stop at the x and give
        // black.
        QTest::newRow("0x prefix") << "0x3F7D62" << QColor(63, 125, 98);
        QTest::newRow("edge punctuation") << "  #3F7D62;" << QColor(63, 125, 98);
        // The number's low 24 bits count: 1A1A17FF leaves 1A17FF, which is 26, 23, 255. The last
        // pair is blue and not an alpha value.
        QTest::newRow("eight digits keep the last six") << "1A1A17FF" << QColor(26, 23, 255);
        // Read as the number 000FFF, unlike CSS, where FFF is white.
        QTest::newRow("three digits are not expanded") << "FFF" << QColor(0, 15, 255);
        // Only "12" is read, and as the number 000012 it lands in the blue part.
        QTest::newRow("stops at a non-hex digit") << "12G456" << QColor(0, 0, 0x12);
        QTest::newRow("no digits is black") << "zz" << QColor(0, 0, 0);
        QTest::newRow("empty is black") << "" << QColor(0, 0, 0);
        // Twenty digits are 80 bits, more than a 64-bit number holds. The low 24 bits of the
        // largest value are all set, hence white.
        QTest::newRow("overflow saturates") << "FFFFFFFFFFFFFFFFFFFF" << QColor(255, 255, 255);
    }
    void hexTextToColour()
    {
        QFETCH(QString, text);
        QFETCH(QColor, colour);
        const QColor c = colorFromHex(text);
        QCOMPARE(c, colour);
        QCOMPARE(c.alphaF(), 1.0f);
    }

    void namesShareTheirValues_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("hex");
        QTest::newRow("white") << QStringList {"phSurface",   "phCard", "phShellContent",
                                               "phShellCard", "card",   "inkInverse"}
                               << "FFFFFF";
        QTest::newRow("line") << QStringList {"phHair", "phBorder", "phBorderLight", "line"} << "E4E1D9";
        // These names speak of purple but give the ink colour; go by the value when using them.
        QTest::newRow("purples are ink") << QStringList {"phPurple100", "phPurple550", "phPurple700", "ink"}
                                         << "1A1A17";
        QTest::newRow("health") << QStringList {"phHealthMid", "inkTertiary"} << "8C887F";
    }
    void namesShareTheirValues()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, hex);
        for (const QString &name : names)
            QCOMPARE(namedColor(name), colorFromHex(hex));
    }

    void hairSoftIsTheLineAtSixtyPercent()
    {
        const QColor soft = namedColor(u"phHairSoft");
        // rgb() leaves the alpha out, so this compares the colour alone and the next line the
        // opacity.
        QCOMPARE(soft.rgb(), namedColor(u"line").rgb());
        QCOMPARE(soft.alphaF(), 0.6f);
        // An unknown name gives an invalid colour, whereas unreadable hex text gives black.
        QVERIFY(!namedColor(u"notAColour").isValid());
    }

    void faceFollowsWeight_data()
    {
        QTest::addColumn<int>("weight");
        QTest::addColumn<bool>("bold");
        QTest::newRow("thin") << int(QFont::Thin) << false;
        QTest::newRow("light") << int(QFont::Light) << false;
        QTest::newRow("regular") << int(QFont::Normal) << false;
        QTest::newRow("medium") << int(QFont::Medium) << false;
        // The switch to the bold face lies between medium and semibold; there is no face in
        // between.
        QTest::newRow("semibold") << int(QFont::DemiBold) << true;
        QTest::newRow("bold") << int(QFont::Bold) << true;
        QTest::newRow("heavy") << int(QFont::ExtraBold) << true;
        QTest::newRow("black") << int(QFont::Black) << true;
    }
    void faceFollowsWeight()
    {
        QFETCH(int, weight);
        QFETCH(bool, bold);
        QCOMPARE(faceForWeight(weight), bold ? TextFace::Bold : TextFace::Regular);
        // The face is applied, not the weight on top of it.
        const QFont font = textFont(14, weight);
        // A request for semibold comes back as Bold, the weight of the chosen face.
        QCOMPARE(font.weight(), bold ? QFont::Bold : QFont::Normal);
        QCOMPARE(font.pixelSize(), 14);
    }

    void bundledFacesResolve()
    {
        const QStringList families = QFontDatabase::families();
        QVERIFY2(families.contains(textFamily()), qPrintable(families.join(", ")));
        QVERIFY(families.contains(displayFamily()));
        // QFontInfo describes the font that was matched, while QFont only repeats the request, so
        // a substitute shows up here.
        QCOMPARE(QFontInfo(textFont(16, QFont::Normal)).family(), textFamily());
        // Each face covers every subset of its package: Latin, Latin
        // extended and Vietnamese, and for the text family Cyrillic and Greek.
        for (const QFont &font : {textFont(16, QFont::Normal), textFont(16, QFont::Bold),
                                  faceFont(TextFace::Italic, 16), displayFont(22)}) {
            const QFontMetrics metrics(font);
            for (char32_t c : {U'a', U'A', U'0', U'\u0141' /* Ł */, U'\u1EA1' /* ạ */})
                QVERIFY2(metrics.inFontUcs4(c), qPrintable(font.toString() + " lacks " + QString::number(c, 16)));
        }
        // Only the text family is held to Cyrillic and Greek; the display family is not checked
        // for them.
        for (char32_t c : {U'\u0416' /* Ж */, U'\u03A9' /* Ω */})
            QVERIFY(QFontMetrics(textFont(16, QFont::Normal)).inFontUcs4(c));
        QCOMPARE(QFontInfo(textFont(16, QFont::Bold)).weight(), int(QFont::Bold));
        QVERIFY(QFontInfo(faceFont(TextFace::Italic, 16)).italic());
        const QFontInfo display(displayFont(22));
        QCOMPARE(display.family(), displayFamily());
        QCOMPARE(display.weight(), int(QFont::Medium));
        // A blank family name falls back to the platform's serif.
        QCOMPARE(displayFont(20, QStringLiteral("  ")).styleHint(), QFont::Serif);
        // Registering twice adds nothing.
        const int count = registerBundledFonts();
        // initTestCase() has already registered the fonts, so both calls here are repeats and must
        // agree.
        QCOMPARE(registerBundledFonts(), count);
    }

    void everySymbolHasItsFile()
    {
        for (const char *symbol : {"chevron.down", "chevron.right", "play.fill", "pause.fill", "gearshape", "eye",
                                   "eye.slash", "arrow.left", "magnifyingglass", "gobackward.15"}) {
            const QString file = iconFile(QString::fromLatin1(symbol));
            QVERIFY2(!file.isEmpty(), symbol);
            // iconFile() returns a bare file name; the folder in the Qt resources is put in front
            // here.
            QVERIFY2(QFile::exists(QStringLiteral(":/Parleyhound/Design/symbols/") + file), qPrintable(file));
        }
        // An unknown symbol gives an empty name, which callers can test for.
        QVERIFY(iconFile(QStringLiteral("no.such.symbol")).isEmpty());
    }
};

// Fonts need a QGuiApplication, which this macro creates.
QTEST_MAIN(TestTheme)
#include "tst_theme.moc"
