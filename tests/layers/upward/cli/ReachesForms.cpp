// The command line reaching sideways into the windows' decisions: refused.
#include "compare/CompareCommand.h"
#include "forms/RunInputs.h"
