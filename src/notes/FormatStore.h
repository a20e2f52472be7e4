#pragma once
#include "services/FolderServices.h"
#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace orl {
class Database;

// One print format of DT_打印格式 (without its template bytes).
struct PrintFormat {
    qint64 id = 0;          // 编号
    QString name;           // 格式名称
    QString mark;           // 默认: "1" marks the default format
    bool isDefault() const { return mark == QLatin1String("1"); }
};

// The store of print formats: report templates kept as blobs in
// DT_打印格式, one row per format. Every write that touches several rows is
// one transaction; failures throw DbError.
class FormatStore {
public:
    explicit FormatStore(Database& db);

    // Every format, newest (highest 编号) first.
    QList<PrintFormat> list() const;
    std::optional<PrintFormat> find(qint64 id) const;
    // The first row of that exact name, as the lookup statement returns it.
    std::optional<PrintFormat> findByName(const QString& name) const;
    // The first row marked "1", as the lookup statement returns it.
    std::optional<PrintFormat> defaultFormat() const;

    // The template bytes of a format, exactly as stored; nullopt when the
    // row does not exist.
    std::optional<QByteArray> readFile(qint64 id) const;

    // Adds a format; returns its 编号. The default mark stays unset.
    qint64 insert(const QString& name, const QByteArray& bytes);
    // Replaces the bytes of the first format of that name; 编号, name and
    // default mark stay. False when no format has that name.
    bool replace(const QString& name, const QByteArray& bytes);
    // False when no row had that 编号.
    bool remove(qint64 id);
    // Clears every mark and marks the given formats "1", in one transaction:
    // on failure the old marks stay.
    void setDefaultMarks(const QList<qint64>& ids);
    void setDefault(qint64 id) { setDefaultMarks({id}); }

private:
    Database& m_db;
};

// The name a format gets from an imported file: the file name (after the
// last "\" or "/") without its extension (the last "." and what follows);
// a file name without "." is taken whole. Blanks around it are trimmed.
QString formatNameOfFile(const QString& path);

// A format name usable as a file name inside the template folder: not empty
// after trimming, no path separator, no NUL, not "." or "..".
bool isSafeFormatName(const QString& name);

// The working file of a format: folder + trimmed name. Empty when the name
// would not stay inside the folder (see isSafeFormatName).
QString workingFilePath(const QString& folder, const QString& name);

} // namespace orl
