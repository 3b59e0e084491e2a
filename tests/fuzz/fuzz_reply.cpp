// A controller's reply as the link judges and decodes it: classification, every field, the
// hex conversions and the identification decoder, on any text.
#include <cstdint>
#include <string>
#include <string_view>

#include "catalogue/models.h"
#include "fuzz_support.h"
#include "link/frames.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view reply(reinterpret_cast<const char*>(data), size);
    const int kind = ClassifyReply(reply);
    FUZZ_CHECK(kind >= 1 && kind <= 3);
    for (int k = 0; k < 40; ++k) {
        const std::string field = ReplyField(reply, k);
        FUZZ_CHECK(field.size() <= 4);
        int value = 0;
        if (HexToSigned(field, value))
            FUZZ_CHECK(value >= -32768 && value <= 32767);
        if (HexToUnsigned(field, value))
            FUZZ_CHECK(value >= 0 && value <= 0xFFFF);
    }
    ConnectedModel model;
    if (DecodeIdentification(reply, model))
        FUZZ_CHECK(model.modelWord != 0);
    return 0;
}
