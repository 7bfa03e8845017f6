/* The start-up benchmark's peer: a program that does nothing but is linked
   to SDL2 (and so loads what SDL2 loads), as pw32 is. */
#include <SDL2/SDL.h>

int main(int argc, char** argv) {
    (void)argv;
    SDL_version version;
    SDL_GetVersion(&version);
    return argc > 1 && version.major == 0;
}
