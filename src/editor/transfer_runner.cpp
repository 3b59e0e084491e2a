/*
 * Wraps an upload or a download in RunWithProgress. That helper claims the shared TransferRunning
 * flag, starts the transfer on a worker thread, and runs the progress dialog's modal loop on the
 * calling thread until the worker finishes it. The worker's result is both the dialog's exit code
 * and the value returned. The input-type pause lives in a function-local static, so the setter can
 * replace it before a download reads it.
 */
#include "editor/transfer_runner.h"

#include <functional>
#include <thread>

#include "editor/wait_updnload.h"
#include "transfer/download.h"
#include "transfer/upload.h"

namespace {

std::chrono::milliseconds& InputTypePause() {
    static std::chrono::milliseconds pause = kInputTypePause;
    return pause;
}

int RunWithProgress(AppState& state, QWidget* owner, bool upload,
                    const std::function<int(ProgressSink&, MessageSink&)>& work) {
    // exchange sets the flag and returns its old value in one step, so a call made while a
    // transfer runs returns 0 without opening a dialog.
    if (state.flags.TransferRunning.exchange(1) != 0)
        return 0;
    WaitUpDnLoad dialog(upload, owner);
    // The transfer's messages sit above its progress dialog.
    ui::WidgetMessageSink messages(&dialog);
    int result = 0;
    std::thread worker([&] {
        result = work(dialog, messages);
        dialog.Finish(result);
    });
    // exec returns only after the worker's queued done() runs. join then waits for the thread to
    // exit, so the lambda's references to `result`, `dialog` and `messages` stay valid until then.
    dialog.exec();
    worker.join();
    state.flags.TransferRunning = 0;
    return result;
}

}  // namespace

void SetDownloadInputTypePause(std::chrono::milliseconds pause) {
    InputTypePause() = pause;
}

int RunUploadWithProgress(AppState& state, QWidget* owner) {
    const int address = state.TargetAddress;
    return RunWithProgress(state, owner, true, [&](ProgressSink& progress, MessageSink& messages) {
        ScopedLineActivity activity(state.activity,
                                    "Upload from address " + std::to_string(address));
        return UploadParameters(state.link, state.params, address, progress, messages);
    });
}

int RunDownloadWithProgress(AppState& state, QWidget* owner, int groups) {
    const int address = state.TargetAddress;
    // The pause is copied on the GUI thread before the worker starts.
    const auto pause = InputTypePause();
    return RunWithProgress(state, owner, false, [&](ProgressSink& progress, MessageSink& messages) {
        ScopedLineActivity activity(state.activity,
                                    "Download to address " + std::to_string(address));
        return DownloadParameters(state.link, state.params, address, groups, progress, messages,
                                  pause);
    });
}
