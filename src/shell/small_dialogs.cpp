/*
 * Builds two dialogs from plain Qt widgets: a modeless box that shows a reason text above a fixed
 * wait line, and an About box with a colored, enlarged caption and an OK button that accepts it.
 */
#include "shell/small_dialogs.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

WaitMomentDlg::WaitMomentDlg(const QString& reason, QWidget* parent) : QDialog(parent) {
    setObjectName("WaitMomentDlg");
    setWindowTitle("Wait ...");
    // Modeless, so the parent window keeps handling input while the box is up; the box has no
    // button of its own.
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    reason_ = new QLabel(reason, this);
    reason_->setObjectName("reason");
    reason_->setAlignment(Qt::AlignCenter);
    reason_->setFrameShape(QFrame::StyledPanel);
    reason_->setMinimumWidth(320);
    auto* line = new QLabel("Wait a Moment Please ! ...", this);
    line->setAlignment(Qt::AlignCenter);
    layout->addWidget(reason_);
    layout->addWidget(line);
}

// Reads the text back from the label that was given the reason at construction.
QString WaitMomentDlg::Reason() const {
    return reason_->text();
}

AboutDlg::AboutDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("AboutDlg");
    setWindowTitle("About");
    auto* layout = new QVBoxLayout(this);
    auto* box = new QLabel("Parameter Setting Tool\n\nTorvik Electronic Co., Ltd.", this);
    box->setObjectName("aboutText");
    box->setAlignment(Qt::AlignCenter);
    // Without auto-fill the label paints no background, and the Window color set below would not
    // show.
    box->setAutoFillBackground(true);
    // Yellow text on a blue box.
    QPalette palette = box->palette();
    palette.setColor(QPalette::Window, QColor(0, 0, 255));
    palette.setColor(QPalette::WindowText, QColor(255, 255, 0));
    box->setPalette(palette);
    box->setMargin(16);
    QFont font = box->font();
    font.setBold(true);
    // Two points larger than the inherited font; a 9-point font becomes 11 points.
    font.setPointSize(font.pointSize() + 2);
    box->setFont(font);
    layout->addWidget(box);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    // Only accepted is connected; the OK button emits it and closes the dialog with an Accepted
    // result.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}
