/*
 * Downloads one file behind a modal progress dialog and hands the outcome to a caller that waits
 * for it. start_download() configures the downloader and enters exec(); showing the dialog
 * triggers the transfer, and the finished signal shows any error and closes the dialog. The
 * downloader outlives the event loop, so its result is read after exec() returns. The subject,
 * print format or upgrade file, only changes the wording.
 */
#include "services/XiaZaiUP.h"

#include "platform/net/Downloader.h"
#include "platform/prompt/Prompt.h"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

namespace orl {

XiaZaiUP::XiaZaiUP(const QUrl& url, const QString& savePath, QWidget* parent, Subject subject)
    : QDialog(parent), m_url(url), m_savePath(savePath), m_subject(subject), m_download(new Downloader(this))
{
    setObjectName(QStringLiteral("XiaZaiUP"));
    setWindowTitle(subject == Subject::Format ? QStringLiteral("正在下载打印格式！请耐心等待...")
                                              : QStringLiteral("正在下载升级文件！请耐心等待..."));
    resize(420, 110);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    // A starting range only: the first progress report switches the bar to 0 to 1000.
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_label3 = new QLabel(this);
    m_label3->setObjectName(QStringLiteral("Label3"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_progress);
    layout->addWidget(m_label3);
    connect(m_download, &Downloader::progress, this, [this](qint64 received, qint64 total) {
        showDownloadProgress(m_progress, m_label3, QStringLiteral("已下载了%1(MB),共计%2(MB)"), received, total);
    });
    connect(m_download, &Downloader::finished, this, &XiaZaiUP::onFinished);
}

XiaZaiUP::~XiaZaiUP() = default;

QString XiaZaiUP::advice(Downloader::Failure failure, Subject subject)
{
    return Downloader::advice(failure, subject == Subject::Format ? QStringLiteral("在格式下载窗口中重新下载此格式")
                                                                  : QStringLiteral("重新操作升级"));
}

QString XiaZaiUP::failureText(Downloader::Failure failure, const QString& reason, Subject subject)
{
    // Success and cancelling yield an empty text, which onFinished() takes as the sign to show no
    // message.
    if (failure == Downloader::NoFailure || failure == Downloader::Cancelled)
        return {};
    QString text = subject == Subject::Format ? QStringLiteral("下载打印格式的过程中，出现错误，格式没有下载。")
                                              : QStringLiteral("下载升级文件的过程中，出现错误，升级文件没有下载。");
    if (!reason.isEmpty())
        text += QStringLiteral("\r\n原因：") + reason;
    const QString tip = advice(failure, subject);
    if (!tip.isEmpty())
        text += QStringLiteral("\r\n") + tip;
    return text;
}

// Blocks until the dialog closes. The program flag and the check are set before exec(), because
// the transfer starts once the dialog is shown.
bool XiaZaiUP::start_download(QWidget* owner, const QUrl& url, const QString& savePath, QString* error,
                              bool program, const Downloader::Check& check, Subject subject)
{
    XiaZaiUP dialog(url, savePath, owner, subject);
    dialog.m_download->setProgram(program);
    dialog.m_download->setCheck(check);
    dialog.exec();
    const bool ok = dialog.m_download->ok();
    // A failure without any error text is reported as a cancelled download. On success *error is
    // left untouched.
    if (!ok && error)
        *error = dialog.m_download->errorText().isEmpty() ? QStringLiteral("下载已取消。") : dialog.m_download->errorText();
    return ok;
}

void XiaZaiUP::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A dialog can be shown more than once, for example after being hidden; the flag keeps a
    // second transfer from starting.
    if (m_started)
        return;
    m_started = true;
    // The zero timer delays the start until the event loop runs again, so the show event is
    // finished before a quick failure can close the dialog.
    QTimer::singleShot(0, this, [this] { m_download->startToFile(m_url, m_savePath); });
}

void showDownloadProgress(QProgressBar* bar, QLabel* label, const QString& format, qint64 received, qint64 total)
{
    // A negative total means the size is not known; the received amount then stands in for it, so
    // the bar is full and both figures in the label are equal.
    const qint64 whole = total >= 0 ? total : received;
    bar->setRange(0, 1000);
    // Thousandths of the whole: 3000000 of 12000000 bytes gives 250. Before any byte of an unknown
    // size has arrived, whole is 0 and the test avoids dividing by it.
    bar->setValue(whole > 0 ? int(received * 1000 / whole) : 0);
    label->setText(format.arg(Downloader::megabytes(received), Downloader::megabytes(whole)));
}

void XiaZaiUP::onFinished(bool ok)
{
    const QString text = ok ? QString() : failureText(m_download->failure(), m_download->errorText(), m_subject);
    if (!text.isEmpty())
        prompt().message(text, QStringLiteral("异常错误"), Prompt::Critical, Prompt::Ok, this);
    // Closes through done(), not reject(), so the check for a running download is not passed
    // again. It comes after the message, which uses this dialog as its parent.
    done(ok ? Accepted : Rejected);
}

// Escape and the close box end up here. While a transfer runs, the dialog only asks it to cancel
// and stays open; it closes when the finished signal reaches onFinished().
void XiaZaiUP::reject()
{
    if (m_download->isRunning()) {
        m_download->cancel();
        return;
    }
    QDialog::reject();
}

} // namespace orl
