// ventor: the print manager's window. See app_main.h.
#include "app/app_main.h"

int main(int argc, char** argv) { return ventor::app::RunVentor(argc, argv); }
