// Writes the seed corpora of the fuzz targets with the project's own writers, so that the
// fuzzers start from well-formed files and replies: fuzz_seeds OUTPUT_FOLDER.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "catalogue/models.h"
#include "catalogue/param_file.h"
#include "catalogue/rules.h"
#include "graphdata/graph_records.h"
#include "link/comm_settings.h"
#include "monitor/multidrop_table.h"
#include "monitor/single_setup.h"
#include "trend/trend_settings.h"

namespace fs = std::filesystem;

namespace {

// Every seed lands in a subfolder of this folder, one subfolder per fuzz target. main sets it
// before any writer runs, and `written` counts the Seed calls for the closing report.
fs::path root;
int written = 0;

// Creates the target's folder and any missing parents on each call. It truncates a file of the
// same name, so running the tool again replaces the seeds instead of appending to them. The
// counter goes up on every call.
void Seed(const std::string& target, const std::string& name, const Bytes& bytes) {
    const fs::path dir = root / target;
    fs::create_directories(dir);
    std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    ++written;
}

// Copies the characters byte for byte and adds no terminator, so a reply's length in the file is
// exactly the string's length.
Bytes Text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// Each fit chooses a series, then a model, then applies an options code and bits. A model that
// ChooseModel refuses is skipped before a file number is used, so the numbering stays unbroken.
// Each accepted fit writes two files, set(2k) and set(2k+1), and the second differs only in the
// two stored values changed below.
void ParamFiles() {
    struct Fit {
        int series, model, code, bits;
    };
    const Fit fits[] = {{kSeriesDR, 0x01, 3, 0x33},        {kSeriesDR, 0x02, 0x8001, 0x8053},
                        {kSeriesDR, 0x08, 0, 0x31},        {kSeriesGM, 0x01, 0x0100, 0x7F},
                        {kSeriesGM, 0x02, 0x0B00, 0x800B}, {kSeriesVS, 0x01, 1, 0x0B}};
    int n = 0;
    for (const Fit& f : fits) {
        ParamSet set;
        ChooseSeries(set, f.series);
        if (!ChooseModel(set, f.model))
            continue;
        ChangeOptions(set, f.code, f.bits);
        Seed("fuzz_param_file", "set" + std::to_string(n++) + ".par", ParamFileImage(set));
        // The same set with a linear input and two decimals.
        set.store[kINP].value = 31;
        set.store[kDPP].value = 2;
        Seed("fuzz_param_file", "set" + std::to_string(n++) + ".par", ParamFileImage(set));
    }
}

// Three inputs: the default settings, a filled-in set, and ten bytes of value 1 that the encoder
// never produced. The last one gives the target a malformed start as well.
void CommSettingsFiles() {
    CommSettings defaults;
    Seed("fuzz_comm_settings", "defaults.dat", EncodeCommSettings(defaults));
    CommSettings other{3, 2, 2, 2, 7, 0, 1};
    Seed("fuzz_comm_settings", "other.dat", EncodeCommSettings(other));
    Seed("fuzz_comm_settings", "short.dat", Bytes(10, 1));
}

// The graph target's input: kind and scroll byte, header length (2 bytes), header, samples.
Bytes GraphInput(std::uint8_t control, const Bytes& header, int samples, int channels) {
    // The header length is stored low byte first. For example, a 300-byte header gives 0x2C then
    // 0x01. No sample count is stored, so the samples simply run to the end of the input.
    Bytes out{control, static_cast<std::uint8_t>(header.size()),
              static_cast<std::uint8_t>(header.size() >> 8)};
    out.insert(out.end(), header.begin(), header.end());
    for (int i = 0; i < samples; ++i) {
        GraphSample s;
        s.date = "2026-12-12";
        // The seconds digit cycles through 10:00:00 to 10:00:09. Values fall in -200..1799, for
        // example i = 1 and c = 2 give 237 % 2000 - 200 = 37.
        s.time = "10:00:0" + std::to_string(i % 10);
        for (int c = 0; c < channels; ++c)
            s.values[static_cast<std::size_t>(c)] = (i * 37 + c * 100) % 2000 - 200;
        const Bytes b = EncodeGraphSample(s);
        out.insert(out.end(), b.begin(), b.end());
    }
    return out;
}

void GraphFiles() {
    SingleGraphHeader single;
    single.channelCount = 3;
    single.title = "Oven 3 \xEC\x98\xA8\xEB\x8F\x84";  // with Hangul
    single.address = 5;
    single.samplingSeconds = 1;
    for (int c = 0; c < 3; ++c) {
        single.tags[static_cast<std::size_t>(c)] = "PV" + std::to_string(c + 1);
        single.frHigh[static_cast<std::size_t>(c)] = 1370;
        single.frLow[static_cast<std::size_t>(c)] = -200;
        single.dotPosition[static_cast<std::size_t>(c)] = c;
        // Each channel's colour byte moves up by 8 bits: 0x0000FF, 0x00FF00, then 0xFF0000.
        single.colours[static_cast<std::size_t>(c)] = 0x0000FF << (8 * c);
    }
    Seed("fuzz_graph_files", "single.bin",
         GraphInput(0x1E, EncodeSingleGraphHeader(single), 30, 3));
    Seed("fuzz_graph_files", "single-empty.bin",
         GraphInput(0x00, EncodeSingleGraphHeader(single), 0, 3));
    // Set only after the first two headers are encoded, so only the third single input carries it.
    single.inUse = 1;
    Seed("fuzz_graph_files", "single-inuse.bin",
         GraphInput(0x00, EncodeSingleGraphHeader(single), 3, 3));

    TrendGraphHeader trend;
    trend.channelCount = 10;
    trend.title = "Line 2";
    trend.samplingSeconds = 10;
    for (int c = 0; c < 10; ++c) {
        const auto i = static_cast<std::size_t>(c);
        trend.addresses[i] = c + 1;
        trend.tags[i] = "T" + std::to_string(c);
        trend.registers[i] = 1;
        trend.frLow[i] = 0;
        trend.frHigh[i] = 1000;
        trend.dotPosition[i] = c % 4;
    }
    Seed("fuzz_graph_files", "trend.bin", GraphInput(0x1F, EncodeTrendGraphHeader(trend), 120, 10));
}

// Each literal is split after "\x02" because a hex escape consumes every hex digit that follows
// it. "\x0201" would read as one escape, not as 0x02 followed by "01".
void Replies() {
    const std::vector<std::string> replies = {
        "\x02"
        "01WHO,OK,DR9 0 0033 RE9    \r\n",
        "\x02"
        "03WHO,OK,GM7 1 000B GM7    \r\n",
        "\x02"
        "01DRR,OK,0001,FFFF,1234,0000,7FFF\r\n",
        "\x02"
        "01DWR,OK\r\n",
        "\x02"
        "01DRR,ER,03\r\n",
        "\x02"
        "01DMC,OK,0010,0005,0003,00FA,FFF6,0001,0002,0003,0004,0005\r\n",
        "garbage without status\r\n",
    };
    int n = 0;
    for (const std::string& r : replies) {
        Seed("fuzz_reply", "reply" + std::to_string(n) + ".txt", Text(r));
        // The receive target's first byte is where the reply splits into two chunks.
        Seed("fuzz_receive_frame", "reply" + std::to_string(n) + ".bin",
             Text(std::string(1, static_cast<char>(5 + n)) + r));
        ++n;
    }
}

void MultidropFiles() {
    MultiDropTable table;
    const char* titles[] = {"Furnace 1", "건조로 2", "Oven", "Line B"};
    for (int i = 0; i < 4; ++i) {
        MultiDropRow& r = table.rows[static_cast<std::size_t>(i)];
        // Pads the address to two digits, giving "01" to "04" for these four rows.
        r.address = (i < 9 ? "0" : "") + std::to_string(i + 1);
        r.title = titles[i];
        r.register1 = "0001";
        r.contents1 = "PV";
        r.dotPosition1 = i % 4;
        // Odd rows also get a second register, so the table mixes rows with one register and rows
        // with two.
        if (i % 2 == 1) {
            r.register2 = "0002";
            r.contents2 = "SV";
            r.dotPosition2 = 1;
            r.hasRegister2 = 1;
        }
    }
    table.count = 4;
    Seed("fuzz_multidrop_file", "four.MUL", MultiDropFileImage(table));
    // This is the image of a one-row table followed by half a row's worth of 0x30 bytes, so the
    // file ends partway through a row.
    table.count = 1;
    Bytes oneAndAHalf = MultiDropFileImage(table);
    oneAndAHalf.resize(oneAndAHalf.size() + kMultiDropRowSize / 2, 0x30);
    Seed("fuzz_multidrop_file", "ragged.MUL", oneAndAHalf);
}

// The first byte picks the kind: 0 a single monitoring setup, 1 a trend setup.
void SetupFiles() {
    SingleMoniSetup single;
    single.title = "건조로 Zone A";
    single.address = 7;
    single.samplingSeconds = 2;
    single.digital[0] = {1, "PV", 1, 1, 2};
    single.graph[0] = {1, "SV", 2, -500, 1500, 1, 2, 0x0000FF};
    single.graph[1] = {1, "OUT", 3, 0, 1000, 1, 0, 0x00FF00};
    single.digitalCount = 1;
    single.graphCount = 2;
    Bytes image = EncodeSingleMoniSetup(single);
    // Prepends the kind byte that the setup target reads first. An even value selects the single
    // setup.
    image.insert(image.begin(), 0);
    Seed("fuzz_setup_files", "single.bin", image);
    // The same kind byte in front of a default-constructed setup gives the target an unfilled
    // image to start from.
    image = EncodeSingleMoniSetup(SingleMoniSetup{});
    image.insert(image.begin(), 0);
    Seed("fuzz_setup_files", "single-default.bin", image);

    // Starts from the defaults, enables the first three rows and sets enabledCount to match them.
    TrendSettings trend = TrendSettings::Defaults();
    trend.title = "Line 2 온도";
    for (int i = 0; i < 3; ++i) {
        const auto k = static_cast<std::size_t>(i);
        trend.enabled[k] = 1;
        trend.addresses[k] = i + 1;
        trend.tags[k] = "CH" + std::to_string(i + 1);
        trend.registers[k] = 1;
        trend.frLow[k] = -100;
        trend.frHigh[k] = 1300;
        trend.dotPosition[k] = i;
    }
    trend.enabledCount = 3;
    image = EncodeTrendSettings(trend);
    // The kind byte 1 has its low bit set, which selects the trend loader in the setup target.
    image.insert(image.begin(), 1);
    Seed("fuzz_setup_files", "trend.bin", image);
}

}  // namespace

// Returns 2 on a wrong argument count before writing anything. Each writer fills its own target
// folders, and Replies fills two of them.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds OUTPUT_FOLDER\n");
        return 2;
    }
    root = argv[1];
    ParamFiles();
    CommSettingsFiles();
    GraphFiles();
    Replies();
    MultidropFiles();
    SetupFiles();
    std::printf("%d seed files in %s\n", written, root.string().c_str());
    return 0;
}
