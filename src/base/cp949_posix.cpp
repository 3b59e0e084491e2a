// Code page 949 conversion through glibc's iconv.
#include <iconv.h>

#include <cerrno>
#include <string>

#include "base/cp949.h"

namespace {

// One conversion descriptor per direction and thread, opened on first use: opening one costs
// far more than converting a short field, and recordings decode two fields per sample.
class Descriptor {
  public:
    Descriptor(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Descriptor() {
        if (Usable())
            iconv_close(cd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    bool Usable() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    // The descriptor in its initial shift state, as a fresh one.
    iconv_t Fresh() {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        return cd_;
    }

  private:
    iconv_t cd_;
};

// Converts with iconv; on an unconvertible or invalid input sequence writes `replacement`
// and skips one input character (a whole sequence when the input is UTF-8).
std::string Convert(Descriptor& descriptor, bool fromUtf8, const std::string& in,
                    const std::string& replacement) {
    if (!descriptor.Usable())
        return in;
    iconv_t cd = descriptor.Fresh();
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
        if (fromUtf8) {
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
    out.resize(static_cast<std::size_t>(outPtr - out.data()));
    return out;
}

// Bytes 0-127 are the same characters in code page 949 and UTF-8; most fields hold only those.
bool IsAscii(const std::string& s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

}  // namespace

std::string Utf8ToCp949(const std::string& utf8) {
    if (IsAscii(utf8))
        return utf8;
    thread_local Descriptor descriptor("CP949", "UTF-8");
    return Convert(descriptor, true, utf8, "?");
}

std::string Cp949ToUtf8(const std::string& cp949) {
    if (IsAscii(cp949))
        return cp949;
    thread_local Descriptor descriptor("UTF-8", "CP949");
    return Convert(descriptor, false, cp949, "\xEF\xBF\xBD");
}
