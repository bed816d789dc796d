/*
 * Checks what the window does when the user quits, asks for the About text or opens the help
 * guide, by calling the window's own commands directly. Before each data row init builds a fresh
 * FakeServices, temporary folder and loaded window, and cleanup takes them down again. Where a
 * reply or a failure is needed a test scripts it first, then calls the command and reads what the
 * fake recorded: questions asked, messages shown, files opened. An end of the program arrives as a
 * thrown ProgramEnded, which the quit test expects for some answers and the help tests count as a
 * failure.
 */
#include "fakeservices.h"
#include "fixtures.h"
#include "window/vessik_lumbra.h"
#include "windowfixture.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

using Command = void (Vessik_Lumbra_::*)();
// QTest stores row values by their meta type, so the member pointer type is declared to it for use
// as a test column.
Q_DECLARE_METATYPE(Command)

namespace {

// Compared character for character, the blank at the end included, so this text and the window's
// prompt have to change together.
const QString QuitPrompt = QStringLiteral("Do you realy want to shut dowm the scanner ");

// The version the build gives the program: the project version of the top CMakeLists.txt.
QString projectVersion()
{
    QFile file(QFINDTESTDATA("../CMakeLists.txt"));
    // An empty string stands for "not found", both here and when the pattern below does not match;
    // the caller has to check for it.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // VERSION must follow the project name directly: "project(abc VERSION 1.4.2" gives "1.4.2",
    // while the VERSION of a cmake_minimum_required line is passed over.
    static const QRegularExpression project(
        QStringLiteral(R"(project\s*\(\s*\S+\s+VERSION\s+([0-9][0-9.]*))"));
    return project.match(QString::fromUtf8(file.readAll())).captured(1);
}

}  // namespace

class TestMenus : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void quitAnswers_data();
    void quitAnswers();
    void aboutNamesProgramAndVersion();
    void helpIndexOpensTheGuide_data();
    void helpIndexOpensTheGuide();
    void helpIndexTellsWhyTheGuideDidNotOpen_data();
    void helpIndexTellsWhyTheGuideDidNotOpen();

private:
    // The window is declared last so that, even without cleanup, it is destroyed first, while its
    // folder and services still exist.
    std::unique_ptr<FakeServices> m_services;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Vessik_Lumbra_> m_w;
};

void TestMenus::init()
{
    m_services = std::make_unique<FakeServices>();
    m_dir = std::make_unique<QTemporaryDir>();
    // When this check fails QtTest does not run the test function, so no test works on a folder
    // that was never made.
    QVERIFY(m_dir->isValid());
    m_w = loadedWindow(m_dir->path(), tableBytes(m_dir->path()));
}

void TestMenus::cleanup()
{
    // The reverse of init: nothing the window does while it goes down can meet a deleted folder or
    // missing services.
    m_w.reset();
    m_dir.reset();
    m_services.reset();
}

void TestMenus::quitAnswers_data()
{
    // clang-format off
    QTest::addColumn<Command>("command");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<bool>("ends");

    // Only the whole word counts, in any letter case and with no blanks around it. Cancel has its
    // own flag, as its text is the same as that of an empty answer.
    const struct
    {
        const char* row;
        const char* answer;
        bool cancelled;
        bool ends;
    } answers[] = {
        {"yes", "yes", false, true},
        {"YES", "YES", false, true},
        {"Yes", "Yes", false, true},
        {"yEs", "yEs", false, true},
        {"y", "y", false, false},
        {"blank before yes", " yes", false, false},
        {"blank after yes", "yes ", false, false},
        {"empty answer", "", false, false},
        {"no", "no", false, false},
        {"Cancel", "", true, false},
    };
    const struct
    {
        const char* row;
        Command command;
    } commands[] = {
        {"Quit button", &Vessik_Lumbra_::quitClicked},
        {"File, Quit", &Vessik_Lumbra_::fileQuitChosen},
    };
    // Two commands times ten answers make twenty rows, named like "File, Quit: yEs", so both ways
    // to quit are held to the same rules.
    for (const auto& c : commands)
        for (const auto& a : answers)
            QTest::addRow("%s: %s", c.row, a.row)
                << c.command << QString::fromLatin1(a.answer) << a.cancelled << a.ends;
    // clang-format on
}

void TestMenus::quitAnswers()
{
    QFETCH(Command, command);
    QFETCH(QString, answer);
    QFETCH(bool, cancelled);
    QFETCH(bool, ends);

    if (cancelled)
        m_services->cancel();
    else
        m_services->answer(answer);

    // Stays empty when the command returns normally, which keeps "did not end" apart from "ended
    // with status 0".
    std::optional<int> status;
    try {
        (m_w.get()->*command)();
    } catch (const ProgramEnded& ended) {
        status = ended.status;
    }

    QCOMPARE(status.has_value(), ends);
    if (ends)
        QCOMPARE(*status, 0);
    // One question and no more: a refused answer or a Cancel must neither ask again nor show a
    // message.
    QCOMPARE(m_services->asked.size(), 1);
    QCOMPARE(m_services->asked[0].prompt, QuitPrompt);
    QVERIFY(m_services->asked[0].title.isEmpty());
    QVERIFY(m_services->asked[0].defaultText.isEmpty());
    QVERIFY(m_services->messages.isEmpty());
}

