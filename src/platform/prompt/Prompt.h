#pragma once
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace orl {

// Every message box, question, input box, file dialog and program exit goes
// through this one service. The program installs QtPrompt; tests install the
// scripted prompt of tests/support, which records what was asked, answers
// from a script and fails a test whose dialog comes inside a write
// transaction.
class Prompt {
public:
    enum Icon { NoIcon, Information, Exclamation, Critical, Question };
    enum Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
    enum Answer { AnswerOk, AnswerCancel, AnswerYes, AnswerNo, AnswerRetry };

    virtual ~Prompt() = default;

    virtual Answer message(const QString& text, const QString& title, Icon icon = Information,
                           Buttons buttons = Ok, QWidget* parent = nullptr) = 0;
    // Text input; nullopt when cancelled.
    virtual std::optional<QString> input(const QString& text, const QString& title,
                                         const QString& defaultText = QString(),
                                         QWidget* parent = nullptr) = 0;
    // File dialogs; an empty text when cancelled. filter uses Qt's syntax.
    virtual QString openFile(const QString& title, const QString& startPath,
                             const QString& filter, QWidget* parent = nullptr) = 0;
    virtual QString saveFile(const QString& title, const QString& startPath,
                             const QString& filter, QWidget* parent = nullptr) = 0;
    virtual QString chooseFolder(const QString& title, const QString& startPath,
                                 QWidget* parent = nullptr) = 0;
    // Ends the program (closes windows and leaves the event loop).
    virtual void exitProgram(int code = 0) = 0;

    // The installed service (QtPrompt until another is installed).
    static Prompt& get();
    // Installs p (not owned); nullptr restores the Qt one.
    static void install(Prompt* p);
};

// True once the Qt prompt has been asked to end the program: windows that
// would ask before closing (the main window's exit options) let it go.
bool programExitRequested();

// The title of a message box that has no title of its own: the program's
// name.
QString programTitle();

// Shorthands for the common message shapes.
inline Prompt& prompt() { return Prompt::get(); }
void info(const QString& text, const QString& title = QStringLiteral("提示"), QWidget* parent = nullptr);
void warn(const QString& text, const QString& title = QStringLiteral("提示"), QWidget* parent = nullptr);
bool askYesNo(const QString& text, const QString& title = QStringLiteral("询问"), QWidget* parent = nullptr);

// The system's error message: "出错:" + source + ".frm，过程：" + procedure +
// "," + description, title "提示", critical icon.
QString errorText(const QString& source, const QString& procedure, const QString& description);
void showError(const QString& source, const QString& procedure, const QString& description,
               QWidget* parent = nullptr);
// The entry window's write procedures use a second form:
// "出错:" + source + ".frm的" + procedure + "-参数:" + "," + description.
QString errorTextParam(const QString& source, const QString& procedure, const QString& description);
void showErrorParam(const QString& source, const QString& procedure, const QString& description,
                    QWidget* parent = nullptr);

// "对不起，您的账号没有此权限。\r\n\r\n请联络系统管理员。" (title 提示, exclamation).
void showNoPermission(QWidget* parent = nullptr);

} // namespace orl
