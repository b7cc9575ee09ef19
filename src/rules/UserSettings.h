#pragma once
// The user's preferences kept in settings.ini: how the two balance grids look, whether the hazard
// class of any waste may be changed, and where updates come from. Other sections of the file
// (the event-log switch, start-up data) belong to others and are left as they are.
#include "IniFile.h"

#include <QString>

struct GridSettings {
    bool showSum = true;
    bool showGroup = true;
    bool lockColumn = true;
    bool operator==(const GridSettings &) const = default;
};

struct UserSettings {
    GridSettings year;                // [2TP_Form]
    GridSettings quarters;            // [Quarters]
    bool enableChangeNotZero = false; // [Common]
    bool operator==(const UserSettings &) const = default;
};

// A stored switch: a missing key or a text that is no integer gives `fallback`; any integer but 0
// is on.
bool settingSwitch(const QString &text, bool fallback);

UserSettings readUserSettings(const IniFile &ini);
// Writes all seven keys, "1" or "0", whether they changed or not.
void writeUserSettings(IniFile &ini, const UserSettings &settings);

// The update server: [Update] BaseUrl and Edition, each with its default when missing or empty.
struct UpdateSource {
    QString baseUrl;
    QString edition;
    // Certificate: a PEM file of the certificates an https update server must chain to, instead
    // of the system's (a server with its own certificate); empty: the system's.
    QString certificate;
    QString manifestUrl() const;
};
inline constexpr const char *kDefaultUpdateBaseUrl = "https://update.valdor.ru";
inline constexpr const char *kDefaultUpdateEdition = "2TP_FKKO2016";
UpdateSource readUpdateSource(const IniFile &ini);

// Where the databases are. Without [Database] Server the embedded engine opens the files in the
// program folder. With it, both databases are on that Firebird server: Server is a host, or
// host/port; Data and Service are the databases' paths or aliases on the server; User is the
// user name given at the last login (a password is never kept in a file).
struct DatabaseServer {
    QString host;
    int port = -1; // -1: the server's own port
    QString data;
    QString service;
    QString user;
    QString problem; // why the section cannot be used; empty when it can
    bool served() const { return !host.isEmpty(); }
    QString address() const; // "host" or "host/port"
};
DatabaseServer readDatabaseServer(const IniFile &ini);
// Remembers the user name of a successful login.
void writeDatabaseUser(IniFile &ini, const QString &user);
