#pragma once
#include <QApplication>

namespace orl {

// Names, Chinese translations of the standard dialog buttons, font; freed
// memory kept for the next large list; every window placed wholly on its
// screen as it is shown (installWindowPlacement).
void initApplication(QApplication& app);

// The application object of OrleskNote and of update. It is the last net for
// exceptions: one that escapes an event handler is shown as the system's
// error message (出错:<window>.frm，过程：<object>,<description>), written to
// the log, and the program goes on with the next event.
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // Shows and logs an exception that escaped the handlers of receiver.
    static void reportEscaped(QObject* receiver, const QString& description);
};

} // namespace orl
