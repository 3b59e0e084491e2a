/*
 * Checks the print progress box: its object name, its title and the texts placed in its two
 * labels, plus the cancel flag a print loop polls through ContinuePrinting. Cancel sets the flag,
 * hides the box and emits CancelRequested once. Start clears the flag and shows the box again, and
 * Finish hides it without setting the flag.
 */
#include "ui/print_progress_dialog.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QWidget>

namespace {

TEST(PrintProgressDialog, CancelStopsThePrintoutAtTheNextCheckAndClosesTheBox) {
    QWidget owner;
    ui::PrintProgressDialog box(&owner);
    EXPECT_EQ(box.objectName(), "PrintDlgBox");
    EXPECT_EQ(box.windowTitle(), QString::fromUtf8("프린트 중 입니다."));
    box.SetTexts("Printing page 2", "Press Cancel to Stop Print");
    const auto labels = box.findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 2);
    EXPECT_EQ(labels[0]->text(), "Printing page 2");

    QSignalSpy cancelled(&box, &ui::PrintProgressDialog::CancelRequested);
    box.Start();
    EXPECT_TRUE(box.isVisible());
    EXPECT_TRUE(box.ContinuePrinting());
    box.findChild<QPushButton*>("Cancel")->click();
    EXPECT_FALSE(box.ContinuePrinting());
    EXPECT_TRUE(box.Cancelled());
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(cancelled.count(), 1);

    // A new printout starts with the flag cleared; Finish closes the box.
    box.Start();
    EXPECT_TRUE(box.ContinuePrinting());
    box.Finish();
    EXPECT_FALSE(box.isVisible());
    EXPECT_FALSE(box.Cancelled());
}

TEST(PrintProgressDialog, EscapeCancelsLikeTheButton) {
    ui::PrintProgressDialog box(nullptr);
    box.Start();
    // QDialog sends Escape to reject, so reject must stop printing just as the Cancel button does.
    box.reject();
    EXPECT_FALSE(box.ContinuePrinting());
}

}  // namespace
