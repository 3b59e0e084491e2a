// Main window of graph-viewer ("TK Graph Viewer"): menu "TkGpMainMenu", opening of a
// recording with its checks, the graph, the settings dialogs, the scroll tool, printing and
// the About box.
#pragma once

#include <QMainWindow>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "viewer/csv_export.h"
#include "viewer/readout.h"
#include "viewer/viewer_document.h"

class QAction;
class QPrinter;
class ScrollTool;

// The graph of the open recording. With the mouse over the plot it shows a readout: a thin
// line at the nearest drawn point and a box with that sample's date, time and the values of
// the shown channels. The readout is drawn over the graph only on the screen; it is not part
// of the graph's drawing and so never printed.
class GraphCanvas : public QWidget {
    Q_OBJECT
  public:
    GraphCanvas(const ViewerDocument& doc, QWidget* parent);

    bool ReadoutShown() const { return readoutPoint_ >= 0 && !doc_.Points().Empty(); }
    // The drawn point the readout is at (the last point when the view has become shorter).
    std::int64_t ReadoutPoint() const;
    void SetReadoutPoint(std::int64_t point);
    void HideReadout();
    // What the readout box shows now; nothing while it is hidden.
    std::optional<Readout> CurrentReadout() const;
    // The area the readout paints over the graph (its line and its box); empty when hidden.
    QRect ReadoutArea() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    struct ReadoutShape {
        QRect line;
        QRect box;
        Readout readout;
    };
    std::optional<ReadoutShape> Shape() const;

    const ViewerDocument& doc_;
    std::int64_t readoutPoint_ = -1;
};

class ViewerWindow : public QMainWindow {
    Q_OBJECT
  public:
    struct Options {
        int screenWidth = 0;  // 0: the primary screen's width
        QString startDir;     // empty: the current folder
    };
    explicit ViewerWindow(const Options& options);
    ViewerWindow() : ViewerWindow(Options{}) {}
    ~ViewerWindow() override;

    // How the register file is chosen; returns an empty text when the user cancels.
    using FileChooser = std::function<QString(GraphKind kind, const QString& initialFolder)>;
    void SetFileChooser(FileChooser chooser) { fileChooser_ = std::move(chooser); }
    // How the CSV file of File > Export CSV... is chosen, starting from `suggested`; returns
    // an empty text when the user cancels.
    using CsvFileChooser = std::function<QString(const QString& suggested)>;
    void SetCsvFileChooser(CsvFileChooser chooser) { csvFileChooser_ = std::move(chooser); }
    // How the printer is chosen; returns false when the user cancels the print dialog.
    using PrinterChooser = std::function<bool(QPrinter& printer)>;
    void SetPrinterChooser(PrinterChooser chooser) { printerChooser_ = std::move(chooser); }

    // The menu commands.
    void OpenRecording(GraphKind kind);
    // Opens the recording at `path` with every check and message of File > Open; the menu
    // commands, the command line and a dropped file all open through here. False when the
    // file was refused (the recording shown before stays).
    bool OpenRecordingFile(const QString& path, GraphKind kind);
    // The kind of a register file by its extension (.GRS or .GRT, in any case).
    static std::optional<GraphKind> KindOfFile(const QString& path);
    // Opens the first argument after the program name, if any: a .GRS or .GRT file.
    void OpenFromArguments(const QStringList& arguments);
    void ShowSettings();
    void ToggleScrollTool();
    void Print();
    void ShowAbout();
    // File > Export CSV...: the whole recording as a CSV file; a recording of many samples
    // shows a progress box whose Cancel stops the export and leaves no file.
    CsvExportResult ExportCsv();
    // Prints the view on one page; false when the print could not be made or was cancelled.
    // Cancelling the print dialog is not a failure.
    bool PrintView();

    const ViewerDocument& Document() const { return doc_; }
    ScrollTool* ScrollToolWindow() const { return scrollTool_; }
    GraphCanvas* Canvas() const { return canvas_; }
    QAction* PrintAction() const { return print_; }
    QAction* ExportCsvAction() const { return exportCsv_; }
    QAction* SettingsAction() const { return settings_; }
    QAction* ScrollToolAction() const { return scrollAction_; }
    const QString& StartDir() const { return startDir_; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    // The keys that scroll the view from the main window; true when the key was used.
    bool HandleViewKey(QKeyEvent* event);
    // Moves the readout by `step` drawn points; at the edge of the view the view scrolls.
    void MoveReadout(int step);
    void CreateScrollTool();
    void OnScroll(ScrollRequest request, qint64 thumb);
    QString ChooseFile(GraphKind kind);

    ViewerScreen screen_;
    ViewerDocument doc_;
    QString startDir_;
    GraphCanvas* canvas_ = nullptr;
    ScrollTool* scrollTool_ = nullptr;
    QAction* print_ = nullptr;
    QAction* exportCsv_ = nullptr;
    QAction* settings_ = nullptr;
    QAction* scrollAction_ = nullptr;
    FileChooser fileChooser_;
    PrinterChooser printerChooser_;
    CsvFileChooser csvFileChooser_;
};
