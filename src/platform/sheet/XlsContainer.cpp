// GLib's headers come before Qt's: Qt defines `signals` and `slots` as macros.
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input.h>

#include "platform/sheet/XlsContainer.h"

#include <QFile>

namespace orl {

namespace {

QString damaged()
{
    return QStringLiteral("不是有效的EXCEL文件（复合文件已损坏）");
}

template <typename T>
struct Unref {
    T* p;
    ~Unref()
    {
        if (p)
            g_object_unref(p);
    }
};

// libgsf reads on past much of what is wrong with a container (a chain
// that loops or does not end, a stream larger than the file) and says so
// only in a warning or a failed check: while one of these is alive, such a
// message marks the file damaged instead of being printed. Some come
// without a log domain and some from GLib beneath, so besides the library's
// own domains and the one without a name, the default handler listens too
// (for every other domain); the one it replaces is put back at the end.
// Everything runs on the GUI thread, and nothing of the program installs a
// default handler of its own.
class DamageWatch {
public:
    DamageWatch()
    {
        for (int i = 0; i < kCount; ++i)
            m_ids[i] = g_log_set_handler(kDomains[i], kLevels, &DamageWatch::note, &m_seen);
        m_previous = g_log_set_default_handler(&DamageWatch::noteAny, &m_seen);
    }
    ~DamageWatch()
    {
        g_log_set_default_handler(m_previous, nullptr);
        for (int i = 0; i < kCount; ++i)
            g_log_remove_handler(kDomains[i], m_ids[i]);
    }
    bool seen() const { return m_seen; }

private:
    static void note(const gchar*, GLogLevelFlags, const gchar*, gpointer seen) { *static_cast<bool*>(seen) = true; }
    // Messages below a warning go on to GLib's own handler.
    static void noteAny(const gchar* domain, GLogLevelFlags level, const gchar* text, gpointer seen)
    {
        if (level & kLevels)
            *static_cast<bool*>(seen) = true;
        else
            g_log_default_handler(domain, level, text, nullptr);
    }
    static constexpr GLogLevelFlags kLevels = GLogLevelFlags(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL);
    static constexpr int kCount = 3;
    static constexpr const char* kDomains[kCount] = {"libgsf:msole", "libgsf", nullptr};
    guint m_ids[kCount] = {};
    GLogFunc m_previous = nullptr;
    bool m_seen = false;
};

// Some writers spell the stream's name in capitals.
GsfInput* child(GsfInfile* dir, const char* name)
{
    const int n = gsf_infile_num_children(dir);
    for (int i = 0; i < n; ++i) {
        const char* c = gsf_infile_name_by_index(dir, i);
        if (c && g_ascii_strcasecmp(c, name) == 0)
            return gsf_infile_child_by_index(dir, i);
    }
    return nullptr;
}

} // namespace

QString encryptedWorkbookText()
{
    return QStringLiteral("EXCEL文件设有密码，无法读取");
}

bool readXlsWorkbookStream(const QString& file, QByteArray* out, QString* error)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法打开文件：") + f.errorString();
        return false;
    }
    const qint64 size = f.size();
    const uchar* data = size > 0 ? f.map(0, size) : nullptr;
    if (!data) {
        *error = damaged();
        return false;
    }
    DamageWatch watch;
    // The library reads the mapped file in place; the mapping outlives it.
    Unref<GsfInput> input{gsf_input_memory_new(data, gsf_off_t(size), FALSE)};
    GError* failure = nullptr;
    Unref<GsfInfile> ole{input.p ? gsf_infile_msole_new(input.p, &failure) : nullptr};
    if (failure)
        g_error_free(failure);
    if (!ole.p || watch.seen()) {
        *error = damaged();
        return false;
    }
    Unref<GsfInput> stream{child(ole.p, "Workbook")};
    if (!stream.p)
        stream.p = child(ole.p, "Book");
    if (watch.seen()) {
        *error = damaged();
        return false;
    }
    if (!stream.p) {
        // A workbook saved with a password (.xlsx as well) is an encrypted
        // package in a container of this kind.
        Unref<GsfInput> encrypted{child(ole.p, "EncryptedPackage")};
        if (!encrypted.p)
            encrypted.p = child(ole.p, "EncryptionInfo");
        *error = encrypted.p ? encryptedWorkbookText() : QStringLiteral("不是有效的EXCEL文件（没有Workbook数据流）");
        return false;
    }
    // A stream larger than the file that holds it is a damaged directory.
    const gsf_off_t length = gsf_input_size(stream.p);
    if (length < 0 || length > size) {
        *error = damaged();
        return false;
    }
    out->resize(qsizetype(length));
    if ((length > 0 && !gsf_input_read(stream.p, size_t(length), reinterpret_cast<guint8*>(out->data())))
        || watch.seen()) {
        out->clear();
        *error = damaged();
        return false;
    }
    return true;
}

} // namespace orl
