/*
 * Builds the viewer's main window and the canvas that draws the open recording. The window owns
 * the ViewerDocument and routes each user action into it. Opening by menu, command line or drop
 * goes through OpenRecordingFile; scrolling from the tool or the keys goes through OnScroll;
 * settings go through the dialog. After each of these the window asks the canvas to repaint. The
 * canvas only reads the document: it paints the graph, follows the mouse to pick a readout point,
 * and draws the readout line and box over the graph. Printing and CSV export work from the
 * document's path and range and show progress, and they use the replaceable choosers when these
 * are set.
 */
#include "viewer/viewer_window.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QUrl>
#include <QVBoxLayout>

#include "ui/message_box.h"
#include "ui/print_progress_dialog.h"
#include "viewer/about_box.h"
#include "viewer/graph_drawing.h"
#include "viewer/graph_settings_dialog.h"
#include "viewer/scroll_tool.h"

namespace {

// Without a primary screen the width 1024 is used, which ChooseViewerScreen treats like any width
// other than 640 or 800.
int PrimaryScreenWidth() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() : 1024;
}

// "WaitDlg": shown while a recording is read.
class WaitDialog : public QDialog {
  public:
    explicit WaitDialog(QWidget* owner) : QDialog(owner) {
        setObjectName("WaitDlg");
        setWindowTitle("Waiting .........");
        auto* layout = new QVBoxLayout(this);
        for (const char* line : {"Reading File ........", "Wait a Moment Please !"}) {
            auto* label = new QLabel(line, this);
            label->setAlignment(Qt::AlignCenter);
            layout->addWidget(label);
        }
        // Modeless, so it can be shown and painted while the same thread reads the file.
        setModal(false);
    }
};

}  // namespace

GraphCanvas::GraphCanvas(const ViewerDocument& doc, QWidget* parent) : QWidget(parent), doc_(doc) {
    setObjectName("graphCanvas");
    setAccessibleName("Graph");
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    setMouseTracking(true);
    const ViewerScreen& s = doc.Screen();
    // The minimum size leaves room past the plot's right edge and below its 0 % line; a smaller
    // window makes the scroll area scroll instead of clipping the plot.
    setMinimumSize(s.plotRight + 30, s.plotBottom + 75);
}

void GraphCanvas::paintEvent(QPaintEvent*) {
    if (!doc_.Loaded())
        return;
    QPainter painter(this);
    DrawParams params;
    params.font = ScreenGraphFont();
    DrawGraphView(painter, doc_, params);

    // While a readout is shown, each paint reads its sample from the register file again through
    // Shape and MakeReadout.
    const auto shape = Shape();
    if (!shape)
        return;
    painter.setPen(QPen(FromColorRef(0x404040), 0, Qt::SolidLine));
    painter.drawLine(shape->line.topLeft(), shape->line.bottomLeft());
    painter.setPen(QPen(FromColorRef(0x7F7F7F), 0, Qt::SolidLine));
    painter.setBrush(QColor(255, 255, 255, 235));
    // The rectangle is shrunk by one pixel so that its outline falls inside the box and not one
    // pixel past it.
    painter.drawRect(shape->box.adjusted(0, 0, -1, -1));
    painter.setFont(ScreenGraphFont());
    const QFontMetrics fm(painter.font());
    // The first baseline lies 4 pixels below the box top plus the font ascent; each following line
    // sits one font height lower.
    int y = shape->box.top() + 4 + fm.ascent();
    painter.setPen(Qt::black);
    painter.drawText(shape->box.left() + 5, y, QString::fromStdString(shape->readout.dateTime));
    // Names on the left, values right-aligned in a column of their own.
    for (const ReadoutLine& line : shape->readout.lines) {
        y += fm.height();
        painter.setPen(FromColorRef(line.colour));
        const QString value = QString::fromStdString(line.value);
        painter.drawText(shape->box.left() + 5, y, QString::fromStdString(line.name));
        // The value's x is the box's right edge minus 5 and minus the value's width, so all values
        // end at the same column.
        painter.drawText(shape->box.right() - 5 - fm.horizontalAdvance(value), y, value);
    }
}

