/*
 * Reads and writes settings.ini sections through IniFile: the switches of the two grids and one
 * common switch, the update source, and the database server. Each reader returns a plain struct
 * with its defaults filled in, so callers never meet a missing key. The writers set only their own
 * keys. readDatabaseServer does not fail: it leaves a text in `problem` that the caller checks
 * before connecting.
 */
#include "UserSettings.h"

namespace {
struct Key {
    const char *section;
    const char *key;
};

QString s(const char *text) {
    return QLatin1String(text);
}

// A missing key defaults to "1", and text that is no integer falls back to true, so each grid
// switch starts on.
GridSettings readGrid(const IniFile &ini, const char *section) {
    auto read = [&](const char *key) { return settingSwitch(ini.value(s(section), s(key), s("1")), true); };
    return {read("ShowSum"), read("ShowGroup"), read("LockColumn")};
}

void writeGrid(IniFile &ini, const char *section, const GridSettings &g) {
    auto write = [&](const char *key, bool on) { ini.setValue(s(section), s(key), on ? s("1") : s("0")); };
    write("ShowSum", g.showSum);
    write("ShowGroup", g.showGroup);
    write("LockColumn", g.lockColumn);
}
} // namespace

// The text is trimmed first, so " 0 " is off, "2" is on and "yes" gives the fallback.
bool settingSwitch(const QString &text, bool fallback) {
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok);
    if (!ok) return fallback;
    return v != 0;
}

UserSettings readUserSettings(const IniFile &ini) {
    UserSettings settings;
    settings.year = readGrid(ini, "2TP_Form");
    settings.quarters = readGrid(ini, "Quarters");
    settings.enableChangeNotZero =
        settingSwitch(ini.value(s("Common"), s("EnableChangeNotZero"), s("0")), false);
    return settings;
}

void writeUserSettings(IniFile &ini, const UserSettings &settings) {
    writeGrid(ini, "2TP_Form", settings.year);
    writeGrid(ini, "Quarters", settings.quarters);
    ini.setValue(s("Common"), s("EnableChangeNotZero"), settings.enableChangeNotZero ? s("1") : s("0"));
}

// readUpdateSource has already stripped BaseUrl's trailing slashes, so exactly one slash joins it
// to the edition.
QString UpdateSource::manifestUrl() const {
    return baseUrl + QLatin1Char('/') + edition + QStringLiteral("/updates.ini");
}

UpdateSource readUpdateSource(const IniFile &ini) {
    UpdateSource source;
    source.baseUrl = ini.value(s("Update"), s("BaseUrl")).trimmed();
    // The trailing slashes are stripped before the empty check, so a BaseUrl of only "/" also
    // falls back to the default.
    while (source.baseUrl.endsWith(QLatin1Char('/')))
        source.baseUrl.chop(1);
    if (source.baseUrl.isEmpty()) source.baseUrl = s(kDefaultUpdateBaseUrl);
    source.edition = ini.value(s("Update"), s("Edition")).trimmed();
    if (source.edition.isEmpty()) source.edition = s(kDefaultUpdateEdition);
    source.certificate = ini.value(s("Update"), s("Certificate")).trimmed();
    return source;
}

// Data, Service and User are read even without a Server. An empty Server leaves served() false
// with no problem, which means the files in the program folder are used.
DatabaseServer readDatabaseServer(const IniFile &ini) {
    DatabaseServer server;
    const QString section = s("Database");
    QString host = ini.value(section, s("Server")).trimmed();
    server.data = ini.value(section, s("Data")).trimmed();
    server.service = ini.value(section, s("Service")).trimmed();
    server.user = ini.value(section, s("User")).trimmed();
    if (host.isEmpty()) return server;
    // With "host/port", a port that is not an integer from 1 to 65535 ("0", "70000", "abc")
    // records a problem and leaves port at -1. The host part is still taken.
    const qsizetype slash = host.indexOf(QLatin1Char('/'));
    if (slash >= 0) {
        bool ok = false;
        const int port = host.mid(slash + 1).trimmed().toInt(&ok);
        if (!ok || port < 1 || port > 65535)
            server.problem =
                QStringLiteral("В разделе [Database] файла settings.ini указан неверный порт сервера "
                               "(Server=сервер/порт, порт — число от 1 до 65535): ") +
                host;
        else
            server.port = port;
        host = host.left(slash).trimmed();
    }
    server.host = host;
    // Only one problem is kept. A missing host, as in "/3050", replaces a port problem. Missing
    // Data or Service paths are reported only when there is no earlier problem.
    if (server.host.isEmpty())
        server.problem =
            QStringLiteral("В разделе [Database] файла settings.ini не указано имя сервера (Server).");
    else if (server.problem.isEmpty() && (server.data.isEmpty() || server.service.isEmpty()))
        server.problem = QStringLiteral(
            "В разделе [Database] файла settings.ini указан сервер, но не указаны пути к базам "
            "данных на нем (Data и Service).");
    return server;
}

void writeDatabaseUser(IniFile &ini, const QString &user) {
    ini.setValue(s("Database"), s("User"), user);
}

// Port -1 gives the bare host, the same syntax Server accepts.
QString DatabaseServer::address() const {
    return port > 0 ? host + QLatin1Char('/') + QString::number(port) : host;
}
