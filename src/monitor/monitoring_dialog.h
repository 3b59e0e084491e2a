// The multidrop setup: "MonitoringDlg" with its list of 30 rows and the row dialog
// "EachMonitorSetDlg", and the ".MUL" file dialogs.
#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTreeWidget>
#include <array>
#include <functional>
#include <string>

#include "monitor/multidrop_table.h"

// The list's columns: No, Addr, Title, Contents1, Reg.1, Dpps1, Contents2, Reg.2, Dpps2.
enum MultiDropColumn {
    kColNo,
    kColAddress,
    kColTitle,
    kColContents1,
    kColRegister1,
    kColDot1,
    kColContents2,
    kColRegister2,
    kColDot2,
    kMultiDropColumns
};

// The rows copied with Copy: they outlive every dialog, for as long as the program runs.
MultiDropClipboard& TheMultiDropClipboard();

struct MulFileDialogRequest {
    bool save = false;
    QString title;
    QString filter;
    QString defaultSuffix;
    QString folder;  // absolute
};
// Test hook: when set, it answers the ".MUL" file dialogs with a path (empty = cancelled).
using MulFileDialogHook = std::function<QString(const MulFileDialogRequest&)>;
void SetMulFileDialogHook(MulFileDialogHook hook);

// "Set Monitoring Data": edits one row of the list, given and returned as its nine column
// texts. OK checks the entries and stays open with a message when one is out of range.
class EachMonitorSetDlg : public QDialog {
    Q_OBJECT
  public:
    EachMonitorSetDlg(int rowNumber, const QStringList& columns, QWidget* parent);
    // The row's columns after OK.
    QStringList Columns() const { return columns_; }

    void accept() override;

  private:
    QLineEdit* AddEdit(const QString& name, int maxLength, bool digitsOnly);

    QStringList columns_;
    QLineEdit* address_;
    QLineEdit* title_;
    QLineEdit* register1_;
    QLineEdit* contents1_;
    QLineEdit* dot1_;
    QLineEdit* register2_;
    QLineEdit* contents2_;
    QLineEdit* dot2_;
};

// The multidrop setup dialog. The list is a working copy: it reaches `table` only through a
// save to a file, and it does not show `table` when the dialog opens.
class MonitoringDlg : public QDialog {
    Q_OBJECT
  public:
    // `monitorFolder` is where the file dialogs start; `requestRun` asks the main window to
    // start the run (it posts UM_RUN_MULTIDROP).
    MonitoringDlg(MultiDropTable& table, std::string monitorFolder,
                  std::function<void()> requestRun, QWidget* parent);

    QTreeWidget* List() const { return list_; }
    bool SetupModified() const { return setupModified_; }
    int LastClickedRow() const { return lastClicked_; }

    // The filled rows of the list, packed in list order, as the file stores them.
    MultiDropTable ListToTable() const;
    // Shows the table's rows in list rows 1 to count and empties the rest.
    void TableToList(const MultiDropTable& table);

    // The buttons.
    void OnEdit();
    void OnDelete();
    void OnDeleteAll();
    void OnCopy();
    void OnPaste();
    void OnOpenFile();
    void OnSaveFile();
    void OnOk();

  private:
    QPushButton* AddButton(const QString& text);
    QStringList RowColumns(int row) const;
    void SetRowColumns(int row, const QStringList& columns);
    void ClearRow(int row);
    // Selected rows in row order.
    std::vector<int> SelectedRows() const;
    // The save dialog; when a file is chosen the list becomes the table and is written.
    void SaveThroughDialog();

    MultiDropTable& table_;
    std::string monitorFolder_;
    std::function<void()> requestRun_;
    QTreeWidget* list_;
    QPushButton* paste_;
    bool setupModified_ = false;
    int lastClicked_ = -1;
    QString filePath_;
    QString fileName_;
};
