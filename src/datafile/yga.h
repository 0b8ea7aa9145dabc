// Alpha images (.yga) and the loading of any picture by file name.
//
// An alpha image is a 24-byte header (little-endian: a first word that is not
// checked, width, height, packed flag, pixel length, an unused word) and the
// pixels, 0xAARRGGBB words from the top row down, stored as they are or LZSS
// packed. Every file is read through CDataFile, so pictures may lie loose, in
// folder archives (stored or packed) or be tagged "YPK1".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/graphics/surface.h"

namespace hestrel {

// Loads an alpha image from its bytes. 0 loaded: the pixels with their
// alpha, the alpha flag set and the colour key the colour of pixel (0, 0).
// 1 shorter than the header (the surface is untouched). 2 the surface could
// not be made (a side not above 0, a size past the picture size cap that the
// other picture decoders share, or no memory): the surface is released.
// 3 packed pixels that run out or have a length of 0: the surface keeps its
// new size, all pixels 0.
// A pixel length that differs from width x height x 4, or raw pixels that
// run past the data, are cut to fit; the pixels not given stay 0.
int DecodeYGA(platform::CDIBPlane32& surface, const uint8_t* data, size_t size);

// Reads the file with CDataFile and decodes it: 1 when it cannot be read,
// else as DecodeYGA.
int LoadYGA(platform::CDIBPlane32& surface, const std::string& name);

// The surface's load by name: a name whose extension is "yga" in any case
// goes to LoadYGA; any other picture (BMP, JPEG, GIF, PNG by content, TGA by
// extension) is decoded from the bytes CDataFile reads, with its alpha
// cleared and the colour key the colour of pixel (0, 0). 0 loaded, 1 the
// file cannot be read, 2 the picture cannot be decoded (the surface is then
// unchanged); for "yga" the results of LoadYGA.
int LoadPictureFile(platform::CDIBPlane32& surface, const std::string& name);

}  // namespace hestrel