void TestMenus::aboutNamesProgramAndVersion()
{
    const QString version = projectVersion();
    // Has to come before the About text is searched, because every string contains the empty one
    // and a missing version would then pass unnoticed.
    QVERIFY2(QRegularExpression(QStringLiteral(R"(^\d+\.\d+)")).match(version).hasMatch(),
        "no project version found in CMakeLists.txt");

    m_w->aboutChosen();

    QCOMPARE(m_services->messages.size(), 1);
    QVERIFY(m_services->messageTitles.first().isEmpty());
    const QString about = m_services->messages.first();
    QVERIFY2(about.contains(QLatin1String("Vessik Lumbra")), qPrintable(about));
    QVERIFY2(about.contains(version), qPrintable(about));
    // No author credit of any form.
    static const QRegularExpression credit(
        QStringLiteral(R"(\bby\b|author|written|copyright|\(c\)|©)"),
        QRegularExpression::CaseInsensitiveOption);
    QVERIFY2(!credit.match(about).hasMatch(), qPrintable(about));
    QVERIFY(m_services->asked.isEmpty());
}

void TestMenus::helpIndexOpensTheGuide_data()
{
    // clang-format off
    QTest::addColumn<bool>("present");
    QTest::addColumn<bool>("installed");  // the guide lies in the install's share folder

    // The rows are all four combinations of the two places. With no guide anywhere the data
    // folder's path is still the one handed over for opening.
    QTest::newRow("guide in the data folder") << true << false;
    QTest::newRow("guide missing") << false << false;
    QTest::newRow("guide in both places") << true << true;
    QTest::newRow("only the installed guide") << false << true;
    // clang-format on
}

void TestMenus::helpIndexOpensTheGuide()
{
    QFETCH(bool, present);
    QFETCH(bool, installed);

    const QString own = QDir(m_dir->path()).filePath(QStringLiteral("index2.htm"));
    if (present)
        writeFile(own, "<html><body>guide</body></html>\r\n");
    const QString share = QDir(m_dir->path()).filePath(QStringLiteral("share/vessik-lumbra"));
    const QString shipped = QDir(share).filePath(QStringLiteral("index2.htm"));
    if (installed) {
        QVERIFY(QDir().mkpath(share));
        writeFile(shipped, "<html><body>shipped guide</body></html>\r\n");
    }
    // Set on every row, also when the folder was not created, so the window has to find out for
    // itself whether a guide lies there.
    m_w->setInstalledGuideFolder(share);
    // The data folder's own guide wins; without it the shipped one opens, silently.
    const QString guide = !present && installed ? shipped : own;

    try {
        m_w->helpIndexChosen();
    } catch (const ProgramEnded&) {
        QFAIL("Help Index ended the program");
    }

    // Comparing the whole list also proves that just one file was opened, not first one guide and
    // then the other.
    QCOMPARE(m_services->opened, QStringList {guide});
    QVERIFY(m_services->messages.isEmpty());
    QVERIFY(m_services->asked.isEmpty());
}

void TestMenus::helpIndexTellsWhyTheGuideDidNotOpen_data()
{
    QTest::addColumn<QString>("why");
    QTest::newRow("no guide") << QStringLiteral("the file does not exist");
    QTest::newRow("no program for .htm files")
        << QStringLiteral("no program is associated with .htm files");
}

void TestMenus::helpIndexTellsWhyTheGuideDidNotOpen()
{
    QFETCH(QString, why);
    m_w->setInstalledGuideFolder(QString());
    const QString guide = QDir(m_dir->path()).filePath(QStringLiteral("index2.htm"));
    // Makes the fake refuse the open with this reason; the attempt itself is still recorded in
    // opened.
    m_services->openFailure = why;

    try {
        m_w->helpIndexChosen();
    } catch (const ProgramEnded&) {
        QFAIL("Help Index ended the program");
    }

    QCOMPARE(m_services->opened, QStringList {guide});
    // The two-argument arg fills both places in one pass, so a "%2" inside the path would not be
    // replaced by the reason.
    QCOMPARE(m_services->messages,
        QStringList {QStringLiteral("The guide %1 could not be opened: %2.")
                         .arg(QDir::toNativeSeparators(guide), why)});
    QCOMPARE(m_services->messageTitles, QStringList {QString()});
    QVERIFY(m_services->asked.isEmpty());
}

// The class with Q_OBJECT is defined in this source file, so its moc output is included below,
// after the definition.
QTEST_MAIN(TestMenus)
#include "tst_menus.moc"