std::optional<GraphCanvas::ReadoutShape> GraphCanvas::Shape() const {
    // A readoutPoint_ below 0 means the readout is hidden.
    if (readoutPoint_ < 0)
        return std::nullopt;
    auto readout = MakeReadout(doc_, ReadoutPoint());
    if (!readout)
        return std::nullopt;
    const ViewerScreen& screen = doc_.Screen();
    const int top = 50, bottom = screen.plotBottom;
    const int x = int(PointX(doc_.Range(), readout->point));
    const QFontMetrics fm(ScreenGraphFont());
    int names = 0, values = 0;
    for (const ReadoutLine& line : readout->lines) {
        names = std::max(names, fm.horizontalAdvance(QString::fromStdString(line.name)));
        values = std::max(values, fm.horizontalAdvance(QString::fromStdString(line.value)));
    }
    // The width is the wider of the date/time text and the name column plus two spaces plus the
    // value column, plus 11 for the padding: date 120, names 30, spaces 8, values 50 gives
    // max(120, 88) + 11 = 131.
    const int width = std::max(fm.horizontalAdvance(QString::fromStdString(readout->dateTime)),
                               names + fm.horizontalAdvance("  ") + values) +
                      11;
    // One line for the date and time plus one per shown channel, with 8 pixels of padding.
    const int height = fm.height() * int(1 + readout->lines.size()) + 8;
    // Beside the line, on its left where the right side has no room.
    int left = x + 8;
    // The box's right end is checked against plotRight: on the default screen, with plotRight 950,
    // width 131 and x 900, x + 8 + 131 = 1039 is too far, so the box starts at 900 - 8 - 131 =
    // 761.
    if (left + width > screen.plotRight)
        left = x - 8 - width;
    return ReadoutShape{QRect(x, top, 1, bottom - top + 1), QRect(left, top + 6, width, height),
                        std::move(*readout)};
}

std::int64_t GraphCanvas::ReadoutPoint() const {
    if (readoutPoint_ < 0)
        return -1;
    // After a reload with fewer points, the stored point is capped at the last one; with no points
    // at all the result is -1 and no readout is made.
    return std::min<std::int64_t>(readoutPoint_, std::int64_t(doc_.Points().Count()) - 1);
}

void GraphCanvas::SetReadoutPoint(std::int64_t point) {
    // The canvas repaints only on a change, so moves within one point's column cost no repaint.
    if (point == readoutPoint_)
        return;
    readoutPoint_ = point;
    update();
}

void GraphCanvas::HideReadout() {
    SetReadoutPoint(-1);
}

std::optional<Readout> GraphCanvas::CurrentReadout() const {
    const auto shape = Shape();
    if (!shape)
        return std::nullopt;
    return shape->readout;
}

QRect GraphCanvas::ReadoutArea() const {
    const auto shape = Shape();
    return shape ? shape->line.united(shape->box) : QRect();
}

void GraphCanvas::mouseMoveEvent(QMouseEvent* event) {
    // Over the plot (its frame and a few pixels around it) the readout follows the mouse.
    const ViewerScreen& screen = doc_.Screen();
    const QPoint at = event->position().toPoint();
    // Outside this area the point is -1, which hides the readout.
    const bool overPlot = doc_.Loaded() && at.x() >= 45 && at.x() <= screen.plotRight + 5 &&
                          at.y() >= 40 && at.y() <= screen.plotBottom + 10;
    // NearestPoint also gives -1 when no points are loaded.
    const std::int64_t point =
        overPlot ? NearestPoint(doc_.Range(), std::int64_t(doc_.Points().Count()), at.x()) : -1;
    SetReadoutPoint(point);
    QWidget::mouseMoveEvent(event);
}

void GraphCanvas::leaveEvent(QEvent* event) {
    HideReadout();
    QWidget::leaveEvent(event);
}

