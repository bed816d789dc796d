// The window's events reach their handlers, and what ends the program from inside one.
#include "fakeservices.h"
#include "fixtures.h"
#include "window/vessik_lumbra.h"
#include "windowfixture.h"

#include <QAction>
#include <QCloseEvent>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>

namespace {

// Runs an action and gives the exit status it ended the program with, if it did.
std::optional<int> endStatusOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const ProgramEnded& ended) {
        return ended.status;
    }
    return std::nullopt;
}

}  // namespace

class TestHandlers : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void quitThroughTheWindow_data();
    void quitThroughTheWindow();
    void startButtonRunsOneCycle();
    void unhandledFailureShowsItsMessageAndEnds();
    void closingWhileIdleClosesTheWindow();
    void closingDuringACycleEndsAtOnce();

private:
    std::unique_ptr<FakeServices> m_services;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Vessik_Lumbra_> m_w;
};

void TestHandlers::init()
{
    m_services = std::make_unique<FakeServices>();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_w = loadedWindow(m_dir->path(), tableBytes(m_dir->path()));
    m_w->show();
}

void TestHandlers::cleanup()
{
    m_w.reset();
    m_dir.reset();
    m_services.reset();
}

void TestHandlers::quitThroughTheWindow_data()
{
    // clang-format off
    QTest::addColumn<bool>("menu");
    QTest::addColumn<QString>("answer");

    QTest::newRow("Quit button, no")       << false << "no";
    QTest::newRow("File menu Quit, y")     << true  << "y";
    // clang-format on
}

void TestHandlers::quitThroughTheWindow()
{
    // Answers that end the program are tested on the handlers themselves: the fake end unwinds
    // by an exception, which must not cross Qt's own dispatch.
    QFETCH(bool, menu);
    QFETCH(QString, answer);

    m_services->answer(answer);
    if (menu)
        windowControl<QAction>(*m_w, "Filemnuqt")->trigger();
    else
        windowControl<rt::CommandButton>(*m_w, "Quit")->click();
    QCOMPARE(m_services->asked.size(), 1);
    QCOMPARE(m_services->asked.first().prompt,
        QStringLiteral("Do you realy want to shut dowm the scanner "));
    QVERIFY(m_w->isVisible());
}

void TestHandlers::startButtonRunsOneCycle()
{
    for (int n = 1; n <= 8; ++n)
        slotControls(*m_w, n).check->setValue(0);
    windowControl<rt::CheckBox>(*m_w, "Continious")->setValue(0);
    const double before = m_services->mono;

    windowControl<rt::CommandButton>(*m_w, "Start")->click();

    // Eight two-second pauses, then the single-pass exit.
    QVERIFY(m_services->mono - before >= 16.0);
    QVERIFY(!m_w->model().cycleRunning());
    QVERIFY(windowControl<rt::CommandButton>(*m_w, "Start")->isEnabled());
    QVERIFY(!windowControl<rt::CommandButton>(*m_w, "StopProg")->isEnabled());
    QVERIFY(windowControl<rt::CommandButton>(*m_w, "Command1")->isEnabled());
    QVERIFY(!windowControl<rt::VScrollBar>(*m_w, "VScroll1")->isEnabled());
}

void TestHandlers::unhandledFailureShowsItsMessageAndEnds()
{
    // The browser reads the table at its bar's value; a value past entry 40 has no entry.
    windowControl<rt::VScrollBar>(*m_w, "VScroll9")->setMaximum(41);
    const std::optional<int> status
        = endStatusOf([&] { windowControl<rt::VScrollBar>(*m_w, "VScroll9")->setValue(41); });
    QCOMPARE(status, std::optional<int>(1));
    QCOMPARE(m_services->messages, QStringList {QStringLiteral("Subscript out of range")});
}

void TestHandlers::closingWhileIdleClosesTheWindow()
{
    QVERIFY(!endStatusOf([&] { m_w->close(); }).has_value());
    QVERIFY(!m_w->isVisible());
}

void TestHandlers::closingDuringACycleEndsAtOnce()
{
    // The close event is delivered straight to the window, so the fake end's exception
    // unwinds through the cycle alone.
    struct Window : Vessik_Lumbra_
    {
        using Vessik_Lumbra_::closeEvent;
        using Vessik_Lumbra_::Vessik_Lumbra_;
    };
    Window w(m_dir->path());
    w.load();
    int pumpsAtClose = -1;
    m_services->onPump = [&] {
        if (pumpsAtClose < 0 && m_services->pumps >= 3) {
            pumpsAtClose = m_services->pumps;
            QCloseEvent close;
            w.closeEvent(&close);
        }
    };
    const std::optional<int> status = endStatusOf([&] { w.startClicked(); });
    QCOMPARE(status, std::optional<int>(0));
    // Nothing ran after the close.
    QCOMPARE(m_services->pumps, pumpsAtClose);
}

QTEST_MAIN(TestHandlers)
#include "tst_handlers.moc"
