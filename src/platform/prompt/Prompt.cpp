/*
 * Routes the program's messages through one replaceable Prompt and builds the fixed message texts
 * on top of it. The helpers reach the service through prompt() at the moment of the call, so an
 * installed replacement takes effect for the next message. The error helpers keep text and display
 * apart: the text functions only compose, the show functions pass the result on.
 */
#include "platform/prompt/Prompt.h"
#include "platform/prompt/QtPrompt.h"

#include <QCoreApplication>

namespace orl {

namespace {
Prompt* g_installed = nullptr;
}

Prompt& Prompt::get()
{
    static QtPrompt real;
    return g_installed ? *g_installed : real;
}

void Prompt::install(Prompt* p)
{
    // Only the pointer is kept, so p must outlive its time as the installed prompt.
    g_installed = p;
}

QString programTitle()
{
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("OrleskNote") : name;
}

void info(const QString& text, const QString& title, QWidget* parent)
{
    prompt().message(text, title, Prompt::Information, Prompt::Ok, parent);
}

void warn(const QString& text, const QString& title, QWidget* parent)
{
    prompt().message(text, title, Prompt::Exclamation, Prompt::Ok, parent);
}

bool askYesNo(const QString& text, const QString& title, QWidget* parent)
{
    // An answer other than AnswerYes, a cancel included, counts as no.
    return prompt().message(text, title, Prompt::Question, Prompt::YesNo, parent) == Prompt::AnswerYes;
}

QString errorText(const QString& source, const QString& procedure, const QString& description)
{
    // With "frmA", "Save" and "x" this gives "出错:frmA.frm，过程：Save,x".
    return QStringLiteral("出错:") + source + QStringLiteral(".frm，过程：") + procedure + QStringLiteral(",") + description;
}

void showError(const QString& source, const QString& procedure, const QString& description, QWidget* parent)
{
    prompt().message(errorText(source, procedure, description), QStringLiteral("提示"), Prompt::Critical,
                     Prompt::Ok, parent);
}

QString errorTextParam(const QString& source, const QString& procedure, const QString& description)
{
    // The same parts give "出错:frmA.frm的Save-参数:,x" here.
    return QStringLiteral("出错:") + source + QStringLiteral(".frm的") + procedure + QStringLiteral("-参数:,") + description;
}

void showErrorParam(const QString& source, const QString& procedure, const QString& description, QWidget* parent)
{
    prompt().message(errorTextParam(source, procedure, description), QStringLiteral("提示"), Prompt::Critical,
                     Prompt::Ok, parent);
}

void showNoPermission(QWidget* parent)
{
    warn(QStringLiteral("对不起，您的账号没有此权限。\r\n\r\n请联络系统管理员。"), QStringLiteral("提示"), parent);
}

} // namespace orl
