/*
 * Hands the arguments to RunKalmora, whose result is the exit status.
 */
#include "window/startup.h"

int main(int argc, char** argv) { return kalmora::RunKalmora(argc, argv); }
