/*
 * Converts network line settings to and from the "Name=value" text of their file, and loads and
 * saves that file. Encode writes each field on its own CRLF-ended line. Decode starts from default
 * settings and overwrites a field only for a known name whose trimmed value is valid, so a damaged
 * file still yields usable settings. Load falls back to the defaults when the file cannot be read.
 * Save reports a failed write through the message sink.
 */
#include "link/network_settings.h"

#include <cstdlib>
#include <sstream>

#include "base/files.h"

namespace {

// Accepts only a whole string of decimal digits within low..high, so "40x" fails because end stops
// at the "x" instead of the NUL. Empty text is refused first: strtol would give 0 with end already
// on the NUL, and that would pass whenever low is 0.
bool ParseInt(const std::string& text, long low, long high, int& out) {
    if (text.empty())
        return false;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || v < low || v > high)
        return false;
    out = static_cast<int>(v);
    return true;
}

// Strips spaces, tabs and CR at both ends. The CR matters because getline leaves it on each line
// of a file with CRLF line ends, as Encode writes them.
std::string Trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

}  // namespace

std::string EncodeNetworkSettings(const sio::NetworkSettings& s) {
    std::ostringstream out;
    out << "Network=" << (s.enabled ? 1 : 0) << "\r\n"
        << "Host=" << s.host << "\r\n"
        << "Port=" << s.port << "\r\n"
        << "ConnectTimeout=" << s.connectTimeoutMs << "\r\n"
        << "IoTimeout=" << s.ioTimeoutMs << "\r\n";
    return out.str();
}

sio::NetworkSettings DecodeNetworkSettings(const std::string& text) {
    sio::NetworkSettings s;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const auto eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string name = Trim(line.substr(0, eq));
        const std::string value = Trim(line.substr(eq + 1));
        int number = 0;
        if (name == "Network" && ParseInt(value, 0, 1, number))
            s.enabled = number == 1;
        else if (name == "Host" && !value.empty() && value.size() <= 255)
            s.host = value;
        else if (name == "Port" && ParseInt(value, 1, 65535, number))
            s.port = number;
        else if (name == "ConnectTimeout" && ParseInt(value, 100, 60000, number))
            s.connectTimeoutMs = number;
        else if (name == "IoTimeout" && ParseInt(value, 100, 60000, number))
            s.ioTimeoutMs = number;
    }
    return s;
}

sio::NetworkSettings LoadNetworkSettings(const std::string& folder) {
    const auto bytes = ReadFileBytes(JoinPath(folder, kNetworkSettingsFileName), 4096);
    if (!bytes)
        return {};
    return DecodeNetworkSettings(std::string(bytes->begin(), bytes->end()));
}

bool SaveNetworkSettings(const sio::NetworkSettings& settings, const std::string& folder,
                         MessageSink& sink) {
    const std::string text = EncodeNetworkSettings(settings);
    if (WriteFileAtomically(JoinPath(folder, kNetworkSettingsFileName),
                            Bytes(text.begin(), text.end()))) {
        return true;
    }
    sink.Show(MsgIcon::Error, "File Save Error !", "Could Not Save Configuration File !");
    return false;
}
