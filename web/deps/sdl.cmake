# Read by SDL's own build (CMAKE_PROJECT_INCLUDE): the software blitters' tuned variants, run-length
# coding and YUV textures are left out (see scripts/web-build).
add_compile_definitions(SDL_HAVE_BLIT_0=0 SDL_HAVE_BLIT_1=0 SDL_HAVE_BLIT_A=0 SDL_HAVE_BLIT_N=0
                        SDL_HAVE_BLIT_N_RGB565=0 SDL_HAVE_BLIT_AUTO=0 SDL_HAVE_RLE=0 SDL_HAVE_YUV=0)
