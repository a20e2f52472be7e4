#pragma once
#include "notes/SignBackStore.h"

#include <QDialog>

class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace orl {

// Indices of the batch sign-back window's (PiLiangHK) Command buttons.
namespace signbackcmd {
enum : int {
    Ok = 0,    // 确定
    Cancel = 1 // 取消
};
} // namespace signbackcmd

class Database;
class frmcalendar;

// "批量签回单据录入": notes are typed or scanned (Enter ends a number) into
// the number box; each accepted one becomes a row with its delivery date and
// the sign-back date of the moment. 确定 signs back every row in one
// transaction. The same number may be listed twice. A number that is not
// listed is named in the red line under the box, never in a message box: a
// scanner types on into whatever has the focus, and its Enter would close
// the box with the next number in it.
class PiLiangHK : public QDialog {
    Q_OBJECT
public:
    explicit PiLiangHK(QWidget* parent = nullptr, Database* db = nullptr);
    ~PiLiangHK() override;

    // Enter in the number box.
    void submitNumber();
    // Looks up one (trimmed) number; answers false with the refusal's text,
    // or true with the note's delivery date.
    bool check_danhao(const QString& danHao, QString* deliveryDate, QString* refusal = nullptr);
    // signbackcmd::.
    void Command_Click(int index);
    // ▼ beside the date box: shows or hides the calendar.
    void Command5_Click();

    QLineEdit* numberBox() const { return m_text; }
    QLineEdit* dateBox() const { return m_text4; }
    QTableWidget* grid() const { return m_grid; }
    QLabel* countLabel() const { return m_label2; }
    // The scans not listed since the last 确定, each with its reason, in an
    // area of at most three whole lines that scrolls to the latest.
    QPlainTextEdit* reportLine() const { return m_report; }
    QFrame* calendarFrame() const { return m_ssframe1; }
    frmcalendar* calendar() const { return m_rq1; }
    QPushButton* command(int index) const { return index == signbackcmd::Ok ? m_ok : m_cancel; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void init_grid();
    void placeCalendar();
    void rq1_Chosen(const QDate& date);
    void report(const QString& number, const QString& reason);
    void fitReport();

    Database& m_db;
    QLineEdit* m_text = nullptr;
    QLineEdit* m_text4 = nullptr;
    QPushButton* m_command5 = nullptr;
    QFrame* m_ssframe1 = nullptr;
    frmcalendar* m_rq1 = nullptr;
    QTableWidget* m_grid = nullptr;
    QLabel* m_label2 = nullptr;
    QPlainTextEdit* m_report = nullptr;
    QStringList m_refused;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace orl
