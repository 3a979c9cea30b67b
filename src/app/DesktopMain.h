#pragma once

// The process entry: chooses the run mode from the command line and returns the exit status, at once in the
// build-information mode, otherwise when the event loop ends (the window quits, or a probe ends it).
namespace DesktopMain {

int main(int argc, char **argv);

} // namespace DesktopMain
