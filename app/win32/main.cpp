// The program's start on Windows: the run's owner (which makes the common
// controls ready), the about window as the first and only window, and the
// message loop until the program ends, with exit status 0.

#include "about_window.h"
#include "program.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    jiajian::win32::Program program;
    program.OpenAbout();
    return program.Run();
}
