/*
 * Supplies the layout, texts and forms::kDeleteSame decisions with which DeleteDialog does the
 * work.
 */
#include "ui/dialogs/Form3.h"

namespace veltrane::ui {

namespace {

// Places are in twips, so the width 9150 is 610 pixels. text1 is placed relative to frame1, the
// other controls to the dialog.
const DeleteDialogSetup kSetup{
    .objectName = "Form3",
    .title = "Delete Same Files",
    .widthTwips = 9150,
    .frame1 = {60, -60, 9015, 555},
    .text1 = {1110, 180, 7755, 285},
    .command1 = {60, 600, 1425, 495},
    .command2 = {1620, 600, 1440, 495},
    .command3 = {3200, 600, 1335, 495},
    .check2 = {5070, 540, 225, 225},
    .label2 = {4710, 810, 1155, 255},
    .command4 = {7725, 600, 1335, 495},
    .command5 = {6015, 585, 1575, 495},
    .decisions = forms::kDeleteSame,
};

}  // namespace

Form3::Form3(forms::Module1& module, const MainWindowView& main, QWidget* parent)
    : DeleteDialog(module, main, kSetup, parent) {}

Form3::~Form3() = default;

}  // namespace veltrane::ui
