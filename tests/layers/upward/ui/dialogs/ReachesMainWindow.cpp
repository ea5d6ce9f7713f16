// A dialog that reaches into the main window: refused, as the dialogs see
// it only through what app/ hands them. Its other includes point down.
#include "forms/Module1.h"
#include "ui/common/Controls.h"
#include "ui/main/Form1.h"
