// CSV export of whole recordings, checked cell by cell against the expected text.
#include "viewer/csv_export.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "graphdata/graph_fixtures.h"
#include "viewer/view_range.h"
#include "viewer/viewer_document.h"

namespace {

using fixtures::PutText;
using fixtures::ScratchDir;
using fixtures::WriteBytes;
namespace fs = std::filesystem;

// Checks CSV export of recordings through ExportRecordingCsv, comparing the written file with
// expected rows either byte for byte or cell by cell after parsing it back. Every export must
// start with this UTF-8 byte order mark, which ExpectCells strips before parsing. Recording writes
// a header file and a sample file into a scratch folder, opens them in a ViewerDocument and
// exports with the document's channels, so a test first builds the header with the tags, decimals
// and units it needs. The cases cover scaled values, unit labels, quoting, hidden channels, an
// empty recording, agreement with the settings dialog's scale text, progress, cancelling and
// failures.
const std::string kBom = "\xEF\xBB\xBF";

std::string ReadText(const std::string& path) {
    // Binary mode keeps the CR LF line ends as written, so the parser and the exact comparisons
    // see them unchanged.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Rows of cells of CSV text with CR LF line ends and quoted cells.
std::vector<std::vector<std::string>> ParseCsv(const std::string& text) {
    // Starts with one row of one empty cell, so text without separators still yields a single
    // cell; an empty text ends with zero rows after the trailing-row check below.
    std::vector<std::vector<std::string>> rows(1, std::vector<std::string>(1));
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        std::string& cell = rows.back().back();
        if (quoted) {
            // Inside quotes a doubled quote stands for one literal quote: the cell text "x""y (℉)"
            // parses to x"y (℉).
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                cell += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            rows.back().emplace_back();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            rows.emplace_back(1);
            ++i;
        } else {
            cell += c;
        }
    }
    if (rows.back().size() == 1 && rows.back()[0].empty())
        rows.pop_back();  // after the last line end
    return rows;
}

void ExpectCells(const std::string& actual, const std::vector<std::vector<std::string>>& expected) {
    // ASSERT stops at the first structural mismatch, so the cell loop never indexes past a shorter
    // row.
    ASSERT_EQ(actual.compare(0, kBom.size(), kBom), 0) << "UTF-8 byte order mark";
    const auto rows = ParseCsv(actual.substr(kBom.size()));
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        ASSERT_EQ(rows[r].size(), expected[r].size()) << "row " << r;
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            EXPECT_EQ(rows[r][c], expected[r][c]) << "row " << r << ", column " << c;
    }
}

Bytes SampleWith(int second, const std::vector<std::int32_t>& values) {
    Bytes b = fixtures::Sample(1, second, 0);
    // Writes the values as 32-bit little-endian integers from byte 20 of the sample on, one every
    // 4 bytes, over what fixtures::Sample put there.
    for (std::size_t i = 0; i < values.size(); ++i)
        PutI32LE(b.data() + 20 + 4 * i, values[i]);
    return b;
}

struct Recording {
    ScratchDir dir;
    ViewerScreen screen = ChooseViewerScreen(800);
    ViewerDocument doc{screen};
    std::string path;

    void Write(const char* name, GraphKind kind, const Bytes& header,
               const std::vector<Bytes>& samples) {
        // The data file name must end in a four-character extension such as ".GRS", which is cut
        // off to name the header file beside it.
        path = dir.File(name);
        const std::string base = path.substr(0, path.size() - 4);
        WriteBytes(base + (kind == GraphKind::Single ? ".hds" : ".hdt"), header);
        Bytes all;
        for (const Bytes& s : samples)
            all.insert(all.end(), s.begin(), s.end());
        WriteBytes(path, all);
        RecordingMessageSink sink;
        ASSERT_TRUE(doc.Open(path, kind, sink));
        doc.PrepareFirstView(sink);
        // Opening and preparing the first view must raise no messages, so a bad header fails here
        // and not as a confusing CSV mismatch.
        ASSERT_TRUE(sink.records.empty());
    }
    std::string Export(const char* name) {
        const std::string csv = dir.File(name);
        // Channels come from the document as it currently stands, so settings applied to the
        // document before Export are what the export sees.
        EXPECT_EQ(ExportRecordingCsv(path, CsvChannelsOf(doc), csv), CsvExportResult::Done);
        return ReadText(csv);
    }
};

