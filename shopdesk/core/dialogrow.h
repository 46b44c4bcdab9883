#pragma once
// The 确定/取消 row at the bottom of the small system dialogs.
class QBoxLayout;
class QDialog;
class QPushButton;

namespace sd {

// Adds "确定" (Button1) and "取消" (Button2, which rejects the dialog) to the
// layout, right-aligned.
void addOkCancelRow(QDialog* dialog, QBoxLayout* layout, QPushButton*& ok, QPushButton*& cancel);

}  // namespace sd
