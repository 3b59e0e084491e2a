#include "editor/param_printout.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <algorithm>
#include <filesystem>

#include "editor/print_texts.h"
#include "editor/wizard.h"
#include "ui/print_progress_dialog.h"

namespace {

ParameterPrintHooks& Hooks() {
    static ParameterPrintHooks hooks;
    return hooks;
}

// The topmost window above `w` (the main window for the wizard's dialogs).
QWidget* MainWindowOf(QWidget* w) {
    while (w != nullptr && w->parentWidget() != nullptr)
        w = w->parentWidget();
    return w;
}

// A document printed to a file is written under a temporary name in the same folder and
// renamed when complete, so that Cancel or a failure never leaves a partial file.
QString TemporaryOutputName(const QString& target) {
    const QFileInfo info(target);
    return info.dir().filePath(
        QString("~%1.%2").arg(QCoreApplication::applicationPid()).arg(info.fileName()));
}

std::filesystem::path PathOf(const QString& name) {
    const QByteArray utf8 = name.toUtf8();
    return std::filesystem::path(
        std::u8string(reinterpret_cast<const char8_t*>(utf8.constData()), utf8.size()));
}

// Puts the finished document in place of any earlier file in one step.
bool ReplaceFile(const QString& from, const QString& to) {
    std::error_code ec;
    std::filesystem::rename(PathOf(from), PathOf(to), ec);
    return !ec;
}

class PagePainter {
  public:
    PagePainter(QPainter& painter, const std::vector<PrintedParam>& list, int modelIndex, int cw,
                int lh, const PrintPageMetrics& metrics)
        : painter_(painter),
          list_(list),
          modelIndex_(modelIndex),
          cw_(cw),
          lh_(lh),
          metrics_(metrics),
          ascent_(painter.fontMetrics().ascent()) {}

    // Page p (from 0): headings, its lines, the footer.
    void Draw(int p) {
        const int headY = 3 * lh_;
        Text(19 * cw_, headY, QString::fromUtf8("파라메타명"));
        Text(35 * cw_, headY, QString::fromUtf8("조절기설정치"));
        Text(51 * cw_, headY, QString::fromUtf8("파라메타 설정범위"));
        const int L = metrics_.linesPerPage;
        for (int r = 0; r < L && p * L + r < static_cast<int>(list_.size()); ++r) {
            const PrintedParam& item = list_[p * L + r];
            const int y = (r + 5) * lh_;
            Text(19 * cw_, y, QString::fromStdString(item.mnemonic));
            Text(35 * cw_, y, QString::fromStdString(PrintValueText(item.index, item.entry)));
            Text(51 * cw_, y, QString::fromStdString(PrintRangeText(item.index, item.entry)));
        }
        const QString footer = QString::fromStdString(PrintFooter(modelIndex_, p));
        const int width = painter_.fontMetrics().horizontalAdvance(footer);
        Text(metrics_.charsPerLine * cw_ / 2 - width / 2, L * lh_ + 6 * lh_, footer);
    }

  private:
    // Text whose cell starts at (x, y): the top of the line, not its baseline.
    void Text(int x, int y, const QString& text) { painter_.drawText(x, y + ascent_, text); }

    QPainter& painter_;
    const std::vector<PrintedParam>& list_;
    int modelIndex_, cw_, lh_;
    PrintPageMetrics metrics_;
    int ascent_;
};

}  // namespace

void SetParameterPrintHooks(ParameterPrintHooks hooks) {
    Hooks() = std::move(hooks);
}

bool PrintParameters(AppState& state, QWidget* owner) {
    const ParamSet& set = state.params;
    QPrinter printer(QPrinter::HighResolution);
    printer.setCopyCount(1);
    printer.setCollateCopies(true);
    QWidget* mainWindow = MainWindowOf(owner);
    printer.setDocName(mainWindow != nullptr ? mainWindow->windowTitle().left(3) : QString());
    bool chosen = false;
    if (Hooks().choosePrinter) {
        chosen = Hooks().choosePrinter(printer);
    } else {
        QPrintDialog dialog(&printer, owner);
        dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
        dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
        dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
        chosen = dialog.exec() == QDialog::Accepted;
    }
    if (!chosen)
        return true;
    const std::vector<PrintedParam> list = PrintedParamList(set);
    if (list.empty())
        return true;

    // Copies are made here, page by page or document by document, so the printer is asked
    // for one copy only (a driver that also made copies would multiply them).
    const int copies = std::max(1, printer.copyCount());
    const bool collate = printer.collateCopies();
    printer.setCopyCount(1);
    const QString target = printer.outputFileName();
    const QString temporary = target.isEmpty() ? QString() : TemporaryOutputName(target);
    if (!temporary.isEmpty())
        printer.setOutputFileName(temporary);

    ui::PrintProgressDialog progress(owner);
    progress.Start();
    QPainter painter;
    bool failed = !painter.begin(&printer);  // starts the document and its first page
    if (!failed && progress.ContinuePrinting()) {
        const int baseHeight = QFontMetrics(painter.font(), &printer).height();
        QFont font;
        font.setFamilies(
            {QString::fromUtf8("굴림"), "Gulim", "DejaVu Sans", "NanumGothic", "Sans Serif"});
        font.setPixelSize(std::max(1, static_cast<int>(0.8 * baseHeight)));
        font.setWeight(QFont::Normal);
        painter.setFont(font);
        const QFontMetrics fm(painter.font(), &printer);
        const int cw = std::max(1, fm.averageCharWidth());
        const int lh = std::max(1, fm.height() + std::max(0, fm.leading()));
        PrintPageMetrics metrics = ComputePrintPageMetrics(printer.width(), printer.height(), cw,
                                                           lh, static_cast<int>(list.size()));
        if (Hooks().linesPerPage > 0) {
            metrics.linesPerPage = Hooks().linesPerPage;
            metrics.pages =
                (static_cast<int>(list.size()) + metrics.linesPerPage - 1) / metrics.linesPerPage;
        }
        PagePainter pages(painter, list, set.ModelIndex, cw, lh, metrics);

        // Collated: the whole document once per copy. Uncollated: each page copies times.
        const int total = metrics.pages * copies;
        for (int n = 0; n < total && !failed; ++n) {
            const int page = collate ? n % metrics.pages : n / copies;
            if (n > 0 && !printer.newPage()) {
                failed = true;
                break;
            }
            pages.Draw(page);
            if (!progress.ContinuePrinting())
                break;
        }
    }
    const bool cancelled = progress.Cancelled();
    if ((failed || cancelled) && painter.isActive())
        printer.abort();
    if (painter.isActive() && !painter.end())
        failed = true;
    if (!temporary.isEmpty()) {
        if (!failed && !cancelled && !ReplaceFile(temporary, target))
            failed = true;
        QFile::remove(temporary);
    }
    progress.Finish();
    return !failed && !cancelled;
}

void RegisterParameterPrintout() {
    RegisterParameterPrinter(
        [](AppState& state, QWidget* owner) { return PrintParameters(state, owner); });
}
