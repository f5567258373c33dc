/* Preloaded into the program by a test: SDL2_ttf's start-up always fails,
   as it does on a machine whose font library is broken. */
int TTF_Init(void) { return -1; }
