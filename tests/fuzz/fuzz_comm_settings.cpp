// "VE485.dat": whatever bytes the file holds, loading gives settings that save and load back
// unchanged, and a file of the exact size reads back byte for byte.
#include <cstdint>

#include "base/files.h"
#include "fuzz_support.h"
#include "link/comm_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::WriteScratch(kCommSettingsFileName, data, size);
    const std::string folder = fuzz::ScratchDir().string();
    CommSettings loaded;
    LoadCommSettings(loaded, folder);
    const Bytes image = EncodeCommSettings(loaded);
    FUZZ_CHECK(image.size() == kCommSettingsFileSize);
    FUZZ_CHECK(DecodeCommSettings(image) == loaded);
    if (size == kCommSettingsFileSize)
        FUZZ_CHECK(image == Bytes(data, data + size));
    // Saved again (the image a save writes), it loads to the same settings.
    fuzz::WriteScratch(kCommSettingsFileName, image.data(), image.size());
    CommSettings again;
    LoadCommSettings(again, folder);
    FUZZ_CHECK(again == loaded);
    return 0;
}
