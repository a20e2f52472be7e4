#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace orl {

// A small reader/writer for Windows profile (INI) files in the system's 8-bit
// code page (GBK). Section and key names match without regard to case, as the
// Windows profile functions do. Lines the caller does not change are kept
// byte for byte (comments, other sections, other keys, line endings), so a
// file that was not changed is written back unchanged. Saving goes through a
// temporary file in the same folder that is renamed into place.
class IniFile {
public:
    IniFile() = default;

    // Reads the file; a missing file gives an empty document and true. false
    // only when the file exists but cannot be read.
    bool load(const QString& path);
    // Parses bytes as the contents of a file.
    void setContents(const QByteArray& bytes);
    // The document as it would be written.
    QByteArray contents() const;

    // The value of section/key with surrounding blanks removed (and one pair
    // of enclosing double quotes, as the Windows reader does); nullopt when
    // the section or key is absent.
    std::optional<QString> value(const QString& section, const QString& key) const;
    QString value(const QString& section, const QString& key, const QString& defaultValue) const;
    bool contains(const QString& section, const QString& key) const;

    // Replaces the value of an existing key in place, or appends the key at
    // the end of its section; creates the section at the end of the file when
    // missing. A value equal to the current one changes nothing.
    void setValue(const QString& section, const QString& key, const QString& value);
    // Removes the key (its line); nothing happens when it is absent.
    void removeKey(const QString& section, const QString& key);

    // True when contents() differs from what was loaded.
    bool isModified() const;

    // Writes the document to path atomically and durably (replaceFileContents
    // in FileRules.h). When the file already holds exactly these bytes
    // nothing is written.
    [[nodiscard]] bool save(const QString& path, QString* error = nullptr) const;

private:
    struct Line {
        QByteArray raw;     // the line's bytes without its line end
        QByteArray eol;     // "\r\n", "\n" or empty (last line without end)
        enum Kind { Other, Section, Key } kind = Other;
        QString name;       // section name or key name, trimmed
    };
    int findSection(const QString& section) const;
    int findKey(int sectionLine, const QString& key) const;
    int sectionEnd(int sectionLine) const;
    QByteArray newline() const;
    static Line parse(const QByteArray& raw, const QByteArray& eol);

    QList<Line> m_lines;
    QByteArray m_loaded;
};

} // namespace orl
