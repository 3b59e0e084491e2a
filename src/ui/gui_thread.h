// Running code on the GUI thread from any thread.
#pragma once

#include <functional>

namespace ui {

bool OnGuiThread();
// Runs `fn` on the GUI thread and waits for it to finish (runs it at once when already there).
void RunOnGuiThreadBlocking(const std::function<void()>& fn);
// Queues `fn` to the GUI thread and returns at once.
void PostToGuiThread(std::function<void()> fn);

}  // namespace ui
