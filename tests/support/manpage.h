#pragma once

// What tests need to hold a program's --help and its man page together: the page's synopsis
// and the options the help lists.

#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// The SYNOPSIS section of a man page, with its escapes removed; empty when there is none.
inline QString manPageSynopsis(const QString& path)
{
    QFile page(path);
    if (!page.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(page.readAll());
    text.remove(QLatin1Char('\\'));
    const qsizetype from = text.indexOf(QLatin1String(".SH SYNOPSIS"));
    const qsizetype to = text.indexOf(QLatin1String(".SH"), from + 1);
    if (from < 0 || to <= from)
        return {};
    return text.mid(from, to - from);
}

// Every option that --help's text names at the start of a line of its "Options:" list.
inline QStringList helpOptions(const QString& help)
{
    const QRegularExpression option(QStringLiteral("(?:^|[ ,])(--?[a-zA-Z][a-z-]*)"));
    QStringList options;
    const QString list = help.mid(help.indexOf(QLatin1String("Options:")));
    for (const QString& line : list.split(QLatin1Char('\n'))) {
        // An option's line begins with it; continued descriptions begin with blanks only.
        if (!line.startsWith(QLatin1String("  -")))
            continue;
        auto it = option.globalMatch(line.trimmed().section(QLatin1String("  "), 0, 0));
        while (it.hasNext())
            options << it.next().captured(1);
    }
    return options;
}
