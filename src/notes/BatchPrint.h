#pragma once
#include "platform/db/BoundSql.h"

#include <QPainter>
#include <QPdfWriter>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QWidget;

namespace orl {
class Database;
class NotePrintJob;

// Where batch printing sends its notes, one note print job after the other.
class BatchPrintTarget {
public:
    virtual ~BatchPrintTarget() = default;
    // Empty when the target can take a batch; otherwise what the user is
    // told (checked before anything is printed).
    virtual QString unusableReason() = 0;
    // Prints one note; true only when it printed completely (the job has
    // then moved a 未打印 note to 已打印). *error says why not.
    virtual bool print(NotePrintJob& job, QWidget* parent, QString* error) = 0;
    // Completes the batch (a shared document is closed). False when what was
    // printed could not be completed.
    virtual bool finish(QString* error)
    {
        Q_UNUSED(error);
        return true;
    }
};

// Each note as a job of its own on the default printer, without a dialog.
class DefaultPrinterTarget : public BatchPrintTarget {
public:
    QString unusableReason() override;
    bool print(NotePrintJob& job, QWidget* parent, QString* error) override;
};

// Every note of the batch into one PDF file, each note beginning a page.
class PdfFileTarget : public BatchPrintTarget {
public:
    explicit PdfFileTarget(const QString& filePath);
    ~PdfFileTarget() override;
    QString unusableReason() override;
    bool print(NotePrintJob& job, QWidget* parent, QString* error) override;
    bool finish(QString* error) override;

private:
    QString m_path;
    std::unique_ptr<QPdfWriter> m_writer;
    QPainter m_painter;
};

// The target batch printing uses: the PDF file the report engine's print
// redirection names, when set, otherwise the default printer.
std::unique_ptr<BatchPrintTarget> defaultBatchTarget();

// The notes listed for batch printing: the notes in any of the states, newest
// first, with the list columns 序号, 送货单号, 送货日期, 客户名称, 数量, 金额,
// 制单日期, 单据状态. No state: an empty statement (nothing is listed).
BoundSql batchListQuery(const QStringList& states);

struct BatchPrintResult {
    int printed = 0;    // notes that printed completely, in order
    int failedAt = -1;  // index of the note that failed, -1 when none did
    QString error;      // why it failed
    QStringList notices;// what the notes printed without (a picture file not read), each once
};

// The print loop: every note in the order given, through one NotePrintJob
// each, with the chosen format; the loop stops at the first note that does
// not print, so the notes after it are neither printed nor marked, while the
// notes printed before it keep their marks. The logo file is written once.
class BatchPrinter {
public:
    BatchPrinter(Database& db, BatchPrintTarget& target) : m_db(db), m_target(target) {}

    // Before each note (index from 0, count, number); the window yields to
    // the event loop here and shows how far the batch has got.
    std::function<void(int index, int count, const QString& danHao)> onNote;
    // A printed note changed its state (only 未打印 -> 已打印).
    std::function<void(const QString& danHao, const QString& state)> onStateChanged;

    BatchPrintResult run(const QStringList& danHaos, const QString& geShi, bool hidePrices,
                         QWidget* parent = nullptr);

    // Longest time the marks of printed notes wait for their commit.
    static constexpr int kGroupMs = 250;

    // Source named in the print job's own error messages.
    void setSource(const QString& source) { m_source = source; }

private:
    Database& m_db;
    BatchPrintTarget& m_target;
    QString m_source = QStringLiteral("PiLiangDaYin");
};

} // namespace orl
