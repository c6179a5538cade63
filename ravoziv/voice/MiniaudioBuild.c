/* The one translation unit that compiles miniaudio, from the header the bootstrap script
   unpacks into .deps. Decoders for WAV, MP3 and FLAC are built in; miniaudio has no Vorbis
   decoder without an extra library, so the sound lab marks OGG files as not decodable. */
#define MINIAUDIO_IMPLEMENTATION
#include <miniaudio.h>
