// newdb PATH: writes a fresh database to PATH; never overwrites a file.
#include "updater/Schema.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>

// Exit codes: 0 when the database was created, 1 when the path exists or creation fails, 2 for a
// wrong call.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The list starts with the program name, so one PATH makes two entries.
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: newdb PATH\n");
        return 2;
    }
    const QString path = args.at(1);
    // Must come before the creation, which is given the path to write.
    if (QFileInfo::exists(path)) {
        std::fprintf(stderr, "newdb: %s exists; not overwritten\n", qPrintable(path));
        return 1;
    }
    QString error;
    if (!orl::schema::createFreshDatabase(path, &error)) {
        std::fprintf(stderr, "newdb: %s\n", error.toUtf8().constData());
        return 1;
    }
    return 0;
}
