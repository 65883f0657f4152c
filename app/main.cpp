// meterhost starts here. The main window is not built yet; say so plainly
// rather than show an empty frame.

#include <cstdio>

int main() {
  std::fputs("meterhost: the main window is not built yet; nothing to show.\n", stderr);
  return 0;
}
