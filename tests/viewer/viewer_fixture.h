// A graph viewer on an offscreen 800-pixel screen with a scripted open dialog, and writers of
// fixture recordings in its start folder.
#pragma once

#include <QString>
#include <cstdio>
#include <memory>
#include <string>

#include "graphdata/graph_fixtures.h"
#include "viewer/viewer_window.h"

namespace {

using fixtures::ScratchDir;
using fixtures::WriteBytes;

// The time text of sample k of fixtures::Samples.
inline std::string TimeText(int k) {
    char text[16];
    std::snprintf(text, sizeof text, "10:%02d:%02d", k / 60 % 60, k % 60);
    return text;
}

// A viewer on an 800-pixel screen (capacity 701) whose open dialog returns `next`.
struct Viewer {
    ScratchDir dir;
    std::unique_ptr<ViewerWindow> window;
    QString next;

    Viewer() {
        ViewerWindow::Options options;
        options.screenWidth = 800;
        options.startDir = QString::fromStdString(dir.Path().string());
        window = std::make_unique<ViewerWindow>(options);
        window->SetFileChooser([this](GraphKind, const QString&) { return next; });
    }
    std::string File(const char* name) { return dir.File(name); }
    void Open(const std::string& path, GraphKind kind) {
        next = QString::fromStdString(path);
        window->OpenRecording(kind);
    }
    // Writes a single-monitoring pair "<name>.GRS"/"<name>.hds".
    std::string Single(const char* name, int samples,
                       const Bytes& header = fixtures::SingleHeader()) {
        const std::string base = File(name);
        WriteBytes(base + ".hds", header);
        WriteBytes(base + ".GRS", fixtures::Samples(samples));
        return base + ".GRS";
    }
    std::string Trend(const char* name, int samples,
                      const Bytes& header = fixtures::TrendHeader()) {
        const std::string base = File(name);
        WriteBytes(base + ".hdt", header);
        WriteBytes(base + ".GRT", fixtures::Samples(samples));
        return base + ".GRT";
    }
    const ViewerDocument& Doc() const { return window->Document(); }
};

}  // namespace
