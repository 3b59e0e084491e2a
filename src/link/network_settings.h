// The network line settings and their file "VE485net.ini" beside "VE485.dat": a few
// "Name=value" lines of plain text, so that a technician can read and edit them.
//
//   Network=1            1: the port opens the network connection, 0: a COM port
//   Host=192.168.1.50    device server name or address
//   Port=4001            its raw TCP port
//   ConnectTimeout=3000  ms an open waits for the connection
//   IoTimeout=5000       ms a write waits while the network is stalled
#pragma once

#include <string>

#include "base/messages.h"
#include "sio/network_serial.h"

constexpr const char* kNetworkSettingsFileName = "VE485net.ini";

std::string EncodeNetworkSettings(const sio::NetworkSettings& settings);
// Unknown names, malformed lines and values out of range are ignored (the default stays).
sio::NetworkSettings DecodeNetworkSettings(const std::string& text);

// Loads the file from `folder`; the defaults (network not chosen) when there is none.
sio::NetworkSettings LoadNetworkSettings(const std::string& folder);
// Replaces the file atomically. On failure shows "Could Not Save Configuration File !".
bool SaveNetworkSettings(const sio::NetworkSettings& settings, const std::string& folder,
                         MessageSink& sink);
