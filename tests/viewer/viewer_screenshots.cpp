// Writes screenshots of the viewer to the folder given as the first argument: a
// single-monitoring recording, a ten-channel trend recording, both settings dialogs, the
// scroll tool, the readout over the trend, the About box, the print progress box and the
// printed trend view as a PDF. Run it to look at the screens; it is not a test.
#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QPrinter>
#include <cmath>
#include <cstdlib>

#include "graphdata/graph_file.h"
#include "graphdata/graph_fixtures.h"
#include "ui/print_progress_dialog.h"
#include "viewer/about_box.h"
#include "viewer/graph_settings_dialog.h"
#include "viewer/scroll_tool.h"
#include "viewer/viewer_window.h"

namespace {

// A recording whose channels move like a heating process: a slow rise and a ripple.
void WriteRecording(const std::string& path, GraphKind kind, int channels, int samples) {
    GraphRecorder recorder;
    if (kind == GraphKind::Single) {
        SingleGraphHeader h;
        h.channelCount = channels;
        h.title = "Oven A, zone 1";
        h.address = 7;
        h.samplingSeconds = 5;
        const char* tags[] = {"PV", "SV", "MV", "PV2", "OUT"};
        const std::uint32_t colours[] = {0x0000FF, 0xFF0000, 0x008000, 0x800080, 0x008080};
        for (int i = 0; i < channels; ++i) {
            const auto c = std::size_t(i);
            h.tags[c] = tags[i];
            h.registers[c] = 100 + i;
            h.frLow[c] = 0;
            h.frHigh[c] = 2000;
            h.dotPosition[c] = 1;
            h.unitIndex[c] = i == 2 ? 3 : 1;
            h.colours[c] = colours[i];
        }
        recorder.Start(path, h);
    } else {
        TrendGraphHeader h;
        h.channelCount = channels;
        h.title = QString::fromUtf8("라인 3 온도 기록").toStdString();
        h.samplingSeconds = 2;
        const std::uint32_t colours[] = {0x0000FF, 0xFF0000, 0x008000, 0x800080, 0x008080,
                                         0x0080FF, 0x808000, 0xFF00FF, 0x404040, 0x00C0C0};
        for (int i = 0; i < channels; ++i) {
            const auto c = std::size_t(i);
            h.addresses[c] = 1 + i;
            h.tags[c] = "ZONE" + std::to_string(i + 1);
            h.registers[c] = 100;
            h.frLow[c] = 0;
            h.frHigh[c] = 1000;
            h.colours[c] = colours[i];
        }
        recorder.Start(path, h);
    }
    GraphSample s;
    for (int k = 0; k < samples; ++k) {
        const int t = k * (kind == GraphKind::Single ? 5 : 2);
        s.date = FormatGraphDate(2026, 3, 14 + t / 86400);
        s.time = FormatGraphTime(9 + t / 3600 % 24, t / 60 % 60, t % 60);
        for (int i = 0; i < channels; ++i) {
            const double rise = 1.0 - std::exp(-k / 150.0);
            const double target = kind == GraphKind::Single ? 1500 - 200 * i : 300 + 60 * i;
            s.values[std::size_t(i)] =
                std::int32_t(target * rise + 25 * std::sin((k + 13 * i) / 9.0));
        }
        recorder.Append(s);
    }
    recorder.Close();
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const QString out = argc > 1 ? argv[1] : "/tmp/shots";
    QDir().mkpath(out);
    fixtures::ScratchDir dir;
    const std::string single = dir.File("oven.GRS"), trend = dir.File("line3.GRT");
    WriteRecording(single, GraphKind::Single, 3, 420);
    WriteRecording(trend, GraphKind::Trend, 10, 2500);

    ViewerWindow::Options options;
    options.screenWidth = 1280;
    options.startDir = QString::fromStdString(dir.Path().string());
    ViewerWindow window(options);
    window.resize(1060, 720);
    window.show();
    window.grab().save(out + "/viewer_empty.png");

    QString next = QString::fromStdString(single);
    window.SetFileChooser([&](GraphKind, const QString&) { return next; });
    window.OpenRecording(GraphKind::Single);
    QCoreApplication::processEvents();
    window.grab().save(out + "/viewer_single.png");
    {
        GraphSettingsDialog dialog(const_cast<ViewerDocument&>(window.Document()), &window);
        dialog.show();
        QCoreApplication::processEvents();
        dialog.grab().save(out + "/dialog_single.png");
    }

    next = QString::fromStdString(trend);
    window.OpenRecording(GraphKind::Trend);
    QCoreApplication::processEvents();
    window.grab().save(out + "/viewer_trend.png");
    if (window.ScrollToolWindow())
        window.ScrollToolWindow()->grab().save(out + "/scroll_tool.png");
    // The readout under the mouse: in the middle of the plot, and near its right end, where
    // the box moves to the left of the line.
    for (const auto& [x, name] : {std::pair<int, const char*>{380, "readout_trend"},
                                  std::pair<int, const char*>{900, "readout_trend_right"}}) {
        const QPointF at(x, 300);
        QMouseEvent move(QEvent::MouseMove, at, window.Canvas()->mapToGlobal(at), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window.Canvas(), &move);
        QCoreApplication::processEvents();
        window.grab().save(out + "/" + name + ".png");
    }
    {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(window.Canvas(), &leave);
    }
    {
        GraphSettingsDialog dialog(const_cast<ViewerDocument&>(window.Document()), &window);
        dialog.show();
        QCoreApplication::processEvents();
        dialog.grab().save(out + "/dialog_trend.png");
    }
    // The trend view printed to a PDF file.
    window.SetPrinterChooser([&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out + "/print_trend.pdf");
        return true;
    });
    window.PrintView();
    {
        AboutBox about(&window);
        about.show();
        QCoreApplication::processEvents();
        about.grab().save(out + "/about.png");
    }
    {
        ui::PrintProgressDialog progress(&window);
        progress.show();
        QCoreApplication::processEvents();
        progress.grab().save(out + "/print_progress.png");
    }
    return 0;
}
