#pragma once

#include "ConnectionSettings.h"
#include "PhoneServer.h"

#include <QString>

// What the counting window needs to start the phones' server, set once at start-up: how the
// workstation's database is opened (the server opens a connection of its own with the same
// settings) and the port of the setting [Phone] Port in Config.ini (0: any free port).
struct PhoneSetup
{
    ConnectionSettings settings;
    QString baseDir; // against which a relative database file is found
    int port = DefaultPort;
    bool ready = false; // set by the program; a window without it offers no phones

    static constexpr int DefaultPort = 8443;

    // An opener of connections with these settings (a copy: it runs on the server's thread).
    PhoneDatabaseOpener opener() const;

    static PhoneSetup& current();
};
