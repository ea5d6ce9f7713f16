// What the windows decide reaching up into the windows: refused. Its
// include of the run below it is fine.
#include "compare/CompareCommand.h"
#include "ui/common/QtText.h"
