/*
 * Turns a register file of fixed-size samples into CSV text. CsvChannelsOf takes names, units and
 * decimals from the document, and CsvHeaderRow and CsvCell build the header. ExportRecordingCsv
 * reads samples in blocks and appends a date cell, a time cell and one scaled value per column to
 * a text buffer. That buffer goes to a temporary file whenever it passes one mebibyte. Only after
 * the last row is the file flushed to disk, closed and renamed over the target, and every failing
 * or cancelled path removes it.
 */
#include "viewer/csv_export.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <system_error>

#include "base/bytes.h"
#include "base/cp949.h"
#include "base/files.h"
#include "graphdata/graph_records.h"
#include "graphdata/unit_table.h"
#include "viewer/viewer_document.h"

namespace fs = std::filesystem;

namespace {

// Sample layout: date at offset 0 (11 bytes), time at offset 11 (9 bytes), then 32-bit
// little-endian values from offset 20, four bytes per channel.
constexpr std::size_t kDateSize = 11, kTimeSize = 9, kValuesOffset = 20;
constexpr std::size_t kSamplesPerRead = 1092;  // 65,520 bytes
constexpr std::int64_t kProgressEvery = 4096;
constexpr std::size_t kFlushAt = 1 << 20;

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f)
            std::fclose(f);
    }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// A date or time field: plain ASCII as it stands (the recorders write only digits and
// separators), anything else through the code page and the quoting rule.
void AppendTextField(std::string& out, const std::uint8_t* field, std::size_t size) {
    std::size_t n = 0;
    bool plain = true;
    // The field ends at its first zero byte or at size, whichever comes first; the quoting path is
    // handed the full size, not n.
    while (n < size && field[n] != 0) {
        const std::uint8_t c = field[n];
        if (c < 0x20 || c >= 0x7F || c == ',' || c == '"')
            plain = false;
        ++n;
    }
    if (plain)
        out.append(reinterpret_cast<const char*>(field), n);
    else
        out += CsvCell(GetCp949Field(field, size));
}

// Little-endian: the bytes 01 00 00 80 read as 0x80000001, which becomes a negative int32.
std::int32_t ReadI32(const std::uint8_t* p) {
    return static_cast<std::int32_t>(std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) |
                                     (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24));
}

bool WriteAll(std::FILE* f, const std::string& text) {
    return text.empty() || std::fwrite(text.data(), 1, text.size(), f) == text.size();
}

}  // namespace

std::vector<CsvChannel> CsvChannelsOf(const ViewerDocument& doc) {
    std::vector<CsvChannel> out;
    for (int i = 0; i < doc.ChannelCount(); ++i) {
        const ViewerChannel& ch = doc.Channels()[std::size_t(i)];
        // Only single-monitoring recordings carry units; index 0 is "none".
        const bool hasUnit = doc.Kind() == GraphKind::Single && ch.unitIndex > 0;
        // A channel with an empty tag is named by its one-based position, so the third channel
        // untagged becomes CH3.
        out.push_back({ch.tag.empty() ? "CH" + std::to_string(i + 1) : ch.tag,
                       hasUnit ? UnitText(ch.unitIndex) : std::string(), ch.dotPosition});
    }
    return out;
}

std::string CsvCell(const std::string& text) {
    // Only comma, quote, CR and LF cause quoting; for example a"b becomes "a""b".
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
    return out;
}

std::string CsvHeaderRow(const std::vector<CsvChannel>& channels) {
    std::string row = "Date,Time";
    for (const CsvChannel& ch : channels) {
        row += ',';
        row += CsvCell(ch.unit.empty() ? ch.name : ch.name + " (" + ch.unit + ")");
    }
    return row;
}

