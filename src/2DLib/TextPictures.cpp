/*
 * Keeps two maps, id to texture and texture to id, behind one function-local table that is created
 * on first use. Texts are written through the texture-to-id side and laid out through the
 * id-to-texture side, so an entry is added to or erased from both maps together.
 */
#include "2DLib/TextPictures.h"

#include <cstdio>
#include <map>

namespace {

struct PictureTable {
    std::map<uint32_t, CMemoryTexture*> byId;
    std::map<CMemoryTexture*, uint32_t> byTexture;
    uint32_t nextId = 1;
};

PictureTable& Table() {
    static PictureTable table;
    return table;
}

}  // namespace

uint32_t TextPictureId(CMemoryTexture* texture) {
    if (!texture)
        return 0;
    PictureTable& table = Table();
    auto found = table.byTexture.find(texture);
    if (found != table.byTexture.end())
        return found->second;
    const uint32_t id = table.nextId++;
    table.byId[id] = texture;
    table.byTexture[texture] = id;
    return id;
}

CMemoryTexture* FindTextPicture(uint32_t id) {
    const PictureTable& table = Table();
    auto found = table.byId.find(id);
    return found == table.byId.end() ? nullptr : found->second;
}

void ForgetTextPicture(CMemoryTexture* texture) {
    PictureTable& table = Table();
    auto found = table.byTexture.find(texture);
    if (found == table.byTexture.end())
        return;
    table.byId.erase(found->second);
    table.byTexture.erase(found);
}

void ClearTextPictures() {
    PictureTable& table = Table();
    // The id counter is left running, so a text written before the clearing cannot pick up a
    // texture registered after it.
    table.byId.clear();
    table.byTexture.clear();
}

std::string TextPictureCode(CMemoryTexture* texture) {
    const uint32_t id = TextPictureId(texture);
    if (!id)
        return {};
    char code[24];
    std::snprintf(code, sizeof code, "\\h%u_", id);
    return code;
}
