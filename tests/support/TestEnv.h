#pragma once
#include "platform/db/Database.h"
#include "ScriptedPrompt.h"

#include <QApplication>
#include <QColor>
#include <QDeadlineTimer>
#include <QSize>
#include <QFileDevice>
#include <QString>
#include <QTimer>
#include <functional>
#include <QTemporaryDir>
#include <memory>

class QDialog;
class QTableView;
class QTimer;

namespace orl {
class ListGrid;
}

namespace orl::test {

// The bound on a wait that only a timeout can end (a hang, a silent host, a
// statement that sleeps for minutes). Without the timeout such a wait lasts
// for ever or for minutes, so ending within one minute proves the timeout
// fired, while a slow, busy or two-core machine still has far more than five
// times what the wait takes (timeouts of a second or two).
inline constexpr qint64 kTimeoutEndsWithinMs = 60000;

// A program folder of its own (ORLESKNOTE_HOME), a scripted prompt, and,
// with withDatabase, a fresh db.mdb opened as the program's connection.
class TestEnv {
public:
    explicit TestEnv(bool withDatabase = true);
    ~TestEnv();
    QString folder() const { return m_dir.path(); }
    QString path(const QString& relative) const;
    // The files in the program folder (hidden ones too), without the log and
    // index SQLite keeps beside an open WAL database (-wal, -shm).
    QStringList files() const;
    Database& db() { return conn(); }
    ScriptedPrompt prompt;

private:
    QTemporaryDir m_dir;
    QByteArray m_oldHome;
};

// Runs action on the next modal dialog once it is shown. The timer deletes
// itself after acting; a caller that expects no dialog deletes it.
QTimer* onNextModal(std::function<void(QDialog*)> action);
// Rejects the next modal dialog (a picker, the printer dialog, a preview).
void rejectNextModal();

// Runs f on the next visible modal dialog of class T, then rejects it if f
// left it open. The flag tells whether it ran. The search gives up after half
// a minute, so a test that ended without the dialog leaves nothing behind.
template <typename T>
std::shared_ptr<bool> onModal(std::function<void(T&)> f)
{
    // A functor copied from timer to timer: a std::function that held itself
    // would never be freed.
    struct Poll {
        std::function<void(T&)> f;
        std::shared_ptr<bool> ran;
        QDeadlineTimer deadline{30000};
        void operator()() const
        {
            if (auto* d = qobject_cast<T*>(QApplication::activeModalWidget()); d && d->isVisible()) {
                *ran = true;
                f(*d);
                if (d->isVisible())
                    d->reject();
                return;
            }
            if (!deadline.hasExpired())
                QTimer::singleShot(5, Poll(*this));
        }
    };
    auto ran = std::make_shared<bool>(false);
    QTimer::singleShot(0, Poll{std::move(f), ran});
    return ran;
}

// Waits until every event posted before the call has been handled, such as
// the work a window defers from its showEvent with a zero timer: a zero
// timer started now runs after them. A test that checks that nothing
// happened checks once this returned true.
bool settle();

// Puts a DT_单据参数 row name = value in place of any rows of that name.
void setSetting(Database& db, const QString& name, const QString& value);

// The stored notes that have no line, or whose header 数量 is not the exact
// sum of their lines, or whose 金额 is not their sum to the fen.
QStringList notesNotMatchingTheirLines(Database& db);

// Adds a pick-list entry (DT_基础资料) of the kind.
void addPickEntry(Database& db, const QString& name, const QString& kind);

// The texts of one column over the rows the grid holds.
QStringList columnTexts(const ListGrid& grid, const QString& column);

// The first cell of the columns, row by row from firstRow to lastRow (-1:
// the last), whose text does not show whole: the view is painted off screen
// (each cell scrolled into the viewport, the scroll position put back) and
// the text drawn within the cell's rectangle is not the cell's text - cut
// short with "…", spilling over an edge or not drawn. The text and what
// shows of it. Empty when every one shows whole.
QString cutCell(const QTableView& view, const QList<int>& columns, int firstRow = 0, int lastRow = -1);
// The same over every row of a list's columns named.
QString cutCell(const ListGrid& grid, const QStringList& columns);

// An SQL expression that reads as value on every row but the one whose key
// (an integer column) equals failingKey: stepping onto that row fails with
// "integer overflow", as a list read that stops part-way does.
QString unreadableAt(const QString& key, qint64 failingKey, const QString& value);

// Denies operator id the right (功能模块 area, 权限名称 right) through a
// 权限表 row and makes that operator the current one.
void denyRight(Database& db, const QString& area, const QString& right, int id = 2);

// SHA-256 of a file's bytes; empty when it cannot be read.
QByteArray hashOf(const QString& path);

// The text of a PDF file as pdftotext -layout gives it; empty when it fails.
QString pdfText(const QString& pdf);
// Whether pdftotext is installed.
bool havePdfToText();

// A small PNG picture of one colour.
QByteArray pngBytes(const QColor& colour = Qt::red, const QSize& size = QSize(40, 20));

// A report template with a picture item "STAMP" in its page header that
// names the file (the header repeats on every page).
QByteArray withPictureFile(const QByteArray& templateJson, const QString& file);

// Points the maker's host of the program folder at baseUrl (net.ini).
void pointMakerHostAt(const TestEnv& env, const QString& baseUrl);

// Writes bytes to a file with the given permissions (a stub program).
void writeFile(const QString& path, const QByteArray& bytes,
               QFileDevice::Permissions mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner);

// Writes an older database to path, as an older program left it: the base
// tables with their shipped rows, the migration steps up to version ("" =
// none), closed, in rollback-journal mode.
void writeOldDatabase(const QString& path, const QString& version);

// A fresh database in a file of its own, opened on its own connection.
std::unique_ptr<Database> freshDatabase(const QString& path);

} // namespace orl::test