// A positive screenWidth in the options takes precedence over the primary screen's width. doc_ is
// built from screen_, so screen_ must be declared before doc_ in the class for this order of
// construction to hold.
ViewerWindow::ViewerWindow(const Options& options)
    : screen_(
          ChooseViewerScreen(options.screenWidth > 0 ? options.screenWidth : PrimaryScreenWidth())),
      doc_(screen_),
      startDir_(options.startDir.isEmpty() ? QDir::currentPath() : options.startDir) {
    setObjectName("TK Graph Viewer");
    setWindowTitle("TK Graph Viewer");

    QMenuBar* bar = menuBar();
    bar->setObjectName("TkGpMainMenu");
    QMenu* file = bar->addMenu("&File");
    QMenu* open = file->addMenu("&Open ....");
    QAction* openSingle = open->addAction("Open &Single Monitoring");
    openSingle->setObjectName("OpenSingleMonitoring");
    QAction* openTrend = open->addAction("Open &Trending");
    openTrend->setObjectName("OpenTrending");
    print_ = file->addAction("&Print");
    print_->setObjectName("Print");
    exportCsv_ = file->addAction("&Export CSV...");
    exportCsv_->setObjectName("ExportCsv");
    file->addSeparator();
    QAction* exit = file->addAction("E&xit");
    exit->setObjectName("Exit");
    QMenu* view = bar->addMenu("&View");
    settings_ = view->addAction("&Set Graph Viewer");
    settings_->setObjectName("SetGraphViewer");
    QMenu* tool = bar->addMenu("&Tool");
    scrollAction_ = tool->addAction("Graph &Scroll Tool");
    scrollAction_->setObjectName("GraphScrollTool");
    scrollAction_->setCheckable(true);
    QAction* about = bar->addAction("&About");
    about->setObjectName("About");

    // Nothing to print, set or scroll until a recording is open.
    print_->setEnabled(false);
    // These four actions are enabled only by a successful open; a failed open keeps the previous
    // recording and leaves them as they were.
    exportCsv_->setEnabled(false);
    settings_->setEnabled(false);
    scrollAction_->setEnabled(false);

    connect(openSingle, &QAction::triggered, this, [this] { OpenRecording(GraphKind::Single); });
    connect(openTrend, &QAction::triggered, this, [this] { OpenRecording(GraphKind::Trend); });
    connect(print_, &QAction::triggered, this, &ViewerWindow::Print);
    connect(exportCsv_, &QAction::triggered, this, &ViewerWindow::ExportCsv);
    connect(exit, &QAction::triggered, this, &QWidget::close);
    connect(settings_, &QAction::triggered, this, &ViewerWindow::ShowSettings);
    connect(scrollAction_, &QAction::triggered, this, &ViewerWindow::ToggleScrollTool);
    connect(about, &QAction::triggered, this, &ViewerWindow::ShowAbout);

    // The recordings' default folders below the start folder.
    QDir(startDir_).mkpath("SGRAPH");
    // mkpath leaves a folder that already exists as it is.
    QDir(startDir_).mkpath("TGRAPH");

    canvas_ = new GraphCanvas(doc_, this);
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(canvas_);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    setCentralWidget(scroll);
    // The keys that scroll the view work wherever the focus is in the main window.
    canvas_->setFocusPolicy(Qt::StrongFocus);
    // The canvas, the scroll area and its viewport each get the filter, since a key press goes to
    // whichever of them has the focus.
    canvas_->installEventFilter(this);
    scroll->installEventFilter(this);
    scroll->viewport()->installEventFilter(this);
    setAcceptDrops(true);
}

ViewerWindow::~ViewerWindow() = default;

QString ViewerWindow::ChooseFile(GraphKind kind) {
    const bool single = kind == GraphKind::Single;
    const QString folder = QDir(startDir_).filePath(single ? "SGRAPH" : "TGRAPH");
    // When set, fileChooser_ replaces the dialog completely; an empty answer counts as a cancel.
    if (fileChooser_)
        return fileChooser_(kind, folder);
    QFileDialog dialog(this, single ? "Open Single Monitoring" : "Open Trending", folder);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(single ? "Register File (*.GRS)" : "Register File (*.GRT)");
    dialog.setDefaultSuffix(single ? "GRS" : "GRT");
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

void ViewerWindow::OpenRecording(GraphKind kind) {
    QDir::setCurrent(startDir_);
    const QString path = ChooseFile(kind);
    if (path.isEmpty())
        return;
    OpenRecordingFile(path, kind);
}

bool ViewerWindow::OpenRecordingFile(const QString& path, GraphKind kind) {
    ui::WidgetMessageSink sink(this);
    // encodeName turns the path into the local file system's 8-bit form for the std::string
    // reader; on failure Open has already shown its messages and the window stays as it was.
    if (!doc_.Open(QFile::encodeName(path).toStdString(), kind, sink))
        return false;

    print_->setEnabled(true);
    exportCsv_->setEnabled(true);
    settings_->setEnabled(true);
    scrollAction_->setEnabled(true);
    // The title shows only the file name, without its folder.
    setWindowTitle(QString("TK Graph Viewer : %1").arg(QFileInfo(path).fileName()));

    // processEvents with user input excluded lets the wait box paint before the blocking read,
    // without letting clicks reach the window in the meantime.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    {
        WaitDialog wait(this);
        wait.show();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        doc_.PrepareFirstView(sink);
    }
    // The wait box has closed at the end of its scope before the cursor comes back.
    QApplication::restoreOverrideCursor();
    canvas_->update();

    // The scroll tool is shown after every open, over the new recording.
    scrollAction_->setChecked(true);
    // CreateScrollTool deletes any tool left from the previous recording, so the new tool gets the
    // new total and position.
    CreateScrollTool();
    return true;
}

