// Model table, identification text and the command-line forms of controllers and faults.
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "controller.h"
#include "controller_sim.h"

namespace sim {

namespace {

struct ModelInfo {
    const char* name;
    const char* prefix;  // series letters and model digit: characters 0..2 of the WHO text
    unsigned firstBits;  // option bits of the first entry of the model's option list
};

// Lookup is by exact, case-sensitive name, so parsers uppercase a name before searching.
constexpr std::array<ModelInfo, 12> kModels = {{
    {"RE9", "DR9", 0x31},
    {"RO7", "DR7", 0x10},
    {"DR3", "DR3", 0x31},
    {"DR2", "DR2", 0x31},
    {"DR4", "DR4", 0x00},
    {"RI9", "GM9", 0x00},
    {"GM7", "GM7", 0x00},
    {"GM3", "GM3", 0x00},
    {"GM2", "GM2", 0x00},
    {"GM4", "GM4", 0x00},
    {"ZI100", "VS1", 0x09},
    {"DE100", "VS2", 0x09},
}};

const ModelInfo* FindModel(const std::string& model) {
    for (const ModelInfo& info : kModels) {
        if (model == info.name)
            return &info;
    }
    return nullptr;
}

// A whole number in decimal, or in hex with a 0x prefix; nothing else may follow.
bool ParseNumber(const std::string& text, long* value) {
    // strtol leaves `end` at the first character it did not use, so requiring '\0' refuses "12x".
    // "0x" alone parses in decimal, stops at 'x' and is refused.
    if (text.empty())
        return false;
    char* end = nullptr;
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    *value = std::strtol(text.c_str(), &end, hex ? 16 : 10);
    // Signs are refused explicitly because strtol would accept them; an overflow clamps to the
    // long limits, which the callers' range checks then refuse.
    return end && *end == '\0' && text[0] != '-' && text[0] != '+';
}

std::vector<std::string> SplitColons(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t colon = text.find(':', start);
        // Empty parts are kept, so "5:" gives "5" and an empty model.
        parts.push_back(text.substr(start, colon - start));
        if (colon == std::string::npos)
            break;
        start = colon + 1;
    }
    return parts;
}

std::string Upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool Fail(std::string* error, const std::string& text) {
    if (error)
        *error = text;
    // Returns false, so callers can return its result directly, and writes the message only when
    // `error` is given.
    return false;
}

}  // namespace

bool IsKnownModel(const std::string& model) {
    return FindModel(model) != nullptr;
}

unsigned DefaultOptionBits(const std::string& model) {
    const ModelInfo* info = FindModel(model);
    // An unknown model gives 0.
    return info ? info->firstBits : 0;
}

// Layout: "DR9 0 0033 RE9    " CR LF. Characters 0..2 series and model digit, 4 the
// heating/cooling type or GM control code, 6..9 the option bits, 11..17 the model name.
std::string IdentificationText(const ControllerSpec& spec) {
    const ModelInfo* info = FindModel(spec.model);
    if (!info)
        return {};
    char type;
    if (detail::SeriesOf(spec.model) == detail::Series::GM)
        type = "0123456789ABCDEF"[spec.typeCode & 0xF];
    else
        type = spec.typeCode ? '1' : '0';
    char buf[32];
    // For RE9 with type 0 and bits 0x31 this gives "DR9 0 0031 RE9    \r\n". That is 18 characters
    // and CR LF, and the 32-byte buffer holds the longest name padded to seven.
    std::snprintf(buf, sizeof buf, "%s %c %04X %-7s\r\n", info->prefix, type,
                  spec.optionBits & 0xFFFFu, info->name);
    return buf;
}

