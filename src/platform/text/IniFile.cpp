/*
 * Holds an INI file as a list of lines, each with its original bytes, its line end and a parsed
 * kind and name. Lookups go by kind and name and decode the value from the bytes when asked; edits
 * replace, insert or remove single lines, so contents can join the rest back unchanged. The bytes
 * last loaded are kept beside the lines to tell whether anything changed.
 */
#include "platform/text/IniFile.h"
#include "platform/db/FileRules.h"

#include "platform/text/Gbk.h"

#include <QFile>
#include <QFileInfo>

namespace orl {

namespace {
bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
} // namespace

IniFile::Line IniFile::parse(const QByteArray& raw, const QByteArray& eol)
{
    Line l;
    l.raw = raw;
    l.eol = eol;
    // Decoded before the search because the second byte of a GBK character can equal an ASCII
    // bracket. The text serves only to classify the line; raw keeps the bytes as they came.
    const QString text = fromGbk(raw).trimmed();
    if (text.startsWith(QLatin1Char('['))) {
        const int close = text.indexOf(QLatin1Char(']'));
        if (close > 0) {
            l.kind = Line::Section;
            l.name = text.mid(1, close - 1).trimmed();
        }
        return l;
    }
    if (text.startsWith(QLatin1Char(';')))
        return l;
    const int eq = text.indexOf(QLatin1Char('='));
    // A line without "=" or with nothing before it stays Other: it is written back but no lookup
    // finds it.
    if (eq > 0) {
        l.kind = Line::Key;
        l.name = text.left(eq).trimmed();
    }
    return l;
}

bool IniFile::load(const QString& path)
{
    QFile f(path);
    if (!f.exists()) {
        setContents(QByteArray());
        return true;
    }
    // On failure the document held so far is left as it was.
    if (!f.open(QIODevice::ReadOnly))
        return false;
    setContents(f.readAll());
    return true;
}

void IniFile::setContents(const QByteArray& bytes)
{
    m_loaded = bytes;
    m_lines.clear();
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype nl = bytes.indexOf('\n', start);
        // Only a last line without a line end gets here: "a=1\r\nb=2" gives two lines, the second
        // with an empty eol. A file ending in a newline gets no extra empty line.
        if (nl < 0) {
            m_lines.append(parse(bytes.mid(start), QByteArray()));
            break;
        }
        qsizetype end = nl;
        QByteArray eol("\n");
        if (end > start && bytes.at(end - 1) == '\r') {
            --end;
            eol = "\r\n";
        }
        m_lines.append(parse(bytes.mid(start, end - start), eol));
        start = nl + 1;
    }
}

QByteArray IniFile::contents() const
{
    QByteArray out;
    for (const Line& l : m_lines) {
        out += l.raw;
        out += l.eol;
    }
    return out;
}

QByteArray IniFile::newline() const
{
    // Follow the file's own convention; a new file gets the Windows one.
    for (const Line& l : m_lines)
        if (!l.eol.isEmpty())
            return l.eol;
    return QByteArrayLiteral("\r\n");
}

int IniFile::findSection(const QString& section) const
{
    // The first match wins, so keys under a later section of the same name are not seen.
    for (int i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].kind == Line::Section && sameName(m_lines[i].name, section))
            return i;
    return -1;
}

int IniFile::sectionEnd(int sectionLine) const
{
    int i = sectionLine + 1;
    while (i < m_lines.size() && m_lines[i].kind != Line::Section)
        ++i;
    return i;
}

int IniFile::findKey(int sectionLine, const QString& key) const
{
    const int end = sectionEnd(sectionLine);
    for (int i = sectionLine + 1; i < end; ++i)
        if (m_lines[i].kind == Line::Key && sameName(m_lines[i].name, key))
            return i;
    return -1;
}

std::optional<QString> IniFile::value(const QString& section, const QString& key) const
{
    const int s = findSection(section);
    if (s < 0)
        return std::nullopt;
    const int k = findKey(s, key);
    if (k < 0)
        return std::nullopt;
    const QString text = fromGbk(m_lines[k].raw);
    // Splits at the first "=", so "a=b=c" has the value "b=c". A key with nothing after the sign
    // gives an empty text, not nullopt.
    QString v = text.mid(text.indexOf(QLatin1Char('=')) + 1).trimmed();
    // The size test keeps a lone quote from counting as both the opening and the closing one.
    if (v.size() >= 2 && v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"')))
        v = v.mid(1, v.size() - 2);
    return v;
}

QString IniFile::value(const QString& section, const QString& key, const QString& defaultValue) const
{
    return value(section, key).value_or(defaultValue);
}

bool IniFile::contains(const QString& section, const QString& key) const
{
    return value(section, key).has_value();
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value)
{
    const QByteArray nl = newline();
    int s = findSection(section);
    if (s < 0) {
        // Without this the new header would run on from the file's unfinished last line.
        if (!m_lines.isEmpty() && m_lines.last().eol.isEmpty())
            m_lines.last().eol = nl;
        m_lines.append(parse(toGbk(QLatin1Char('[') + section + QLatin1Char(']')), nl));
        s = m_lines.size() - 1;
    }
    const int k = findKey(s, key);
    if (k >= 0) {
        // Compared as value reads it, so a line holding "x" in quotes stays untouched when x is
        // set. A real change rewrites the line without the old quotes or blanks.
        if (this->value(section, key) == value)
            return;
        // Keep the key as the file spells it; only the value changes.
        const QString oldKey = m_lines[k].name;
        m_lines[k] = parse(toGbk(oldKey + QLatin1Char('=') + value), m_lines[k].eol);
        return;
    }
    // Append after the last non-blank line of the section.
    int at = sectionEnd(s);
    // Blank lines before the next header stay below the new key; the header line itself stops the
    // search.
    while (at - 1 > s && fromGbk(m_lines[at - 1].raw).trimmed().isEmpty())
        --at;
    QByteArray eol = nl;
    if (m_lines[at - 1].eol.isEmpty()) {
        // The line before is the file's last line and has no line end: give
        // it one and keep the file ending without one.
        m_lines[at - 1].eol = nl;
        eol = QByteArray();
    }
    m_lines.insert(at, parse(toGbk(key + QLatin1Char('=') + value), eol));
}

void IniFile::removeKey(const QString& section, const QString& key)
{
    const int s = findSection(section);
    if (s < 0)
        return;
    const int k = findKey(s, key);
    if (k < 0)
        return;
    // When the removed line was an unterminated last line, the one before it loses its line end,
    // so the file still ends without one.
    const bool lastWithoutEnd = m_lines[k].eol.isEmpty();
    m_lines.removeAt(k);
    if (lastWithoutEnd && k > 0 && k == m_lines.size())
        m_lines[k - 1].eol.clear();
}

bool IniFile::isModified() const
{
    // Compares bytes, so a change that is undone exactly counts as none. save does not update
    // m_loaded; a saved change still shows as modified until the next load.
    return contents() != m_loaded;
}

bool IniFile::save(const QString& path, QString* error) const
{
    const QByteArray bytes = contents();
    {
        // The inner block closes this file before it is replaced. If it cannot be opened, the
        // write is attempted all the same.
        QFile existing(path);
        if (existing.exists() && existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes)
            return true;
    }
    return replaceFileContents(path, bytes, error);
}

} // namespace orl
