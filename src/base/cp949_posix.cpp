// Code page 949 conversion through glibc's iconv.
#include <iconv.h>

#include <cerrno>
#include <string>

#include "base/cp949.h"

namespace {

// Converts with iconv; on an unconvertible or invalid input sequence writes `replacement`
// and skips `skip` input bytes.
std::string Convert(const char* to, const char* from, const std::string& in,
                    const std::string& replacement) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return in;
    std::string out;
    out.resize(in.size() * 4 + 16);
    char* inPtr = const_cast<char*>(in.data());
    std::size_t inLeft = in.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    while (inLeft > 0) {
        const std::size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        if (r != static_cast<std::size_t>(-1))
            break;
        if (errno == E2BIG) {
            const std::size_t done = static_cast<std::size_t>(outPtr - out.data());
            out.resize(out.size() * 2);
            outPtr = out.data() + done;
            outLeft = out.size() - done;
            continue;
        }
        // EILSEQ or EINVAL: replace one input character and go on.
        if (outLeft < replacement.size()) {
            const std::size_t done = static_cast<std::size_t>(outPtr - out.data());
            out.resize(out.size() * 2);
            outPtr = out.data() + done;
            outLeft = out.size() - done;
        }
        std::size_t skip = 1;
        if (std::string(from) == "UTF-8") {
            // Skip a whole UTF-8 sequence.
            const auto c = static_cast<unsigned char>(*inPtr);
            skip = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
            if (skip > inLeft)
                skip = inLeft;
        }
        for (char ch : replacement) {
            *outPtr++ = ch;
            --outLeft;
        }
        inPtr += skip;
        inLeft -= skip;
    }
    iconv_close(cd);
    out.resize(static_cast<std::size_t>(outPtr - out.data()));
    return out;
}

}  // namespace

std::string Utf8ToCp949(const std::string& utf8) {
    return Convert("CP949", "UTF-8", utf8, "?");
}

std::string Cp949ToUtf8(const std::string& cp949) {
    return Convert("UTF-8", "CP949", cp949, "\xEF\xBF\xBD");
}
