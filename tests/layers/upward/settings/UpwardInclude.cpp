// A settings file reaching up into the comparison run: the layer check must
// refuse it.
#include "compare/Walk.h"
#include "platform/Path.h"
