// Export of a whole graph recording as CSV text: UTF-8 with a byte order mark (so that
// spreadsheet programs read Hangul names and unit signs right), a header row "Date", "Time"
// and one column per recorded channel ("name (unit)"), then one row per sample with the
// raw values scaled by their channel's decimals. Rows end in CR LF; cells that hold a comma,
// a quote or a line break are quoted. The file is written to a temporary file beside the
// target and renamed over it at the end, so a failed or cancelled export leaves no partial
// file and never harms an existing one.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class ViewerDocument;

struct CsvChannel {
    std::string name;  // UTF-8
    std::string unit;  // UTF-8; empty when the recording holds none
    int dotPosition = 0;
};

// Every recorded channel of the open recording (shown or not), with its header decimals.
std::vector<CsvChannel> CsvChannelsOf(const ViewerDocument& doc);

// The header row without its line end.
std::string CsvHeaderRow(const std::vector<CsvChannel>& channels);

// A cell as CSV text: quoted (with doubled quotes) when it holds a comma, a quote or a line
// break.
std::string CsvCell(const std::string& text);

// The scaled value as text: value / 10^dot with dot decimals (dot taken as 0..4), exact.
void AppendScaledValue(std::string& out, std::int32_t value, int dot);

enum class CsvExportResult { Done, Cancelled, ReadFailed, WriteFailed };

// Called with the samples written so far and the total, every few thousand samples and once
// at the end; returning false cancels the export.
using CsvProgress = std::function<bool(std::int64_t done, std::int64_t total)>;

// Writes every sample of the register file at `registerPath` to `csvPath`.
CsvExportResult ExportRecordingCsv(const std::string& registerPath,
                                   const std::vector<CsvChannel>& channels,
                                   const std::string& csvPath, const CsvProgress& progress = {});
