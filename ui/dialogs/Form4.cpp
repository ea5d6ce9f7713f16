/*
 * Supplies the layout, texts and forms::kDeleteNonExist decisions with which DeleteDialog does the
 * work.
 */
#include "ui/dialogs/Form4.h"

namespace veltrane::ui {

namespace {

// The width 8850 is 590 pixels. command5 may stay empty only while the decisions leave
// folderChange off, since CreateControls would otherwise place a button with it.
const DeleteDialogSetup kSetup{
    .objectName = "Form4",
    .title = "Delete Non Exist Files",
    .widthTwips = 8850,
    .frame1 = {60, -60, 8715, 555},
    .text1 = {1110, 180, 7455, 285},
    .command1 = {60, 600, 1515, 495},
    .command2 = {1770, 600, 1515, 495},
    .command3 = {3500, 600, 1515, 495},
    .check2 = {5265, 735, 225, 225},
    .label2 = {5535, 705, 1200, 285},
    .command4 = {7110, 600, 1515, 495},
    .command5 = {},
    .decisions = forms::kDeleteNonExist,
};

}  // namespace

Form4::Form4(forms::Module1& module, const MainWindowView& main, QWidget* parent)
    : DeleteDialog(module, main, kSetup, parent) {}

Form4::~Form4() = default;

}  // namespace veltrane::ui
