/*
 * Reads one controller into a scratch set and lists the parameters whose values differ from the
 * current set. CompareWithController runs a full upload into the result's own ParamSet, while a
 * guard keeps the caller's cancel flag on the link. A collecting sink turns the upload's messages
 * into failure text instead of showing them. Once the read succeeds, the model words are checked,
 * any option difference is noted, and DifferingParameters builds the rows in descriptor order.
 */
#include "transfer/compare.h"

#include "link/transport.h"
#include "transfer/line_scan.h"
#include "transfer/upload.h"

namespace {

// Keeps the upload's messages from the user: the last error becomes the compare's failure
// text, the success message is dropped.
class CollectingSink : public MessageSink {
  public:
    // Only Error messages are kept, each replacing the one before, so `lastError` holds the last
    // error the upload raised. Success and other messages are dropped.
    void Show(MsgIcon icon, const std::string&, const std::string& text) override {
        if (icon == MsgIcon::Error)
            lastError = text;
    }
    // Any yes/no question the upload asks is answered no without being shown.
    bool AskYesNo(const std::string&, const std::string&) override { return false; }
    std::string lastError;
};

// Sets the link's cancel flag for the span of the compare.
struct CancelGuard {
    CancelGuard(ControllerLink& link, const std::atomic<bool>& cancel) : link_(link) {
        link_.SetCancelFlag(&cancel);
    }
    // Clearing the flag in the destructor means the link holds no pointer to `cancel` once the
    // guard's scope ends, on every way out.
    ~CancelGuard() { link_.SetCancelFlag(nullptr); }
    ControllerLink& link_;
};

std::string ModelText(int modelWord) {
    const ModelInfo* info = FindModel(modelWord);
    return info ? info->name : "an unknown model";
}

}  // namespace

// Copies the four identity fields, so OptionTextOf can name a set's option fit the same way it
// names an identified controller's.
ConnectedModel IdentityOfSet(const ParamSet& set) {
    ConnectedModel m;
    m.modelWord = set.ModelWord;
    m.optionWord = set.OptionWord;
    m.optionCode = set.OptionCode;
    m.modelIndex = set.ModelIndex;
    return m;
}

std::vector<CompareRow> DifferingParameters(const ParamSet& current, const ParamSet& controller) {
    std::vector<CompareRow> rows;
    for (int i = 0; i < kParamCount; ++i) {
        const ParamEntry& a = current.store[i];
        const ParamEntry& b = controller.store[i];
        // An entry absent from either set is skipped, so a parameter only one option fit has never
        // becomes a row. Equal values are skipped too.
        if (a.present == 0 || b.present == 0 || a.value == b.value)
            continue;
        rows.push_back({i, a, b});
    }
    return rows;
}

CompareResult CompareWithController(ControllerLink& link, const ParamSet& current, int address,
                                    ProgressSink& progress, const std::atomic<bool>& cancel) {
    CompareResult result;
    CollectingSink messages;
    int read = 0;
    {
        CancelGuard guard(link, cancel);
        read = UploadParameters(link, result.controller, address, progress, messages);
    }
    // Cancel is checked before the read result, so a cancel during the upload gives kCancelled
    // even when the read returned 1. The guard's scope has already closed, so the link's flag is
    // cleared by now.
    if (cancel) {
        result.outcome = CompareResult::kCancelled;
        return result;
    }
    if (read != 1) {
        result.outcome = CompareResult::kFailed;
        result.failure =
            messages.lastError.empty() ? "The controller could not be read." : messages.lastError;
        return result;
    }
    const ParamSet& other = result.controller;
    const std::string where = "the controller at address " + std::to_string(address);
    // The whole model words are compared. On a mismatch the outcome carries no rows.
    if (other.ModelWord != current.ModelWord) {
        result.outcome = CompareResult::kModelMismatch;
        result.mismatch = "Model mismatch: the set is " + ModelText(current.ModelWord) + ", " +
                          where + " is " + ModelText(other.ModelWord) + ".";
        return result;
    }
    // An option difference only adds the text. Comparison still runs and the outcome stays
    // kCompared.
    if (other.OptionWord != current.OptionWord) {
        result.mismatch = "Option mismatch: the set has " + OptionTextOf(IdentityOfSet(current)) +
                          ", " + where + " has " + OptionTextOf(IdentityOfSet(other)) +
                          ". Only the parameters both have are compared.";
    }
    result.rows = DifferingParameters(current, other);
    result.outcome = CompareResult::kCompared;
    return result;
}
