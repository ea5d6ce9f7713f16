// The window program veltrane.
#include "app/Main.h"

int main(int argc, char** argv) { return veltrane::app::Main(argc, argv); }
