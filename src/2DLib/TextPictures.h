#pragma once
// Ids for library textures that texts show with the picture code "\h<id>_". A text is plain
// data (letters, names, chat lines and save games carry it), so it never holds a texture
// handle: the code that writes a picture into a text asks this table for the texture's id, and
// the text layout turns ids back into textures only through this table. An id the table does
// not know gives no texture.
#include <cstdint>
#include <string>

class CMemoryTexture;

// The id of a texture, registering it on first use; ids start at 1 and are never reused
// within a run. 0 for a null texture.
uint32_t TextPictureId(CMemoryTexture* texture);
// The texture of an id; null for 0 or an id the table does not know.
CMemoryTexture* FindTextPicture(uint32_t id);
// Forgets a texture before it is freed; texts that still name its id show nothing.
void ForgetTextPicture(CMemoryTexture* texture);
// Forgets every texture (shutdown, tests).
void ClearTextPictures();
// The picture code of a texture, "\h<id>_"; empty for a null texture.
std::string TextPictureCode(CMemoryTexture* texture);
