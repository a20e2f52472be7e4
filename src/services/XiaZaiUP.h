#pragma once
#include "platform/net/Downloader.h"

#include <QDialog>
#include <QUrl>

class QLabel;
class QProgressBar;

namespace orl {
// Shows a download's progress on a bar and in a label: format gets the
// megabytes received (%1) and in all (%2); without a length the total is
// what has come so far.
void showDownloadProgress(QProgressBar* bar, QLabel* label, const QString& format, qint64 received, qint64 total);

// The modal download dialog ("正在下载升级文件！请耐心等待..."): fetches one
// URL into one file and shows the progress. Used by the about box (the
// updater) and the format download, whose caption and failure message speak
// of the print format ("正在下载打印格式！请耐心等待...").
class XiaZaiUP : public QDialog {
    Q_OBJECT
public:
    // What is downloaded: a file of the upgrade, or a print format.
    enum class Subject { Upgrade, Format };

    XiaZaiUP(const QUrl& url, const QString& savePath, QWidget* parent = nullptr,
             Subject subject = Subject::Upgrade);
    ~XiaZaiUP() override;

    // Shows the dialog over owner until the download has ended. True only
    // when the complete file is at savePath; otherwise the file there is as
    // it was, the user has been told why in one message (none when he
    // cancelled) and *error says why. program: the file is a program
    // (Downloader::setProgram); check: what else the file must pass before
    // it takes its place.
    static bool start_download(QWidget* owner, const QUrl& url, const QString& savePath, QString* error = nullptr,
                               bool program = false, const Downloader::Check& check = {},
                               Subject subject = Subject::Upgrade);

    // The message of a failed download (title 异常错误): what was not
    // downloaded ("下载升级文件的过程中，出现错误，升级文件没有下载。", for a
    // print format "下载打印格式的过程中，出现错误，格式没有下载。"), the
    // downloader's reason and the advice for its cause. Empty for a download
    // the user cancelled.
    static QString failureText(Downloader::Failure failure, const QString& reason, Subject subject = Subject::Upgrade);
    // The advice alone (Downloader::advice), to do again in this dialog's
    // words.
    static QString advice(Downloader::Failure failure, Subject subject = Subject::Upgrade);

    Downloader* downloader() const { return m_download; }
    QLabel* label3() const { return m_label3; }
    QProgressBar* progressBar1() const { return m_progress; }

    // Closing the dialog by hand cancels a running download.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void onFinished(bool ok);

    QUrl m_url;
    QString m_savePath;
    Subject m_subject;
    Downloader* m_download = nullptr;
    QLabel* m_label3 = nullptr;
    QProgressBar* m_progress = nullptr;
    bool m_started = false;
};

} // namespace orl
