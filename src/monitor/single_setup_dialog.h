// "SingleMoniConfigDlg" ("Set Single Monitoring"): the setup of a single monitoring run, its
// .SNG file, and the questions that lead to a run with or without a graph recording.
#pragma once

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <string>

#include "ui/colour_ref.h"
#include "monitor/single_setup.h"

// A file dialog of single monitoring, as asked for.
struct SingleFileRequest {
    bool save = false;
    QString title;
    QString filter;
    QString defaultSuffix;
    QString folder;  // absolute
};
// Test hooks: when set, they answer the file dialogs (an empty path = cancelled) and the
// colour dialog (nothing = cancelled) instead of showing them.
using SingleFileDialogHook = std::function<QString(const SingleFileRequest&)>;
void SetSingleFileDialogHook(SingleFileDialogHook hook);
using SingleColourDialogHook = std::function<std::optional<QColor>(const QColor&)>;
void SetSingleColourDialogHook(SingleColourDialogHook hook);

// Runs a file dialog (or its hook); the chosen path or an empty text.
QString RunSingleFileDialog(QWidget* owner, const SingleFileRequest& request);


class SingleMoniConfigDlg : public QDialog {
    Q_OBJECT
  public:
    // `monitorFolder` and `graphFolder` are the initial folders of the setup files and of
    // the graph data files.
    SingleMoniConfigDlg(const std::string& monitorFolder, const std::string& graphFolder,
                        QWidget* parent);

    // The current setup (the defaults, a loaded file, or what OK accepted).
    const SingleMoniSetup& Setup() const { return setup_; }
    // Bare name of the setup file last opened or saved (empty if none).
    const QString& SetupFileName() const { return fileName_; }
    // True when OK ended with the run confirmed.
    bool RunRequested() const { return runRequested_; }
    // The graph data file chosen for recording, or empty.
    const QString& RecordPath() const { return recordPath_; }
    bool SetupModified() const { return modified_; }

    // The form as the controls hold it.
    SingleSetupForm Form() const;

    // The buttons' actions (also reachable by their clicks).
    void OnOpenFile();
    void OnSaveFile();
    void OnOk();

  private:
    struct DigitalRow {
        QCheckBox* on;
        QLineEdit* contents;
        QLineEdit* reg;
        QLineEdit* dot;
        QComboBox* unit;
    };
    struct GraphRow {
        QCheckBox* on;
        QLineEdit* contents;
        QLineEdit* reg;
        QLineEdit* frLow;
        QLineEdit* frHigh;
        QLineEdit* dot;
        QComboBox* unit;
        QPushButton* swatch;
        std::uint32_t colour;
    };

    void Fill();
    void EnableRows();
    void PaintSwatch(int row);
    void OnSwatch(int row);
    bool Validate();
    // Runs the save dialog and writes the current setup. True when a file was chosen.
    bool SaveWithDialog();
    void MarkModified() { modified_ = true; }

    SingleMoniSetup setup_;
    QString folder_;
    QString graphFolder_;
    QString filePath_;
    QString fileName_;
    QString recordPath_;
    bool modified_ = false;
    bool runRequested_ = false;

    QLineEdit* title_;
    QLineEdit* address_;
    QLineEdit* sampling_;
    std::array<DigitalRow, kSingleSlots> digital_{};
    std::array<GraphRow, kSingleSlots> graph_{};
};
