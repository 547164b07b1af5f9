#include <QTest>
class Testspeechdiagnostics : public QObject
{
    Q_OBJECT
};
QTEST_GUILESS_MAIN(Testspeechdiagnostics)
#include "tst_speechdiagnostics.moc"
