// Runs an upload or download on a worker thread while its modal progress dialog is up. The
// GUI thread keeps handling events (repaints, session messages, the transfer's message
// boxes, which block the worker until answered); a second transfer cannot start meanwhile.
#pragma once

#include <QWidget>

#include "app/app_state.h"

// Upload from state.TargetAddress into state.params. Returns 1 on success, 0 on failure or
// when a transfer already runs.
int RunUploadWithProgress(AppState& state, QWidget* owner);
// Download of `groups` (bit set of the level groups) from state.params to state.TargetAddress.
int RunDownloadWithProgress(AppState& state, QWidget* owner, int groups);

// The pause after the input type in a download; tests shorten it.
void SetDownloadInputTypePause(std::chrono::milliseconds pause);