std::optional<GraphKind> ViewerWindow::KindOfFile(const QString& path) {
    const QString suffix = QFileInfo(path).suffix();
    // The match ignores case, so ".grs" opens as single monitoring too.
    if (suffix.compare("GRS", Qt::CaseInsensitive) == 0)
        return GraphKind::Single;
    if (suffix.compare("GRT", Qt::CaseInsensitive) == 0)
        return GraphKind::Trend;
    return std::nullopt;
}

void ViewerWindow::OpenFromArguments(const QStringList& arguments) {
    // Argument 0 is the program; only the first argument after it is used.
    if (arguments.size() < 2 || arguments.at(1).isEmpty())
        return;
    // A relative name is taken from the folder the program was started in.
    const QString path = QDir(startDir_).absoluteFilePath(arguments.at(1));
    const auto kind = KindOfFile(path);
    if (!kind) {
        // An unknown suffix gets the same message as an unreadable file.
        ui::ShowMessage(this, MsgIcon::Error, "File Open Error!", "Could Not Read File !");
        return;
    }
    OpenRecordingFile(path, *kind);
}

namespace {

// The one local .GRS or .GRT file of a drag, or an empty text.
QString DroppedRecording(const QMimeData* mime) {
    // Exactly one URL must be dragged; a drag of several files is refused.
    if (!mime || !mime->hasUrls() || mime->urls().size() != 1)
        return {};
    const QUrl url = mime->urls().first();
    if (!url.isLocalFile())
        return {};
    const QString path = url.toLocalFile();
    return ViewerWindow::KindOfFile(path) ? path : QString();
}

}  // namespace

