// The immediate end takes the windows off the screen before anything it waits for: a close
// that flushes to a dead share, or a thread stuck in a read, must not leave a window drawn
// that no longer answers.

#include "desktop/programend.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QWidget>

#include <memory>

namespace {

struct Left
{
    int status;
};

int visibleWindows()
{
    int n = 0;
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            ++n;
    return n;
}

// Notes how many windows are still up when each step that may wait begins.
struct WatchedSteps final : rt::EndSteps
{
    int upAtClose = -1;
    int upAtLeave = -1;
    void closeFiles() override { upAtClose = visibleWindows(); }
    [[noreturn]] void leave(int exitStatus) override
    {
        upAtLeave = visibleWindows();
        throw Left {exitStatus};
    }
};

}  // namespace

class TestProgramEnd : public QObject
{
    Q_OBJECT

private slots:
    void windowsGoBeforeTheEndWaits_data()
    {
        QTest::addColumn<bool>("withBox");
        QTest::newRow("the window") << false;
        QTest::newRow("the window and a modal box over it") << true;
    }

    void windowsGoBeforeTheEndWaits()
    {
        QFETCH(bool, withBox);
        auto window = std::make_unique<QWidget>();
        window->show();
        std::unique_ptr<QDialog> box;
        if (withBox) {
            box = std::make_unique<QDialog>(window.get());
            box->setModal(true);
            box->show();
        }
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QVERIFY(visibleWindows() > 0);

        WatchedSteps steps;
        int status = -1;
        try {
            rt::endProgram(3, steps);
        } catch (const Left& left) {
            status = left.status;
        }
        QCOMPARE(status, 3);
        QCOMPARE(steps.upAtClose, 0);
        QCOMPARE(steps.upAtLeave, 0);
        QVERIFY(!window->windowHandle() || !window->windowHandle()->handle());
    }
};

QTEST_MAIN(TestProgramEnd)
#include "tst_programend.moc"
