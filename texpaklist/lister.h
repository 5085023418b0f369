// The texture pack lister: lists a texture pack and writes each paletted,
// alpha and true-colour texture as a 24-bit BMP file named after the texture,
// always in the current directory. It links nothing of the system: the pack is
// read field by field with the C runtime's buffered files.
#pragma once

#include <cstdio>

namespace texpaklist {

// Lists the pack `pack_path`, writing every line of the listing to `out`, and
// returns the program's exit status: 0 when every texture was listed and each
// paletted, alpha and true-colour one written; 1 when the pack cannot be
// opened, when a damaged record stops the listing, or when a texture's file
// was refused, could not be created or could not be written (the listing goes
// on with the next record in those cases).
int ListTexturePack(const char* pack_path, std::FILE* out);

}  // namespace texpaklist
