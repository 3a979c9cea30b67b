/*
 * Hands the arguments to DesktopMain, whose result becomes the exit status.
 */
#include "app/DesktopMain.h"

int main(int argc, char **argv)
{
    return DesktopMain::main(argc, argv);
}
