// The comparison run reaching up into what the windows decide: refused.
#include "forms/DropRule.h"
#include "settings/Settings.h"
