#include <QTest>
class Testsystemaudiotap : public QObject
{
    Q_OBJECT
};
QTEST_GUILESS_MAIN(Testsystemaudiotap)
#include "tst_systemaudiotap.moc"
