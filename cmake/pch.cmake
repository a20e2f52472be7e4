# Precompiled headers: the Qt and standard headers most of our files
# include, parsed once per build instead of once per file. Two holders, one
# for the program's libraries (here) and one for the tests (which add QtTest;
# tests/CMakeLists.txt); every other target reuses theirs, so a build
# compiles two headers, not a hundred. Each holder is an empty library with
# the same Qt modules, so the macros the headers were parsed under are the
# ones its users compile with.
set(ORL_PCH_HEADERS
  <algorithm> <functional> <memory> <optional> <vector>
  <QByteArray> <QDate> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QList> <QPointer> <QProcess>
  <QRegularExpression> <QString> <QStringList> <QTimer> <QUrl> <QVariant>
  <QApplication> <QCheckBox> <QComboBox> <QDialog> <QFrame> <QGridLayout> <QGroupBox> <QHBoxLayout>
  <QHeaderView> <QImage> <QLabel> <QLineEdit> <QMenu> <QPainter> <QPlainTextEdit> <QPushButton>
  <QTableView> <QTableWidget> <QVBoxLayout> <QWidget>
  <QSqlQuery> <QSqlRecord>)

add_library(orl_pch STATIC ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
target_link_libraries(orl_pch PRIVATE Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Sql Qt6::PrintSupport Qt6::Network)
target_precompile_headers(orl_pch PRIVATE ${ORL_PCH_HEADERS})

