// Which services are in force: those of a program without a window until the program installs
// its own, and a test's fake over either. Linked with Qt Core alone, as the monitoring check is.
#include "fakeservices.h"
#include "platform/readservices.h"
#include "services/coreservices.h"

#include <QTest>

#include <cstdlib>

namespace {

// A program's own services that remember what was asked of them.
struct OwnServices final : rt::PlainServices
{
    QStringList asked;
    rt::InputAnswer inputBox(const QString& prompt, const QString&, const QString&) override
    {
        asked << prompt;
        return {QStringLiteral("own"), false};
    }
    void messageBox(const QString& text, const QString&) override { asked << text; }
    bool question(const QString& text, const QString&) override
    {
        asked << text;
        return true;
    }
    void beep() override { }
    QString openDocument(QWidget*, const QString&) override { return {}; }
    [[noreturn]] void end(int status) override { std::_Exit(status); }
};

}  // namespace

class TestServices : public QObject
{
    Q_OBJECT

private slots:
    // In this order: the program's services, once installed, stay for the rest of the program.
    void windowlessUntilTheProgramInstallsItsOwn();
    void theProgramsOwnAreInForce();
    void aFakeGoesOverTheProgramsAndLeavesThemBack();
};

void TestServices::windowlessUntilTheProgramInstallsItsOwn()
{
    rt::Services& first = rt::services();
    QVERIFY(dynamic_cast<rt::CoreServices*>(&first) != nullptr);
    QCOMPARE(&rt::services(), &first);
    // Nobody is there to answer: every box is declined.
    const rt::InputAnswer answer
        = first.inputBox(QStringLiteral("Entry?"), QString(), QStringLiteral("1"));
    QVERIFY(answer.cancelled);
    QVERIFY(answer.text.isEmpty());
    QVERIFY(!first.question(QStringLiteral("Create?"), QString()));
    // The window-less services do not take over the reading ones.
    QVERIFY(static_cast<rt::ReadServices*>(&first) != &rt::readServices());
}

void TestServices::theProgramsOwnAreInForce()
{
    static OwnServices own;
    rt::setProgramServices(own);
    QCOMPARE(&rt::services(), static_cast<rt::Services*>(&own));
    const rt::InputAnswer answer = rt::services().inputBox(QStringLiteral("Entry?"), {}, {});
    QCOMPARE(answer.text, QStringLiteral("own"));
    QVERIFY(rt::services().question(QStringLiteral("Create?"), {}));
    QCOMPARE(own.asked, QStringList({QStringLiteral("Entry?"), QStringLiteral("Create?")}));
}

void TestServices::aFakeGoesOverTheProgramsAndLeavesThemBack()
{
    rt::Services* own = &rt::services();
    QVERIFY(dynamic_cast<OwnServices*>(own) != nullptr);
    {
        FakeServices fake;
        QCOMPARE(&rt::services(), static_cast<rt::Services*>(&fake));
        QCOMPARE(&rt::readServices(), static_cast<rt::ReadServices*>(&fake));
        rt::services().messageBox(QStringLiteral("Saved"), {});
        QCOMPARE(fake.messages, QStringList {QStringLiteral("Saved")});
    }
    QCOMPARE(&rt::services(), own);
    QVERIFY(&rt::readServices() != static_cast<rt::ReadServices*>(own));
}

QTEST_GUILESS_MAIN(TestServices)
#include "tst_services.moc"
