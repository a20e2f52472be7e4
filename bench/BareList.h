#pragma once
// The barest list the benchmarks set beside a list window: every cell's text
// in one buffer, painted by a plain widget with QPainter.
#include <QPainter>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace orl::bench {

// The barest store of rows a list shows: the text of every cell in one
// buffer and where each cell ends, so that freeing any number of rows frees
// two pieces, as the list window's own blocks of rows do.
struct FlatRows {
    int columns = 1;
    QString texts;
    std::vector<qsizetype> ends;

    qsizetype size() const { return qsizetype(ends.size()) / columns; }
    void clear()
    {
        texts.clear();
        ends.clear();
    }
    void appendCell(const QVariant& value)
    {
        texts += value.toString();
        ends.push_back(texts.size());
    }
    void append(const QVariantList& row)
    {
        for (int c = 0; c < columns; ++c)
            appendCell(row.value(c));
    }
    QString at(qsizetype row, int column) const
    {
        if (column >= columns)
            return QString();
        const size_t i = size_t(row * columns + column);
        const qsizetype from = i == 0 ? 0 : ends[i - 1];
        return texts.mid(from, ends[i] - from);
    }
};

// The barest window that shows rows: a plain widget painting the header and
// the rows that fit with QPainter, no model, no view.
class BareList : public QWidget {
public:
    BareList(const QStringList& header, const QList<int>& widths, int rowHeight)
        : m_header(header), m_widths(widths), m_rowHeight(rowHeight)
    {
        rows.columns = int(header.size());
    }
    FlatRows rows;
    bool showLast = false;   // scrolled to the end: the last rows fit
    void setWidths(const std::vector<int>& widths, const std::vector<int>& columns)
    {
        for (size_t i = 0; i < columns.size(); ++i)
            m_widths[columns[i]] = widths[i];
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        const int fit = height() / m_rowHeight;
        const int first = showLast ? std::max(0, int(rows.size()) - fit + 1) : 0;
        for (int r = -1; r < fit && first + r < rows.size(); ++r) {
            int x = 0;
            const int y = (r + 1) * m_rowHeight;
            for (int c = 0; c < m_header.size(); ++c) {
                const QString text = r < 0 ? m_header.at(c) : rows.at(first + r, c);
                p.drawText(QRect(x + 2, y, m_widths.at(c) - 4, m_rowHeight), Qt::AlignVCenter, text);
                x += m_widths.at(c);
                p.drawLine(x, y, x, y + m_rowHeight);
            }
            p.drawLine(0, y + m_rowHeight, x, y + m_rowHeight);
        }
    }

private:
    QStringList m_header;
    QList<int> m_widths;
    int m_rowHeight;
};

} // namespace orl::bench
