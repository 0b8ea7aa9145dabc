// The player's entry point.
#include <cstdio>

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  std::puts("hestrel: the game window is not built yet; nothing to show.");
  return 0;
}