void ViewerWindow::dragEnterEvent(QDragEnterEvent* event) {
    // A drag that is not accepted gets no drop.
    if (!DroppedRecording(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void ViewerWindow::dropEvent(QDropEvent* event) {
    const QString path = DroppedRecording(event->mimeData());
    if (path.isEmpty())
        return;
    event->acceptProposedAction();
    // KindOfFile cannot come back empty here, since DroppedRecording returns a path only when it
    // has a kind.
    OpenRecordingFile(path, *KindOfFile(path));
}

bool ViewerWindow::HandleViewKey(QKeyEvent* event) {
    if (!doc_.Loaded() ||
        (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    const int key = event->key();
    // While the readout is shown, Left and Right move the readout by one point instead of the
    // view; the other keys still scroll.
    if ((key == Qt::Key_Left || key == Qt::Key_Right) && canvas_->ReadoutShown()) {
        MoveReadout(key == Qt::Key_Left ? -1 : 1);
        return true;
    }
    const auto request = ScrollTool::KeyRequest(key);
    if (!request)
        return false;
    // The first sample goes along as the thumb, but key requests never use it.
    OnScroll(*request, doc_.Range().first);
    return true;
}

void ViewerWindow::MoveReadout(int step) {
    const std::int64_t count = std::int64_t(doc_.Points().Count());
    const std::int64_t next = canvas_->ReadoutPoint() + step;
    if (next >= 0 && next < count) {
        canvas_->SetReadoutPoint(next);
        return;
    }
    // At the edge of the view the view moves on by one drawn point, while the recording has
    // more samples on that side; the readout stays at the edge and so shows the next one.
    const ViewRange& range = doc_.Range();
    // With first 0, gap 2 and 500 points, point 500 would be sample 1000; if the recording is
    // longer, LineRight moves the view on by gap samples, one drawn point, while the readout stays
    // at point 499, which now shows the next sample.
    if (step < 0 && range.first > 0)
        OnScroll(ScrollRequest::LineLeft, range.first);
    else if (step > 0 && count > 0 && SampleOfPoint(range, count) < doc_.Total())
        OnScroll(ScrollRequest::LineRight, range.first);
}

void ViewerWindow::keyPressEvent(QKeyEvent* event) {
    if (!HandleViewKey(event))
        QMainWindow::keyPressEvent(event);
}

bool ViewerWindow::eventFilter(QObject* watched, QEvent* event) {
    // The scroll area around the graph would use the arrows and page keys to move itself.
    if (event->type() == QEvent::KeyPress && HandleViewKey(static_cast<QKeyEvent*>(event)))
        return true;
    return QMainWindow::eventFilter(watched, event);
}

void ViewerWindow::CreateScrollTool() {
    // Deleting a null pointer does nothing, so the first call also works; a later call replaces
    // the old tool.
    delete scrollTool_;
    scrollTool_ = new ScrollTool(this);
    scrollTool_->SetRange(doc_.Total(), doc_.Range().first);
    connect(scrollTool_, &ScrollTool::ScrollRequested, this, &ViewerWindow::OnScroll);
    // The handler defers the deletion, because Closed comes from inside the tool's own closeEvent
    // and freeing it there would free the object mid-call.
    connect(scrollTool_, &ScrollTool::Closed, this, [this] {
        scrollAction_->setChecked(false);
        scrollTool_->deleteLater();
        scrollTool_ = nullptr;
    });
    // The tool is placed 40 pixels below the window's top edge at its horizontal middle, in screen
    // coordinates.
    scrollTool_->move(mapToGlobal(QPoint(width() / 2, 40)));
    scrollTool_->show();
}

void ViewerWindow::ToggleScrollTool() {
    if (scrollTool_) {
        scrollAction_->setChecked(false);
        // The call comes from the menu action, not from one of the tool's own handlers, so the
        // tool can be deleted at once.
        delete scrollTool_;
        scrollTool_ = nullptr;
    } else if (doc_.Loaded()) {
        scrollAction_->setChecked(true);
        CreateScrollTool();
    }
}

void ViewerWindow::OnScroll(ScrollRequest request, qint64 thumb) {
    ui::WidgetMessageSink sink(this);
    const bool done = doc_.Scroll(request, thumb, sink);
    // The bar is set back after every request, refused ones too, so a thumb moved where the view
    // cannot go returns to the view's real first sample.
    if (scrollTool_)
        scrollTool_->SetPosition(doc_.Range().first);
    if (done)
        canvas_->update();
}

void ViewerWindow::ShowSettings() {
    if (!doc_.Loaded())
        return;
    GraphSettingsDialog dialog(doc_, this);
    // The dialog's accept has already applied the settings to the document; the window only moves
    // the scroll tool to the new first sample and repaints.
    if (dialog.exec() == QDialog::Accepted) {
        if (scrollTool_)
            scrollTool_->SetPosition(doc_.Range().first);
        canvas_->update();
    }
}

void ViewerWindow::ShowAbout() {
    AboutBox box(this);
    box.exec();
}

CsvExportResult ViewerWindow::ExportCsv() {
    if (!doc_.Loaded())
        return CsvExportResult::ReadFailed;
    const QFileInfo recording(QFile::decodeName(doc_.Path().c_str()));
    // The suggested file sits beside the recording with its base name and ".csv": "/data/A1.GRS"
    // gives "/data/A1.csv".
    const QString suggested = recording.dir().filePath(recording.completeBaseName() + ".csv");
    QString path;
    if (csvFileChooser_) {
        // When set, csvFileChooser_ replaces the save dialog; an empty answer counts as a cancel.
        path = csvFileChooser_(suggested);
    } else {
        QFileDialog dialog(this, "Export CSV", recording.absolutePath());
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilter("CSV File (*.csv)");
        dialog.setDefaultSuffix("csv");
        dialog.selectFile(suggested);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            path = dialog.selectedFiles().first();
    }
    if (path.isEmpty())
        return CsvExportResult::Cancelled;

    // Small recordings are written before a box could be read; large ones show progress.
    constexpr std::int64_t kProgressFrom = 20000;
    std::unique_ptr<QProgressDialog> box;
    // From 20000 samples up a progress box is shown; below that only the wait cursor.
    if (doc_.Total() >= kProgressFrom) {
        box =
            std::make_unique<QProgressDialog>("Writing CSV File ........", "Cancel", 0, 1000, this);
        box->setObjectName("ExportProgress");
        box->setWindowTitle("Export CSV");
        box->setWindowModality(Qt::WindowModal);
        box->setMinimumDuration(0);
        box->setAutoClose(false);
        box->setAutoReset(false);
        box->setValue(0);
    } else {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    // Without a box the callback always says go on. With one, progress runs from 0 to 1000, so
    // 5000 of 20000 shows 250. processEvents keeps the box working, and the callback returns false
    // once Cancel is pressed.
    const auto progress = [&box](std::int64_t done, std::int64_t total) {
        if (!box)
            return true;
        box->setValue(total > 0 ? int(done * 1000 / total) : 1000);
        QCoreApplication::processEvents();
        return !box->wasCanceled();
    };
    const CsvExportResult result = ExportRecordingCsv(
        doc_.Path(), CsvChannelsOf(doc_), QFile::encodeName(path).toStdString(), progress);
    // Each branch undoes only what it set up: the box is closed, or the wait cursor is restored.
    if (box)
        box.reset();
    else
        QApplication::restoreOverrideCursor();
    // A cancelled or finished export shows no message; only read and write failures do.
    if (result == CsvExportResult::ReadFailed)
        ui::ShowMessage(this, MsgIcon::Error, "File Open Error!", "Could Not Read File !");
    else if (result == CsvExportResult::WriteFailed)
        ui::ShowMessage(this, MsgIcon::Error, "Export Error !", "Could Not Write File !");
    return result;
}

void ViewerWindow::Print() {
    if (!PrintView())
        ui::ShowMessage(this, MsgIcon::Exclamation, "Print Error !", "Could Not Print File !");
}

bool ViewerWindow::PrintView() {
    if (!doc_.Loaded())
        return false;
    QPrinter printer(QPrinter::HighResolution);
    printer.setCopyCount(1);
    printer.setCollateCopies(true);
    printer.setDocName("Print3: Printing");
    bool chosen = false;
    if (printerChooser_) {
        chosen = printerChooser_(printer);
    } else {
        QPrintDialog dialog(&printer, this);
        // The dialog offers no print-selection option.
        dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
        chosen = dialog.exec() == QDialog::Accepted;
    }
    // Cancelling the printer choice counts as success, so Print shows no error for it.
    if (!chosen) {
        canvas_->update();
        return true;
    }

    ui::PrintProgressDialog progress(this);
    progress.Start();
    QPainter painter;
    bool ok = painter.begin(&printer);  // starts the document and its first page
    if (ok && progress.ContinuePrinting()) {
        const int pageWidth = printer.width(), pageHeight = printer.height();
        DrawParams params;
        // Whole-number enlargement; a page smaller than the canvas is drawn at scale 1.
        params.sx = std::max(1, pageWidth / screen_.printCanvasWidth);
        params.sy = std::max(1, pageHeight / screen_.printCanvasHeight);
        params.ox = screen_.printOffsetX;
        params.oy = screen_.printOffsetY;
        params.font.setFamilies({QString::fromUtf8("돋움"), "NanumGothic", "Sans Serif"});
        // The pixel size is 80 % of the line height of the painter's default font at the printer's
        // resolution, and at least 1.
        params.font.setPixelSize(
            std::max(1, int(0.8 * QFontMetrics(painter.font(), &printer).height())));
        DrawGraphView(painter, doc_, params);
    }
    // ContinuePrinting is asked again after the drawing, so a cancel pressed while drawing is
    // caught too.
    const bool cancelled = !progress.ContinuePrinting();
    if (cancelled && painter.isActive())
        printer.abort();
    if (painter.isActive())
        ok = painter.end() && ok;
    // When printing to a file, the partial file of a cancelled job is removed.
    if (cancelled && !printer.outputFileName().isEmpty())
        QFile::remove(printer.outputFileName());
    progress.Finish();
    canvas_->update();
    // A cancel during printing also returns false, so Print then shows its message.
    return ok && !cancelled;
}
