// The two small dialogs of the main window: the modeless "Wait ..." box that tells why the
// user has to wait, and the About box.
#pragma once

#include <QDialog>
#include <QLabel>

class WaitMomentDlg : public QDialog {
    Q_OBJECT
  public:
    WaitMomentDlg(const QString& reason, QWidget* parent);
    QString Reason() const;

  private:
    QLabel* reason_;
};

class AboutDlg : public QDialog {
    Q_OBJECT
  public:
    explicit AboutDlg(QWidget* parent);
};
