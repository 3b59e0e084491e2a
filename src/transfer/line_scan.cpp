/*
 * Probes line addresses one by one with WHO and turns each reply into a ScanHit. ScanLine shortens
 * the link's reply wait through a guard that restores it on exit. Each address is reported to the
 * observer before it is asked and again when something answered. Identified replies are named with
 * SeriesNameOf and OptionTextOf, which derive series and option text from the model word and
 * option code.
 */
#include "transfer/line_scan.h"

#include <algorithm>

#include "link/frames.h"
#include "link/transport.h"

namespace {

// Puts the link's own reply wait back on every way out.
struct ReplyWaitGuard {
    explicit ReplyWaitGuard(ControllerLink& link, int ticks) : link_(link) {
        link_.SetReplyWaitTicks(ticks);
    }
    ~ReplyWaitGuard() { link_.SetReplyWaitTicks(-1); }
    ControllerLink& link_;
};

// Each occurrence is replaced. The search resumes after the inserted text, so a `to` that contains
// `from` is not scanned again.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at))
        text.replace(at, from.size(), to), at += to.size();
    return text;
}

}  // namespace

std::string SeriesNameOf(int modelWord) {
    switch (SeriesOf(modelWord)) {
        case kSeriesDR:
            return "DR";
        case kSeriesGM:
            return "GM";
        case kSeriesVS:
            return "VS";
        default:
            // Any series other than DR, GM and VS gives an empty name.
            return "";
    }
}

std::string OptionTextOf(const ConnectedModel& model) {
    const int word = model.modelWord;
    if (SeriesOf(word) == kSeriesGM) {
        const OptionEntry* entry = GmEntryOfCode(word, model.optionCode);
        // The control code is bits 8..15: an option code of 0x0312 gives code 3.
        const int code = (model.optionCode >> 8) & 0xFF;
        const std::string fit = entry ? entry->label : "?";
        return fit + ", control code " + std::to_string(code);
    }
    const std::span<const OptionEntry> list = OptionListOf(word);
    // A model with no option list is named only by its heating/cooling bit.
    if (list.empty())
        return (model.optionWord & kOptionHC) ? "none, heating/cooling" : "none";
    // The index is the low four bits: an option code of 0x1B gives 11, and with a four-entry list
    // the first entry is used instead.
    const std::size_t k = static_cast<std::size_t>(model.optionCode & 0x0F);
    const std::string label = k < list.size() ? list[k].label : list[0].label;
    // The box stands for the heating/cooling digit of the order code.
    return Replace(label, "\u25A1", (model.optionWord & kOptionHC) ? "1" : "0");
}

std::vector<ScanHit> ScanLine(ControllerLink& link, int first, int last,
                              const std::atomic<bool>& cancel, ScanObserver* observer,
                              bool* lineFailed) {
    std::vector<ScanHit> hits;
    if (lineFailed)
        *lineFailed = false;
    const int rxWait = link.Settings().RxWait;
    // The shorter of Rx Wait and the scan wait is used: Rx Wait 5 gives 3, 2 gives 2, and a
    // negative value gives 0.
    ReplyWaitGuard wait(link, std::clamp(rxWait, 0, kScanReplyWaitTicks));
    // Addresses are held to 1..99, so first 0 and last 120 scan 1..99.
    for (int address = std::max(first, 1); address <= std::min(last, 99); ++address) {
        if (cancel)
            break;
        if (observer)
            observer->Probing(address);
        const int length = BuildWho(link.TxFrame, address);
        if (link.SendFrame(length) != 1 || link.LastSendFailed()) {
            // The port is closed, its lines do not switch or it refuses bytes: nothing more
            // can be asked.
            if (lineFailed)
                *lineFailed = true;
            break;
        }
        const int kind = link.ReceiveFrame();
        // -1 means nothing answered, so no hit is recorded and the scan moves on.
        if (kind == -1)
            continue;
        ScanHit hit;
        hit.address = address;
        // A kind of 1 whose identification fails to decode falls through to the last branch, as
        // does any kind other than 0, 1 or 2.
        if (kind == 1 && DecodeIdentification(link.Reply(), hit.model)) {
            hit.identified = true;
            hit.series = SeriesNameOf(hit.model.modelWord);
            if (const ModelInfo* info = FindModel(hit.model.modelWord))
                hit.modelName = info->name;
            hit.optionText = OptionTextOf(hit.model);
        } else if (kind == 0) {
            // Something began to answer and broke off: two controllers on one address, or
            // noise on the line.
            hit.modelName = "(incomplete reply)";
        } else if (kind == 2) {
            hit.modelName = "(refused: ER)";
        } else {
            hit.modelName = "(unknown identification)";
        }
        hits.push_back(hit);
        if (observer)
            observer->Found(hit);
    }
    return hits;
}
