/*
 * Converts the settings record to and from its 28-byte file image and loads or saves that file in
 * a given folder. Field i sits at byte offset 4i, in the order Port, BaudCode, Parity, StopBits,
 * DataBits, TxDelay, RxWait.
 */
#include "link/comm_settings.h"

#include <cstdio>

#include "base/files.h"

Bytes EncodeCommSettings(const CommSettings& s) {
    Bytes out(kCommSettingsFileSize);
    const std::int32_t fields[7] = {s.Port,     s.BaudCode, s.Parity, s.StopBits,
                                    s.DataBits, s.TxDelay,  s.RxWait};
    for (int i = 0; i < 7; ++i)
        PutI32LE(out.data() + 4 * i, fields[i]);
    return out;
}

CommSettings DecodeCommSettings(const Bytes& bytes) {
    std::int32_t fields[7] = {0, 0, 0, 0, 0, 0, 0};
    // A field is read only when all four of its bytes exist: a 10-byte image yields Port and
    // BaudCode, the two spare bytes are ignored, and the remaining fields stay 0.
    for (std::size_t i = 0; i < 7 && 4 * i + 4 <= bytes.size(); ++i) {
        fields[i] = GetI32LE(bytes.data() + 4 * i);
    }
    CommSettings s;
    s.Port = fields[0];
    s.BaudCode = fields[1];
    s.Parity = fields[2];
    s.StopBits = fields[3];
    s.DataBits = fields[4];
    s.TxDelay = fields[5];
    s.RxWait = fields[6];
    return s;
}

void LoadCommSettings(CommSettings& settings, const std::string& folder) {
    const std::string path = JoinPath(folder, kCommSettingsFileName);
    if (auto bytes = ReadFileBytes(path, kCommSettingsFileSize)) {
        settings = DecodeCommSettings(*bytes);
        return;
    }
    // When no bytes come back, the record is reset to its defaults before the file is written with
    // them.
    settings = CommSettings{};
    WriteFileAtomically(path, EncodeCommSettings(settings));
}

bool SaveCommSettings(const CommSettings& settings, const std::string& folder, MessageSink& sink) {
    if (WriteFileAtomically(JoinPath(folder, kCommSettingsFileName),
                            EncodeCommSettings(settings))) {
        return true;
    }
    sink.Show(MsgIcon::Error, "File Save Error !", "Could Not Save Configuration File !");
    return false;
}
