// The smallest console program that prints one line: the reference for the console companion's start.
#include <windows.h>

int main() {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), "ready\r\n", 7, &written, nullptr);
    return 0;
}