TEST(CsvExport, SingleRecordingWithHangulNamesUnitsNegativeValuesAndDecimalsZeroToThree) {
    // Five channels: Hangul tags in code page 949, decimals 0 to 3, units ℃ % none Pa ℉,
    // and tags that need quoting.
    Bytes header = fixtures::SingleHeader(0, 5);
    const char* tags[] = {"\xBF\xC2\xB5\xB5", "\xBD\xC0\xB5\xB5", "PV", "A,B", "x\"y"};
    const std::int32_t dots[] = {0, 1, 2, 3, 1};
    const std::int32_t units[] = {1, 3, 0, 5, 2};
    for (std::size_t i = 0; i < 5; ++i) {
        // The 11-byte tag field is zeroed before each tag is written, so a shorter tag keeps none
        // of the fixture's text.
        std::fill_n(header.begin() + std::ptrdiff_t(100 + 11 * i), 11, 0);
        PutText(header, 100 + 11 * i, tags[i]);
        PutI32LE(header.data() + 216 + 4 * i, dots[i]);
        PutI32LE(header.data() + 236 + 4 * i, units[i]);
    }
    Recording r;
    // The first sample carries seven values for five channels; only the first five appear in the
    // export, so the extra two are ignored.
    r.Write("oven.GRS", GraphKind::Single, header,
            {SampleWith(0, {25, 555, -12345, 1234, -1, 77, 77}),
             SampleWith(1, {-40, -5, 7, -1, 10}), SampleWith(2, {0, 32767, -32768, 1000, -999}),
             SampleWith(3, {-2147483647 - 1, 2147483647, -100, -1000, 0})});
    // Each value is the raw integer with its channel's decimals applied: 555 with one decimal is
    // 55.5, -12345 with two is -123.45, -1 with one is -0.1, and -1000 with three is -1.000.
    ExpectCells(
        r.Export("oven.csv"),
        {{"Date", "Time", "온도 (℃)", "습도 (%)", "PV", "A,B (Pa)", "x\"y (℉)"},
         {"2026-03-01", "10:00:00", "25", "55.5", "-123.45", "1.234", "-0.1"},
         {"2026-03-01", "10:00:01", "-40", "-0.5", "0.07", "-0.001", "1.0"},
         {"2026-03-01", "10:00:02", "0", "3276.7", "-327.68", "1.000", "-99.9"},
         {"2026-03-01", "10:00:03", "-2147483648", "214748364.7", "-1.00", "-1.000", "0.0"}});
}

TEST(CsvExport, TrendRecordingHasNoUnitsAndTakesHiddenChannelsToo) {
    Bytes header = fixtures::TrendHeader(0, 3);
    std::fill_n(header.begin() + 136, 11, 0);
    PutText(header, 136, "\xBE\xD0\xB7\xC2 1");  // "압력 1"
    // The trend fixture's raw values rise by one per channel, so CH2's -4 and 101 come out as
    // -0.04 and 1.01 with two decimals.
    PutI32LE(header.data() + 368 + 4, 2);        // CH2 with two decimals
    Recording r;
    r.Write("line.GRT", GraphKind::Trend, header,
            {fixtures::Sample(1, 0, -5), fixtures::Sample(2, 61, 100)});
    ViewerSettings hide;  // the view hides channel 2: the export still has it
    hide.title = "t";
    for (std::size_t i = 0; i < 3; ++i) {
        hide.shown[i] = i != 1;
        hide.frLow[i] = -100;
        hide.frHigh[i] = 900;
    }
    RecordingMessageSink sink;
    // Applying settings that hide channel 2 changes the document's view, yet CsvChannelsOf still
    // yields all three channels.
    r.doc.ApplySettings(hide, sink);
    ExpectCells(r.Export("line.csv"), {{"Date", "Time", "압력 1", "CH2", "CH3"},
                                       {"2026-03-01", "10:00:00", "-5", "-0.04", "-3"},
                                       {"2026-03-02", "10:01:01", "100", "1.01", "102"}});
}

