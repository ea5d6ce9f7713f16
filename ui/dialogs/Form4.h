#pragma once
// "Delete Non Exist Files": offers, one after the other, the first files of
// the pairs whose second file the last run could not open, to delete one by
// one, all at once, or skip.
//
// SetEnableBTN covers "Delete All", "Delete 1 File" and "Skip". InputFileName
// shows the first path of the next "File2" pair, and " No Non-Exist File!!"
// at the end of the list.
#include <QDialog>

#include "forms/Module1.h"
#include "ui/dialogs/DeleteDialog.h"
#include "ui/dialogs/FollowUpDialogs.h"

namespace veltrane::ui {

class Form4 : public DeleteDialog {
  Q_OBJECT
 public:
  // main must outlive the dialog.
  Form4(forms::Module1& module, const MainWindowView& main, QWidget* parent = nullptr);
  ~Form4() override;
};

}  // namespace veltrane::ui