bool ParseControllerArg(const std::string& text, ControllerSpec* spec, std::string* error) {
    const std::vector<std::string> parts = SplitColons(text);
    if (parts.size() < 2 || parts.size() > 4)
        return Fail(error, "expected ADDR:MODEL[:TYPE[:BITS]], got \"" + text + "\"");
    ControllerSpec out;
    long value;
    if (!ParseNumber(parts[0], &value) || value < 1 || value > 99)
        return Fail(error, "controller address must be 1..99, got \"" + parts[0] + "\"");
    out.address = static_cast<int>(value);
    // The model is uppercased before lookup so that "re9" works, while the message quotes the text
    // as typed.
    out.model = Upper(parts[1]);
    if (!IsKnownModel(out.model))
        return Fail(error, "unknown model \"" + parts[1] + "\"");
    const bool gm = detail::SeriesOf(out.model) == detail::Series::GM;
    if (parts.size() >= 3) {
        const std::string& type = parts[2];
        // For a GM model a single character is read as hex, so "C" gives 12 and "F" gives 15,
        // which the range check refuses. Longer text such as "12" goes through ParseNumber.
        if (gm && type.size() == 1 && std::isxdigit(static_cast<unsigned char>(type[0]))) {
            value = std::strtol(type.c_str(), nullptr, 16);
        } else if (!ParseNumber(type, &value)) {
            // -1 makes text that does not parse fail the range check with the same message.
            value = -1;
        }
        const long most = gm ? 12 : 1;
        if (value < 0 || value > most)
            return Fail(error,
                        std::string(gm ? "control code must be 0..12" : "type must be 0 or 1") +
                            ", got \"" + type + "\"");
        out.typeCode = static_cast<int>(value);
    }
    // The default bits are set first so that three parts keep them, and a fourth part replaces
    // them.
    out.optionBits = DefaultOptionBits(out.model);
    if (parts.size() == 4) {
        if (!ParseNumber(parts[3], &value) || value > 0xFFFF)
            return Fail(error, "option bits must be 0..0xFFFF, got \"" + parts[3] + "\"");
        out.optionBits = static_cast<unsigned>(value);
    }
    *spec = out;
    return true;
}

bool ParseFaultArg(const std::string& text, FaultRule* rule, std::string* error) {
    const std::vector<std::string> parts = SplitColons(text);
    if (parts.size() < 2 || parts.size() > 4)
        return Fail(error, "expected ADDR:KIND[:CMD[:REG]], got \"" + text + "\"");
    FaultRule out;
    long value;
    if (!ParseNumber(parts[0], &value) || value < 1 || value > 99)
        return Fail(error, "fault address must be 1..99, got \"" + parts[0] + "\"");
    out.address = static_cast<int>(value);
    static const std::array<std::pair<const char*, Fault>, 6> kinds = {{
        {"silent", Fault::Silent},
        {"refuse", Fault::Refuse},
        {"cut", Fault::CutReply},
        {"highbit", Fault::HighBitBytes},
        {"slow", Fault::SlowReply},
        {"flood", Fault::Flood},
    }};
    out.fault = Fault::None;
    for (const auto& [name, fault] : kinds) {
        // Kinds are matched in lowercase exactly, so "SILENT" is refused. The names differ, so at
        // most one matches.
        if (parts[1] == name)
            out.fault = fault;
    }
    if (out.fault == Fault::None)
        return Fail(error,
                    "fault kind must be silent, refuse, cut, highbit, slow or flood, got \"" +
                        parts[1] + "\"");
    if (parts.size() >= 3) {
        out.command = Upper(parts[2]);
        // An empty command is allowed, meaning any command, while "dr" or "DRRX" is refused.
        if (!out.command.empty() && out.command.size() != 3)
            return Fail(error, "fault command must be three letters, got \"" + parts[2] + "\"");
    }
    if (parts.size() == 4) {
        // Register 0 is refused here because a rule register of 0 means no register filter.
        if (!ParseNumber(parts[3], &value) || value < 1 || value > 9999)
            return Fail(error, "fault register must be 1..9999, got \"" + parts[3] + "\"");
        out.reg = static_cast<int>(value);
    }
    *rule = out;
    return true;
}

}  // namespace sim
