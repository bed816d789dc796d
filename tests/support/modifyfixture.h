#pragma once

#include "fakeservices.h"
#include "window/vessik_lumbra.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// What the tests of Modify start from: fake services, a fresh data folder, and a window on a
// table of 40 named entries. A test class takes it as a second base after QObject and calls
// startWindow() from init() and stopWindow() from cleanup().
class ModifyFixture
{
protected:
    // The log of entry i in the start table.
    static QString logOf(int entry);
    // The names and logs of the start table, entry 1 first.
    static QStringList tableNames();
    static QStringList tablePaths();
    // The start table's file: it carries a line past the 160th, which the loader ignores and
    // any save drops, so a file that still holds it was not rewritten.
    static QByteArray startFile(const QString& folder);

    // The prompts and titles Modify asks with.
    inline static const QString NamePrompt = QStringLiteral("Enter Server Name");
    inline static const QString NameTitle = QStringLiteral("Server Name ");
    inline static const QString PathPrompt = QStringLiteral("Enter Log File Name");
    inline static const QString PathTitle = QStringLiteral("Log File Name (Full Path)");
    inline static const QString LimitPrompt = QStringLiteral("Scanner Timeout");
    inline static const QString LimitTitle = QStringLiteral("Scanner Timeout (Minutes)");

    // Makes the services, the folder and the window on startFile(); fails the test when the
    // folder cannot be made.
    void startWindow();
    // Lets writes succeed again and drops the window, the folder and the services.
    void stopWindow();

    QString tablePath() const;
    // Runs Modify; fails the test when the program ends.
    void modify();
    // The table in memory is still the one the test started from.
    void expectTableInMemoryUnchanged();
    // The table in memory and its file are still those the test started from.
    void expectTableUnchanged();

    std::unique_ptr<FakeServices> m_services;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Vessik_Lumbra_> m_w;
};
