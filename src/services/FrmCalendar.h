#pragma once
#include <QDate>
#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

namespace orl {

// Month calendar ("Calendar"): year list 1960-2060, month list, a fixed grid
// of the day numbers 1 to 31 (7 columns, day 1 top left), the weekday and the
// long date of the chosen day. "确  认" records the chosen date and emits
// dateChosen; a calendar that is a window of its own then closes (accepted),
// an embedded one stays. " 返   回  " closes it.
class frmcalendar : public QDialog {
    Q_OBJECT
public:
    explicit frmcalendar(QWidget* parent = nullptr, const QDate& today = QDate::currentDate());

    int year() const;
    int month() const;
    int selectedDay() const { return m_day; }
    // The date shown (the last valid one).
    QDate shownDate() const { return m_shown; }
    // The date recorded by 确认 (invalid until then).
    QDate chosenDate() const { return m_chosen; }

    // The handlers, callable like the user's actions.
    void setYear(int year);
    void setMonth(int month);
    void lblnumber_Click(int index);
    void cmdok_Click();

    // Day labels lblnumber count from 0: day d is dayIndex(d).
    static constexpr int dayIndex(int day) { return day - 1; }
    QLabel* dayLabel(int index) const { return m_days[index]; }
    QLabel* weekdayLabel() const { return m_lblday; }
    QLabel* dateLabel() const { return m_lbldate; }

    static QString weekdayName(const QDate& date);

signals:
    void dateChosen(const QDate& date);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void cboyear_Change();
    void cbomonth_Change();

    QComboBox* m_cboyear = nullptr;
    QComboBox* m_cbomonth = nullptr;
    QLabel* m_days[31] = {};
    QLabel* m_lblday = nullptr;
    QLabel* m_lbldate = nullptr;
    QPushButton* m_cmdok = nullptr;
    QPushButton* m_cmdcancel = nullptr;
    int m_day = 1;
    bool m_yearSetOnce = false;
    QDate m_shown;
    QDate m_chosen;
};

} // namespace orl
