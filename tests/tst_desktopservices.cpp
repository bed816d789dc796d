// The desktop's services: made the program's own by the window program, asking through real
// boxes. The boxes are answered from the event loop they run, so nothing waits.
#include "desktop/desktopservices.h"
#include "fakeservices.h"
#include "services/coreservices.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Runs answer on the modal box the next call opens, from inside that box's event loop.
void whenTheBoxOpens(const std::function<void(QWidget* box)>& answer)
{
    QTimer::singleShot(0, qApp, [answer] {
        QWidget* box = QApplication::activeModalWidget();
        QVERIFY2(box, "no modal box open");
        answer(box);
        // A box the answer left open (one of its checks failed) is closed, so the test reports.
        if (auto* dialog = qobject_cast<QDialog*>(box); dialog && dialog->isVisible())
            dialog->reject();
    });
}

}  // namespace

class TestDesktopServices : public QObject
{
    Q_OBJECT

private slots:
    // In this order: the desktop's services, once installed, stay for the rest of the program.
    void becomeTheProgramsOwn();
    void inputBoxAsksWithTheProgramTitle();
    void questionIsYesOnlyForYes_data();
    void questionIsYesOnlyForYes();
    void aFakeGoesOverThem();
    void missingDocumentIsToldWhy();
};

void TestDesktopServices::becomeTheProgramsOwn()
{
    QVERIFY(dynamic_cast<rt::CoreServices*>(&rt::services()) != nullptr);
    rt::useDesktopServices();
    rt::Services& desktop = rt::services();
    QVERIFY(dynamic_cast<rt::CoreServices*>(&desktop) == nullptr);
    rt::useDesktopServices();
    QCOMPARE(&rt::services(), &desktop);
}

void TestDesktopServices::inputBoxAsksWithTheProgramTitle()
{
    QString title, prompt;
    whenTheBoxOpens([&](QWidget* box) {
        auto* dialog = qobject_cast<QInputDialog*>(box);
        QVERIFY(dialog);
        title = dialog->windowTitle();
        prompt = dialog->labelText();
        QCOMPARE(dialog->textValue(), QStringLiteral("3"));
        dialog->setTextValue(QStringLiteral("7"));
        dialog->accept();
    });
    const rt::InputAnswer answer
        = rt::services().inputBox(QStringLiteral("Entry number?"), QString(), QStringLiteral("3"));
    QCOMPARE(title, rt::programTitle());
    QCOMPARE(prompt, QStringLiteral("Entry number?"));
    QVERIFY(!answer.cancelled);
    QCOMPARE(answer.text, QStringLiteral("7"));

    whenTheBoxOpens([](QWidget* box) { qobject_cast<QDialog*>(box)->reject(); });
    const rt::InputAnswer cancelled
        = rt::services().inputBox(QStringLiteral("Entry number?"), QStringLiteral("Modify"), {});
    QVERIFY(cancelled.cancelled);
    QVERIFY(cancelled.text.isEmpty());
}

void TestDesktopServices::questionIsYesOnlyForYes_data()
{
    QTest::addColumn<int>("button");  // 0: closed with Escape
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes") << int(QMessageBox::Yes) << true;
    QTest::newRow("No") << int(QMessageBox::No) << false;
    QTest::newRow("Escape") << 0 << false;
}

void TestDesktopServices::questionIsYesOnlyForYes()
{
    QFETCH(int, button);
    QFETCH(bool, yes);
    QString title;
    whenTheBoxOpens([&](QWidget* box) {
        auto* message = qobject_cast<QMessageBox*>(box);
        QVERIFY(message);
        title = message->windowTitle();
        if (button)
            message->button(QMessageBox::StandardButton(button))->click();
        else
            QTest::keyClick(message, Qt::Key_Escape);
    });
    QCOMPARE(rt::services().question(QStringLiteral("Create the table?"), QString()), yes);
    QCOMPARE(title, rt::programTitle());
}

void TestDesktopServices::aFakeGoesOverThem()
{
    rt::Services* desktop = &rt::services();
    {
        FakeServices fake;
        QCOMPARE(&rt::services(), static_cast<rt::Services*>(&fake));
    }
    QCOMPARE(&rt::services(), desktop);
}

void TestDesktopServices::missingDocumentIsToldWhy()
{
    rt::useDesktopServices();
    QTemporaryDir dir;
    const QString missing = QDir(dir.path()).filePath(QStringLiteral("index2.htm"));
    QCOMPARE(
        rt::services().openDocument(nullptr, missing), QStringLiteral("the file does not exist"));
    QCOMPARE(
        rt::services().openDocument(nullptr, QString()), QStringLiteral("the file does not exist"));
}

QTEST_MAIN(TestDesktopServices)
#include "tst_desktopservices.moc"
