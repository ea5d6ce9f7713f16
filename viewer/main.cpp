// The viewer program veltrane-view.
#include "viewer/ViewerMain.h"

int main(int argc, char** argv) { return veltrane::viewer::ViewerMain(argc, argv); }
