#include "editor/print_texts.h"

#include <algorithm>
#include <cstdio>

#include "catalogue/models.h"

namespace {

struct ChoiceTexts {
    int index;
    std::vector<const char*> values;
    const char* range;
};

// The choice parameters print the name of their value. The range texts are those of the
// printed form, which differ in places from the value names ("Direction", "SV").
const std::vector<ChoiceTexts>& Choices() {
    static const std::vector<ChoiceTexts> choices = {
        {kUNIT, {"℃", "℉"}, "℃, ℉"},
        {kBOUT, {"OFF", "UP", "DOWN"}, "OFF, UP, DOWN"},
        {kOACT, {"Reverse", "Direct"}, "Reverse, Direction"},
        {kRET, {"PV", "SP", "MV", "SPS"}, "PV, SV, MV, SPS"},
        {kATM, {"STD", "LOW"}, "STD, LOW"},
        {kTMU, {"hh.mm", "mm.ss"}, "hh.mm, mm.ss"},
        {kSTC, {"SSV", "SV", "PV"}, "SSV, SV, PV"},
        {kJC, {"RESET", "REPEAT", "LOCAL", "HOLD"}, "RESET, REPEAT, LOCAL, HOLD"},
    };
    return choices;
}

const ChoiceTexts* ChoiceOf(int index) {
    for (const ChoiceTexts& c : Choices())
        if (c.index == index)
            return &c;
    return nullptr;
}

// TM1 ... TMA: the even indexes from 84 to 102.
bool IsSegmentTime(int index) {
    return index >= kTM1 && index <= kTMA && (index - kTM1) % 2 == 0;
}

std::string Scaled(std::int32_t value, int decimals) {
    char text[48];
    static const double kScale[4] = {1.0, 10.0, 100.0, 1000.0};
    if (decimals >= 1 && decimals <= 3)
        std::snprintf(text, sizeof text, "%.*f", decimals, value / kScale[decimals]);
    else
        std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
    return text;
}

}  // namespace

std::vector<PrintedParam> PrintedParamList(const ParamSet& set) {
    std::vector<PrintedParam> list;
    const ParamDescriptorTable* table = DescriptorTableFor(set.ModelWord);
    if (table == nullptr)
        return list;
    for (int i = 0; i < kParamCount; ++i) {
        if (set.store[i].active == 0)
            continue;
        list.push_back({i, std::string((*table)[i].Mnemonic()), set.store[i]});
    }
    return list;
}

std::string PrintValueText(int index, const ParamEntry& entry) {
    if (const ChoiceTexts* choice = ChoiceOf(index)) {
        // A value outside the list (a damaged file) prints as its number rather than reading
        // past the list.
        if (entry.value >= 0 && entry.value < static_cast<int>(choice->values.size()))
            return choice->values[entry.value];
        return std::to_string(entry.value);
    }
    if (index == kZONE || index == kFUZY)
        return entry.value == 0 ? "ON" : "OFF";
    if (IsSegmentTime(index))
        return entry.value >= 0 ? Scaled(entry.value, 2) : "OFF";
    return Scaled(entry.value, entry.decimals);
}

std::string PrintRangeText(int index, const ParamEntry& entry) {
    if (const ChoiceTexts* choice = ChoiceOf(index))
        return choice->range;
    if (index == kZONE || index == kFUZY)
        return "ON, OFF";
    if (IsSegmentTime(index))
        return "OFF, 0.00 ~ " + Scaled(entry.high, 2);
    return Scaled(entry.low, entry.decimals) + " ~ " + Scaled(entry.high, entry.decimals);
}

std::string PrintFooter(int modelIndex, int page) {
    return "- Model : " + ModelNameOf(modelIndex) + ", Page #" + std::to_string(page + 1) + " -";
}

PrintPageMetrics ComputePrintPageMetrics(int pageWidth, int pageHeight, int cw, int lh, int count) {
    PrintPageMetrics m;
    cw = std::max(1, cw);
    lh = std::max(1, lh);
    // A page too small for the headings and footer still gets one line per page instead of
    // dividing by zero or never advancing.
    m.linesPerPage = std::max(1, (pageHeight - 10 * lh) / lh);
    m.pages = count > 0 ? (count + m.linesPerPage - 1) / m.linesPerPage : 0;
    m.charsPerLine = std::max(0, pageWidth / cw);
    return m;
}
