#pragma once
#include <QString>
#include <QUrl>
#include <optional>

namespace orl {

// The maker's web host, read in this one place: net.ini beside the program,
// section "Net", key "host" (for example "http://127.0.0.1:8080"); the
// system's own host when the file or the key is missing.
QString makerHost();

// The host net.ini names, normalised as makerHost() gives it; nullopt when
// the file or the key is missing or empty (the system's own host is then
// only a fallback for the version check and the downloads).
std::optional<QString> configuredMakerHost();

// A path on the maker's host ("/shd/lastbbh.html", "/shd/update", ...).
QUrl makerUrl(const QString& path);

} // namespace orl
