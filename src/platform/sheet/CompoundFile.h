#pragma once
#include <QByteArray>
#include <QFile>
#include <QString>
#include <vector>

namespace orl {

// Reads the streams of an OLE compound file, the container of .xls
// workbooks. Every chain and size is checked against the file, so a damaged
// or crafted file fails instead of looping or reading past its end.
class CompoundFile {
public:
    bool open(const QString& file, QString* error);
    // The stream of that name (case ignored) among the root's entries;
    // false when there is none or it cannot be read (*error says which).
    bool readStream(const QString& name, QByteArray* out, QString* error) const;
    bool hasStream(const QString& name) const { return findEntry(name) >= 0; }

private:
    struct Entry {
        QString name;
        int type = 0;   // 1 storage, 2 stream, 5 root
        quint32 left = 0, right = 0, child = 0, start = 0;
        quint64 size = 0;
    };
    bool chain(quint32 start, const std::vector<quint32>& table, quint64 count, std::vector<quint32>* out) const;
    bool readChain(quint32 start, quint64 size, QByteArray* out) const;
    int findEntry(const QString& name) const;
    const uchar* sector(quint32 id) const;

    QFile m_file;
    const uchar* m_data = nullptr;
    qint64 m_size = 0;
    int m_shift = 9;
    quint32 m_sectorCount = 0;
    quint32 m_miniCutoff = 4096;
    std::vector<quint32> m_fat;
    std::vector<quint32> m_miniFat;
    std::vector<Entry> m_entries;
    QByteArray m_miniStream;
};

} // namespace orl
