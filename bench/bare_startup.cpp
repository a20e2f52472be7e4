// The bare side of bench_startup: a Qt program that opens the database file
// given, runs the statements of the recorded start-up (each stepped for the
// rows the program stepped, every column read), shows one plain widget that
// paints a few lines of text, prints "painted" at its first paint and ends.
// Qt and SQLite only: the least a program can do for the same start-up.
#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {

class Plain : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        p.drawText(20, 30, QStringLiteral("操作员"));
        p.drawText(20, 60, QStringLiteral("密码"));
        if (!m_painted) {
            m_painted = true;
            QTimer::singleShot(0, qApp, [] {
                std::fputs("painted\n", stdout);
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
    }

private:
    bool m_painted = false;
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 3)
        return 1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
        db.setDatabaseName(QStringLiteral("file:") + QString::fromLocal8Bit(argv[1]) + QStringLiteral("?mode=rw"));
        if (!db.open())
            return 2;
        QFile f(QString::fromLocal8Bit(argv[2]));
        if (!f.open(QIODevice::ReadOnly))
            return 3;
        while (!f.atEnd()) {
            const QList<QByteArray> parts = f.readLine().trimmed().split('\t');
            const int rows = parts.value(0).toInt();
            QSqlQuery q(db);
            q.setForwardOnly(true);
            if (!q.exec(QString::fromUtf8(QByteArray::fromBase64(parts.value(1)))))
                continue; // e.g. a second BEGIN: the program's own error path
            const int columns = q.record().count();
            for (int r = 0; r < rows && q.next(); ++r)
                for (int c = 0; c < columns; ++c)
                    q.value(c);
        }
    }
    Plain w;
    w.resize(400, 200);
    w.show();
    const int code = app.exec();
    return code;
}
