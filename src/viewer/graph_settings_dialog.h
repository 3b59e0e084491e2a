// The two axis settings dialogs of the viewer: "SMoniGraphDlg" (five channels, with units)
// for a single-monitoring recording and "TrendGraphDlg" (ten channels, with addresses) for
// a trend recording. OK validates every entry and applies title, shown channels, scales,
// colours and the X axis to the document, which reloads its view.
#pragma once

#include <QColor>
#include <QDialog>
#include <array>
#include <functional>
#include <optional>

#include "viewer/viewer_document.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class GraphSettingsDialog : public QDialog {
    Q_OBJECT
  public:
    // `mainWindow` owns the read gap message and the reload messages.
    GraphSettingsDialog(ViewerDocument& doc, QWidget* mainWindow);

    // How a colour is chosen; replaced by tests. Returns nothing when the user cancels.
    using ColourChooser = std::function<std::optional<QColor>(const QColor& initial, QWidget*)>;
    static void SetColourChooser(ColourChooser chooser);

  public slots:
    void accept() override;
    void reject() override;

  private:
    struct Row {
        QCheckBox* onOff = nullptr;
        QLabel* address = nullptr;
        QLineEdit* contents = nullptr;
        QLabel* registerNo = nullptr;
        QLineEdit* frLow = nullptr;
        QLineEdit* frHigh = nullptr;
        QLabel* dot = nullptr;
        QLabel* unit = nullptr;
        QPushButton* colour = nullptr;
    };

    void Fill();
    void ShowColour(int row);
    void ChooseColour(int row);
    void UpdateRowEnabling(int row);
    void UpdateWholeDataEnabling();
    void UpdateResult();
    bool ValidateScales(std::array<std::int32_t, kGraphValueSlots>& frLow,
                        std::array<std::int32_t, kGraphValueSlots>& frHigh);

    ViewerDocument& doc_;
    QWidget* mainWindow_;
    bool single_;
    int rows_;
    QLineEdit* title_ = nullptr;
    QLabel* address_ = nullptr;
    QLabel* sampling_ = nullptr;
    QLabel* term_ = nullptr;
    QCheckBox* wholeData_ = nullptr;
    QLabel* gapSampling_ = nullptr;
    QLineEdit* gapFactor_ = nullptr;
    QLabel* gapResult_ = nullptr;
    std::array<Row, kGraphValueSlots> row_{};
    std::array<std::uint32_t, kGraphValueSlots> workingColours_{};
};