TEST(CsvExport, EmptyRecordingGivesTheHeaderRowOnly) {
    Recording r;
    r.Write("empty.GRS", GraphKind::Single, fixtures::SingleHeader(), {});
    // With no samples the file is the byte order mark and the header row with its CR LF, nothing
    // more.
    EXPECT_EQ(r.Export("empty.csv"), kBom + "Date,Time,PV (℃),SV (%)\r\n");
}

TEST(CsvExport, ScaledValuesMatchTheScaleEntriesOfTheSettingsDialog) {
    for (const std::int32_t v : {0, 1, -1, 9, -9, 10, -10, 99, -99, 100, 12345, -12345, 32767,
                                 -32768, 2147483647, -2147483647 - 1}) {
        // Decimal counts from -1 to 5 reach past 0 to 3 on both sides, so the two formatters must
        // agree on out-of-range counts too, including for the extreme 32-bit values.
        for (int dot = -1; dot <= 5; ++dot) {
            std::string text;
            AppendScaledValue(text, v, dot);
            EXPECT_EQ(text, FormatScaleText(v, dot)) << v << " with " << dot << " decimals";
        }
    }
}

TEST(CsvExport, ProgressCancelAndFailuresLeaveNoFile) {
    Recording r;
    r.Write("long.GRS", GraphKind::Single, fixtures::SingleHeader(), {fixtures::Samples(10000)});
    const auto channels = CsvChannelsOf(r.doc);
    const std::string csv = r.dir.File("long.csv");
    const auto files = [&] {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(r.dir.Path()))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const auto before = files();

    std::vector<std::int64_t> seen;
    // Returning false from the progress callback cancels the export; this one allows the first
    // call and refuses once two calls have been recorded.
    const auto cancelAtSecond = [&](std::int64_t done, std::int64_t total) {
        EXPECT_EQ(total, 10000);
        seen.push_back(done);
        return seen.size() < 2;
    };
    EXPECT_EQ(ExportRecordingCsv(r.path, channels, csv, cancelAtSecond),
              CsvExportResult::Cancelled);
    // Progress is reported every 4096 samples, so the cancel lands on the second report, at 8192.
    EXPECT_EQ(seen, (std::vector<std::int64_t>{4096, 8192}));
    // Comparing the folder listing with the one taken before proves the cancelled export left
    // neither the target nor any intermediate file behind.
    EXPECT_EQ(files(), before) << "no partial file, no temporary file";

    // A cancelled export over an existing file keeps that file as it was.
    WriteBytes(csv, Bytes{'o', 'l', 'd'});
    // seen still holds two entries, so this run cancels on its very first progress call.
    EXPECT_EQ(ExportRecordingCsv(r.path, channels, csv, cancelAtSecond),
              CsvExportResult::Cancelled);
    EXPECT_EQ(ReadText(csv), "old");

    seen.clear();
    EXPECT_EQ(ExportRecordingCsv(r.path, channels, csv,
                                 [&](std::int64_t done, std::int64_t) {
                                     seen.push_back(done);
                                     return true;
                                 }),
              CsvExportResult::Done);
    // A run that finishes reports once more with the full count, 10000, after the two regular
    // reports.
    EXPECT_EQ(seen, (std::vector<std::int64_t>{4096, 8192, 10000}));
    const auto rows = ParseCsv(ReadText(csv).substr(kBom.size()));
    // One header row plus one row per sample.
    ASSERT_EQ(rows.size(), 10001u);
    EXPECT_EQ(rows.back(), (std::vector<std::string>{"2026-03-01", "10:46:39", "9999.0", "9999.1"}))
        << "sample 9999 carries 99990 and 99991";

    // A recording that does not exist is reported as a read failure and leaves no CSV behind.
    EXPECT_EQ(ExportRecordingCsv(r.dir.File("gone.GRS"), channels, r.dir.File("gone.csv")),
              CsvExportResult::ReadFailed);
    EXPECT_FALSE(fs::exists(r.dir.File("gone.csv")));
    // A target in a missing folder is reported as a write failure.
    EXPECT_EQ(ExportRecordingCsv(r.path, channels, r.dir.File("no/such/folder/x.csv")),
              CsvExportResult::WriteFailed);
}

}  // namespace