void AppendScaledValue(std::string& out, std::int32_t value, int dot) {
    static const std::int64_t kPowers[] = {1, 10, 100, 1000, 10000};
    const int d = std::clamp(dot, 0, 4);
    std::int64_t magnitude = value;
    if (magnitude < 0) {
        out += '-';
        magnitude = -magnitude;
    }
    char buf[24];
    const auto whole = std::to_chars(buf, buf + sizeof buf, magnitude / kPowers[d]);
    out.append(buf, whole.ptr);
    if (d == 0)
        return;
    out += '.';
    // Example: value -12345 with dot 2 gives magnitude 12345, whole 123 and fraction 45, so
    // "-123.45". Value 5 with dot 3 gives fraction 5, which the loop pads to 005, so "0.005".
    std::int64_t fraction = magnitude % kPowers[d];
    char digits[4];
    for (int k = d - 1; k >= 0; --k) {
        digits[k] = char('0' + fraction % 10);
        fraction /= 10;
    }
    out.append(digits, std::size_t(d));
}

CsvExportResult ExportRecordingCsv(const std::string& registerPath,
                                   const std::vector<CsvChannel>& channels,
                                   const std::string& csvPath, const CsvProgress& progress) {
    File in(std::fopen(registerPath.c_str(), "rb"));
    if (!in)
        return CsvExportResult::ReadFailed;
    const auto size = FileSize(registerPath);
    if (!size)
        return CsvExportResult::ReadFailed;
    const std::int64_t total = std::int64_t(*size / kGraphSampleSize);

    const fs::path target(csvPath);
    fs::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";
    // A random suffix makes it unlikely that two exports to one target share a temporary name.
    // Keeping it in the target's folder puts the final rename within one file system.
    std::random_device rd;
    const fs::path temp =
        folder / (target.filename().string() + ".tmp" + std::to_string(rd() % 1000000));
    File out(std::fopen(temp.string().c_str(), "wb"));
    if (!out)
        return CsvExportResult::WriteFailed;
    const auto fail = [&](CsvExportResult result) {
        out.reset();
        std::error_code ec;
        fs::remove(temp, ec);
        return result;
    };

    // Values are read for at most kGraphValueSlots channels; the header still names every channel
    // given.
    const std::size_t columns = std::min<std::size_t>(channels.size(), kGraphValueSlots);
    std::string text = "\xEF\xBB\xBF" + CsvHeaderRow(channels) + "\r\n";
    std::vector<std::uint8_t> buf(kSamplesPerRead * kGraphSampleSize);
    std::int64_t done = 0;
    while (done < total) {
        const std::size_t want =
            std::size_t(std::min<std::int64_t>(total - done, std::int64_t(kSamplesPerRead)));
        const std::size_t got = std::fread(buf.data(), kGraphSampleSize, want, in.get());
        // A short file or a read error before total samples have been read ends as ReadFailed
        // rather than as a shorter CSV.
        if (got == 0)
            return fail(CsvExportResult::ReadFailed);
        for (std::size_t k = 0; k < got; ++k) {
            const std::uint8_t* sample = buf.data() + k * kGraphSampleSize;
            AppendTextField(text, sample, kDateSize);
            text += ',';
            AppendTextField(text, sample + kDateSize, kTimeSize);
            for (std::size_t c = 0; c < columns; ++c) {
                text += ',';
                AppendScaledValue(text, ReadI32(sample + kValuesOffset + 4 * c),
                                  channels[c].dotPosition);
            }
            text += "\r\n";
            ++done;
            // With kProgressEvery at 4096, the callback runs after samples 4096, 8192 and so on,
            // and once more after the loop even when total is a multiple of 4096.
            if (progress && done % kProgressEvery == 0 && !progress(done, total))
                return fail(CsvExportResult::Cancelled);
        }
        if (text.size() >= kFlushAt) {
            if (!WriteAll(out.get(), text))
                return fail(CsvExportResult::WriteFailed);
            text.clear();
        }
    }
    if (progress && !progress(done, total))
        return fail(CsvExportResult::Cancelled);
    if (!WriteAll(out.get(), text) || !FlushFileToDisk(out.get()))
        return fail(CsvExportResult::WriteFailed);
    // release hands the FILE to fclose so the File destructor does not close it again; on a close
    // error, fail then only removes the file.
    if (std::fclose(out.release()) != 0)
        return fail(CsvExportResult::WriteFailed);
    std::error_code ec;
    fs::rename(temp, target, ec);
    if (ec)
        return fail(CsvExportResult::WriteFailed);
    return CsvExportResult::Done;
}
