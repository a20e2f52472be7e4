#pragma once
// Nothing in the program uses the picture classes; they are kept because the system defines them.
#include <QString>
#include <stdexcept>

namespace orl {

// A numbered run-time error raised by the picture classes to their caller:
// 6 overflow, 9 index out of range, 17 a file that cannot be made. The numbers
// are the system's run-time error numbers, which its messages show.
class PictureError : public std::runtime_error {
public:
    enum Number { Overflow = 6, OutOfRange = 9, CannotCreateFile = 17 };

    PictureError(int number, const QString& source, const QString& description);
    int number() const { return m_number; }
    QString source() const { return m_source; }
    QString description() const { return m_description; }

    // The source every picture error names: the program's file name without
    // extension followed by ".cDIBSection".
    static QString pictureSource();
    [[noreturn]] static void raiseOverflow();
    [[noreturn]] static void raiseOutOfRange();

private:
    int m_number;
    QString m_source;
    QString m_description;
};

// The system's message text for an errno value: the common failures (no such
// folder, access denied, disk full, ...) in the system's own wording, which
// its messages show; strerror's text for the rare rest.
QString systemErrorText(int errnum);

} // namespace orl
