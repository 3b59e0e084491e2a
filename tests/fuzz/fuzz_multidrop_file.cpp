// ".MUL" multidrop tables: any bytes give a table of at most 30 rows whose texts fit their
// fields; saved again, it loads to the same table; and every row decodes any reply without
// going out of bounds.
#include <cstdint>

#include "fuzz_support.h"
#include "monitor/multidrop_session.h"
#include "monitor/multidrop_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzz::WriteScratch("in.MUL", data, size);
    const auto table = LoadMultiDropFile(path);
    FUZZ_CHECK(table.has_value());
    FUZZ_CHECK(table->count >= 0 && table->count <= kMultiDropMaxRows);
    FUZZ_CHECK(table->count == static_cast<int>(std::min<std::size_t>(size / kMultiDropRowSize,
                                                                       kMultiDropMaxRows)));

    const std::string again = (fuzz::ScratchDir() / "again.MUL").string();
    FUZZ_CHECK(SaveMultiDropFile(*table, again));
    const auto reloaded = LoadMultiDropFile(again);
    FUZZ_CHECK(reloaded.has_value() && reloaded->count == table->count);
    for (int i = 0; i < table->count; ++i)
        FUZZ_CHECK(reloaded->rows[static_cast<std::size_t>(i)] ==
                   table->rows[static_cast<std::size_t>(i)]);

    // The rows' own bytes as a reply to each row (register fields and dot positions as the
    // file gave them).
    const std::string reply(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, 80));
    for (int i = 0; i < table->count; ++i) {
        MultidropReading reading;
        if (DecodeMultidropReply(reply, table->rows[static_cast<std::size_t>(i)], reading))
            FUZZ_CHECK(reading.alarmBits >= 0 && reading.alarmBits <= 0xFFFF);
        FUZZ_CHECK(FormatMultidropValue(static_cast<int>(size) - 40000,
                                        table->rows[static_cast<std::size_t>(i)].dotPosition1)
                       .size() < 16);
    }
    return 0;
}
