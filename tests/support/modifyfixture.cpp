/*
 * Builds and tears down a window on a known table and checks that the table stayed as it was. The
 * expected names and logs come from the same helpers that make the start file, so the file and the
 * checks agree.
 */
#include "modifyfixture.h"

#include "filefaults.h"
#include "fixtures.h"
#include "platform/textfiles.h"
#include "windowfixture.h"

#include <QDir>
#include <QTest>

QString ModifyFixture::logOf(int entry)
{
    return QStringLiteral("/srv/logs/server%1.log").arg(entry);
}

QStringList ModifyFixture::tableNames()
{
    QStringList names;
    for (int i = 1; i <= 40; ++i)
        names << QStringLiteral("Server%1").arg(i);
    return names;
}

QStringList ModifyFixture::tablePaths()
{
    QStringList paths;
    for (int i = 1; i <= 40; ++i)
        paths << logOf(i);
    return paths;
}

QByteArray ModifyFixture::startFile(const QString& folder)
{
    // The folder changes nothing in these bytes, because tablePaths() names all 40 logs.
    return tableBytes(folder, tableNames(), tablePaths()) + "not part of the table\r\n";
}

void ModifyFixture::startWindow()
{
    // The services come first, so that the window is already loaded under the fake ones.
    m_services = std::make_unique<FakeServices>();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_w = loadedWindow(m_dir->path(), startFile(m_dir->path()));
}

void ModifyFixture::stopWindow()
{
    // The fault device outlives the test, so a countdown left armed would strike in a later one.
    rt::testing::failWriteAfter(0);
    // The window goes while its folder and the fake services still exist.
    m_w.reset();
    m_dir.reset();
    m_services.reset();
}

QString ModifyFixture::tablePath() const
{
    return QDir(m_dir->path()).filePath(QStringLiteral("Setup2.cfg"));
}

void ModifyFixture::modify()
{
    try {
        m_w->modifyClicked();
    } catch (const ProgramEnded& ended) {
        QFAIL(qPrintable(
            QStringLiteral("Modify ended the program with status %1").arg(ended.status)));
    }
}

void ModifyFixture::expectTableInMemoryUnchanged()
{
    for (int i = 1; i <= 40; ++i) {
        QCOMPARE(m_w->model().serverName(i), QStringLiteral("Server%1").arg(i));
        QCOMPARE(m_w->model().logFile(i), logOf(i));
    }
    QCOMPARE(m_w->model().limit(), std::int16_t(7));
}

void ModifyFixture::expectTableUnchanged()
{
    expectTableInMemoryUnchanged();
    // A failed QCOMPARE returns only from the function it stands in, so the failure has to be
    // asked for here.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(readFile(tablePath()), startFile(m_dir->path()));
}
