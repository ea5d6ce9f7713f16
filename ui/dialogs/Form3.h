#pragma once
// "Delete Same Files": offers, one after the other, the files the last run
// found the same as their counterparts, from the first side or (after
// "Folder Change") the second, to delete one by one, all at once, or skip.
//
// SetEnableBTN covers "Delete All", "Delete 1 File", "Skip" and "Folder
// Change". InputFileName shows the first or second path of the next "Same"
// pair, as SecondSide says, and " No Same File!!" at the end of the list.
#include <QDialog>

#include "forms/Module1.h"
#include "ui/dialogs/DeleteDialog.h"
#include "ui/dialogs/FollowUpDialogs.h"

namespace veltrane::ui {

class Form3 : public DeleteDialog {
  Q_OBJECT
 public:
  // main must outlive the dialog.
  Form3(forms::Module1& module, const MainWindowView& main, QWidget* parent = nullptr);
  ~Form3() override;
};

}  // namespace veltrane::ui
