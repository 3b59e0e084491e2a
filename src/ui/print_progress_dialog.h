// The progress box shown while a printout runs ("PrintDlgBox"): two lines of text and a
// Cancel button. While it is shown the rest of the program takes no input, as if its owner
// were disabled. The printing code checks ContinuePrinting() before and after each page:
// that lets pending events run (so that Cancel can be pressed) and says whether to go on.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace ui {

class PrintProgressDialog : public QDialog {
    Q_OBJECT
  public:
    explicit PrintProgressDialog(QWidget* owner);

    // Replaces the two lines ("Ready to Print ......" and "Press Cancel to Stop Print").
    void SetTexts(const QString& first, const QString& second);
    // Clears the cancelled flag and shows the box.
    void Start();
    // Handles the events waiting (the box's Cancel among them) and returns true while the
    // printout may go on, false once the user has cancelled.
    bool ContinuePrinting();
    bool Cancelled() const { return cancelled_; }
    // Closes the box at the end of a printout that was not cancelled.
    void Finish();
    // Escape and the window's close button cancel like the Cancel button.
    void reject() override;

  signals:
    void CancelRequested();

  private:
    void Cancel();

    QLabel* first_;
    QLabel* second_;
    QPushButton* cancel_;
    bool cancelled_ = false;
};

}  // namespace ui
