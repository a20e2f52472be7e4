// The bare side of bench_startup: a Qt program that opens the database file
// given, runs the statements of the recorded start-up (each stepped for the
// rows the program stepped, every column read), builds two plain list
// windows (a dialog with a row of buttons, a search box and a table view
// holding the rows of the largest result, as the note list holds its own;
// the same with the next largest, plus a drop-down of a small result and a
// second table view of the third largest, as the product window holds its
// products, categories and customer side list), shows each minimised and
// hides it again as the loading window does, then shows a plain login dialog (operator list,
// password box, two buttons), prints "painted" at its first paint and ends.
// Qt and SQLite only: the least a program can do for the same start-up.
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using Rows = std::vector<std::vector<QString>>;

QTableView* tableOf(const Rows& rows, QWidget* parent)
{
    auto* model = new QStandardItemModel(parent);
    for (const auto& r : rows) {
        QList<QStandardItem*> items;
        for (const QString& v : r)
            items << new QStandardItem(v);
        model->appendRow(items);
    }
    auto* view = new QTableView(parent);
    view->setModel(model);
    return view;
}

// A list window of the plain kind: buttons, a search box, a table view;
// with side rows, a drop-down of the choices and a second table view.
QDialog* listWindow(const Rows& rows, const Rows* side = nullptr, const QStringList& choices = {})
{
    auto* w = new QDialog;
    auto* outer = new QVBoxLayout(w);
    auto* bar = new QHBoxLayout;
    for (const char* caption : {"新增", "修改", "删除", "查询", "打印", "退出"})
        bar->addWidget(new QPushButton(QString::fromUtf8(caption), w));
    bar->addWidget(new QLineEdit(w));
    if (side) {
        auto* box = new QComboBox(w);
        box->addItems(choices);
        bar->addWidget(box);
    }
    outer->addLayout(bar);
    auto* tables = new QHBoxLayout;
    if (side)
        tables->addWidget(tableOf(*side, w));
    tables->addWidget(tableOf(rows, w));
    outer->addLayout(tables);
    w->resize(1000, 620);
    return w;
}

// Built, shown minimised and hidden again, then gone, as the loading window
// pre-loads a window.
void preload(const Rows& rows, const Rows* side = nullptr, const QStringList& choices = {})
{
    QDialog* w = listWindow(rows, side, choices);
    w->setAttribute(Qt::WA_DontShowOnScreen, true);
    w->setWindowState(Qt::WindowMinimized);
    w->show();
    w->hide();
    delete w;
}

class Login : public QDialog {
public:
    explicit Login(const QStringList& operators)
    {
        auto* grid = new QGridLayout(this);
        auto* names = new QComboBox(this);
        names->addItems(operators);
        grid->addWidget(new QLabel(QStringLiteral("操作员"), this), 0, 0);
        grid->addWidget(names, 0, 1);
        grid->addWidget(new QLabel(QStringLiteral("密码"), this), 1, 0);
        auto* password = new QLineEdit(this);
        password->setEchoMode(QLineEdit::Password);
        grid->addWidget(password, 1, 1);
        grid->addWidget(new QPushButton(QStringLiteral("登录"), this), 2, 0);
        grid->addWidget(new QPushButton(QStringLiteral("关闭"), this), 2, 1);
    }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        QDialog::paintEvent(e);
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
    Rows largest[3];
    QStringList operators, choices; // choices: the first column of the smallest result of several rows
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
            const QString sql = QString::fromUtf8(QByteArray::fromBase64(parts.value(1)));
            if (!q.exec(sql))
                continue; // e.g. a second BEGIN: the program's own error path
            const int columns = q.record().count();
            const int name = sql.startsWith(QStringLiteral("select * from 用户表")) ? q.record().indexOf(QStringLiteral("YongHuMing")) : -1;
            Rows read;
            for (int r = 0; r < rows && q.next(); ++r) {
                std::vector<QString> row;
                for (int c = 0; c < columns; ++c)
                    row.push_back(q.value(c).toString());
                if (name >= 0)
                    operators << row[size_t(name)].trimmed();
                read.push_back(std::move(row));
            }
            if (read.size() > 1 && (choices.isEmpty() || qsizetype(read.size()) < choices.size())) {
                choices.clear();
                for (const auto& row : read)
                    choices << row.front();
            }
            if (read.size() > largest[2].size())
                largest[2] = std::move(read);
            for (int i = 2; i > 0 && largest[i].size() > largest[i - 1].size(); --i)
                std::swap(largest[i], largest[i - 1]);
        }
    }
    preload(largest[0]);
    preload(largest[1], &largest[2], choices);
    Login w(operators);
    w.show();
    const int code = app.exec();
    return code;
}
