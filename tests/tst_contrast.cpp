// The contrast ratio of two colours, against the figures the accessibility guidelines give.
#include "runtime/contrast.h"

#include <QTest>

class TestContrast : public QObject
{
    Q_OBJECT

private slots:
    void ratios_data()
    {
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        QTest::addColumn<double>("ratio");

        // White has relative luminance 1 and black 0, so the ratio is (1 + 0.05) / (0 + 0.05) =
        // 21, the largest there is. The next row swaps the arguments: the lighter colour must go
        // on top of the division whichever side it comes from.
        QTest::newRow("black on white") << 0x000000 << 0xFFFFFF << 21.0;
        QTest::newRow("white on black") << 0xFFFFFF << 0x000000 << 21.0;
        QTest::newRow("the same grey") << 0x808080 << 0x808080 << 1.0;
        QTest::newRow("mid grey on white") << 0x777777 << 0xFFFFFF << 4.48;
        QTest::newRow("bright red on white") << 0xFF0000 << 0xFFFFFF << 4.00;
        QTest::newRow("bright green on white") << 0x00FF00 << 0xFFFFFF << 1.37;
        QTest::newRow("yellow on white") << 0xFFFF00 << 0xFFFFFF << 1.07;
        QTest::newRow("navy on button grey") << 0x000080 << 0xF0F0F0 << 14.05;
        QTest::newRow("navy on black") << 0x000080 << 0x000000 << 1.32;
    }
    void ratios()
    {
        QFETCH(int, a);
        QFETCH(int, b);
        QFETCH(double, ratio);
        // The expected figures are rounded to two places, so an exact comparison would fail.
        QVERIFY2(std::abs(rt::contrastRatio(a, b) - ratio) < 0.01,
            qPrintable(QString::number(rt::contrastRatio(a, b))));
    }

    void clearest_data()
    {
        QTest::addColumn<int>("background");
        QTest::addColumn<int>("clearest");
        QTest::newRow("white") << 0xFFFFFF << 0x000000;
        QTest::newRow("button grey") << 0xF0F0F0 << 0x000000;
        QTest::newRow("yellow") << 0xFFFF00 << 0x000000;
        // The closest case in this table: black on this red gives about 5.25 and white only 4.00,
        // so choosing white would also fail the 4.5 check.
        QTest::newRow("bright red") << 0xFF0000 << 0x000000;
        QTest::newRow("navy") << 0x000080 << 0xFFFFFF;
        QTest::newRow("black") << 0x000000 << 0xFFFFFF;
    }
    void clearest()
    {
        QFETCH(int, background);
        QFETCH(int, clearest);
        QCOMPARE(rt::clearestOn(background), clearest);
        // 4.5 can be asked of any background: its ratios to black and to white multiply to 21, so
        // the larger is at least about 4.58.
        QVERIFY(rt::contrastRatio(rt::clearestOn(background), background) >= 4.5);
    }
};

QTEST_GUILESS_MAIN(TestContrast)
#include "tst_contrast.moc"
