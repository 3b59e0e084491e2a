// "TrendSetDlg" ("Set Trend Data"): the trend's title, sampling time and ten channel rows,
// Open/Save of ".TRD" files, and the OK sequence that validates the rows, offers to save
// the setup, asks whether to run the trend and lets the user name a recording.
#pragma once

#include <QColor>
#include <QDialog>
#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <string>

#include "ui/colour_ref.h"
#include "trend/trend_settings.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

class TrendSetDlg : public QDialog {
    Q_OBJECT
  public:
    // `settings` is the program's one trend setup: reset to the defaults now, filled with the
    // validated rows on OK. The file dialogs start in `trendFolder` (".TRD") and
    // `graphFolder` (the recording); `mainWindow` owns the message boxes.
    TrendSetDlg(TrendSettings& settings, std::string trendFolder, std::string graphFolder,
                QWidget* mainWindow);

    // After OK: whether the trend is to run, and the recording chosen (empty: none).
    bool RunRequested() const { return runRequested_; }
    const std::string& RecordPath() const { return recordPath_; }
    bool SetupModified() const { return setupModified_; }

    struct FileRequest {
        bool save = false;
        QString title;
        QString filter;
        QString defaultSuffix;
        QString folder;
        QString selected;  // file name offered first (may be empty)
    };
    // Test hooks: they answer the file dialogs (empty = cancelled) and the colour chooser
    // (nothing = cancelled) instead of showing them. Empty functions show the real ones.
    using FileHook = std::function<QString(const FileRequest&)>;
    static void SetFileHook(FileHook hook);
    using ColourChooser = std::function<std::optional<QColor>(const QColor& initial, QWidget*)>;
    static void SetColourChooser(ColourChooser chooser);

  public slots:
    void accept() override;

  private:
    struct Row {
        QCheckBox* onOff = nullptr;
        QLineEdit* address = nullptr;
        QLineEdit* contents = nullptr;
        QLineEdit* registerNo = nullptr;
        QLineEdit* frLow = nullptr;
        QLineEdit* frHigh = nullptr;
        QLineEdit* dot = nullptr;
        QPushButton* colour = nullptr;
    };

    void Fill();
    void ShowColour(int row);
    void ChooseColour(int row);
    void UpdateRowEnabling(int row);
    // Validates the controls into the settings; shows the failing entry's message.
    bool Validate();
    // Runs the save dialog of the setup and saves; true when a name was chosen.
    bool OfferSave();
    void OpenFile();
    void SaveFile();
    QString RunFileDialog(const FileRequest& request);

    TrendSettings& settings_;
    std::string trendFolder_;
    std::string graphFolder_;
    QWidget* mainWindow_;
    std::array<std::uint32_t, kTrendRows> colours_{};
    bool setupModified_ = false;
    bool runRequested_ = false;
    std::string recordPath_;
    QString trdPath_;  // the last ".TRD" file used

    QLineEdit* title_ = nullptr;
    QLineEdit* sampling_ = nullptr;
    std::array<Row, kTrendRows> rows_{};
};

