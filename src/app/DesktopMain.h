#pragma once

// The process entry: chooses the run mode from the command line. Returns only in the
// build-information mode and when the windowed application quits.
namespace DesktopMain {

int main(int argc, char **argv);

} // namespace DesktopMain
