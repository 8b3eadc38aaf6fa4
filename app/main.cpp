// The game executable; everything it does lives in breachline_app so that tests can drive it.
#include "app/runner.h"

int main(int argc, char** argv) { return app::runMain(argc, argv); }
