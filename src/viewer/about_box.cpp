/*
 * Builds the about dialog: a centred, coloured label with name, version and maker, and one OK
 * button wired to accept. The dialog keeps no state of its own.
 */
#include "viewer/about_box.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

AboutBox::AboutBox(QWidget* parent) : QDialog(parent) {
    setObjectName("AboutBox");
    setWindowTitle("About");
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(
        "Torvik Graph Viewer\n\nVersion 00.01E\n1999.05.20\n\nTorvik Electronic Co., Ltd.", this);
    text->setObjectName("aboutText");
    text->setAlignment(Qt::AlignCenter);
    text->setMargin(16);
    // Yellow on dark green.
    text->setStyleSheet("QLabel { color: #FFFF00; background-color: #007F00; }");
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QString::fromUtf8("확인"), QDialogButtonBox::AcceptRole);
    ok->setObjectName("OK");
    // As the default button it is pressed by Enter, so the box closes from the keyboard.
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}
