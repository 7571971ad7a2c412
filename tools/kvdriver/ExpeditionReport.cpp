/*
 * Writes a fixture file of exploration points and prints the state of the expeditions to standard
 * output. PrintExpeditions goes from the world's destinations to one trader's discovered points
 * with their fog pixels, and ends with letter counts and the text of one expedition letter. The
 * when text marks the lines, apart from those of the letter, so that two printouts of a run can be
 * told apart.
 */
#include "ExpeditionReport.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "world/ExpeditionDestination.h"
#include "world/ExplorationMap.h"
#include "world/MessageList.h"
#include "world/Trader.h"
#include "world/World.h"

bool WriteExplorationFixture(const std::string& folder, std::string* error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(fs::path(folder) / "scripts", ec);
    std::ofstream out(fs::path(folder) / "scripts" / "Expeditionen.dat", std::ios::binary);
    if (ec || !out) {
        if (error)
            *error = "cannot write scripts/Expeditionen.dat below " + folder;
        return false;
    }
    // Writes each coordinate as 16 bits, low byte first, whatever the byte order of the machine.
    // 379 is 0x17B and becomes 7B 01.
    auto put = [&out](int x, int y) {
        const char bytes[4] = {static_cast<char>(x), static_cast<char>(x >> 8), static_cast<char>(y),
                               static_cast<char>(y >> 8)};
        out.write(bytes, 4);
    };
    // The eastern part that the picture shows close up (x 186..398, y 16..95), then the west.
    for (int row = 0; row < 10; ++row)
        for (int column = 0; column < 10; ++column)
            put(190 + 21 * column, 18 + 8 * row);
    // Gives x 5..167 and y 5..140. With the hundred eastern points the file holds 200 points of 4
    // bytes, 800 bytes in all.
    for (int row = 0; row < 10; ++row)
        for (int column = 0; column < 10; ++column)
            put(5 + 18 * column, 5 + 15 * row);
    return static_cast<bool>(out);
}

namespace {
// Follows the chain by index until 0xFFFF or an index without a letter. The first match in chain
// order goes to newest; without a match newest is left untouched, so the caller must preset it.
uint32_t CountKind(uint16_t head, uint8_t kind, const CMessage** newest) {
    uint32_t count = 0;
    for (uint16_t i = head; i != 0xFFFF;) {
        const CMessage* letter = g_Letters.GetLetter(i);
        if (!letter)
            break;
        if (letter->m_kind == kind) {
            if (newest && count == 0)
                *newest = letter;
            ++count;
        }
        i = letter->m_next;
    }
    return count;
}
}  // namespace

void PrintExpeditions(const char* when, uint16_t trader) {
    for (int i = 0; i < CWorld::kDestinationCount; ++i) {
        const CExpeditionDestination& d = g_World.m_destinations[i];
        int16_t x = -1, y = -1;
        CExpeditionDestination::GetPosition(d.m_id, x, y);
        std::printf("expedition %s  destination %d  id %u  type %u  at %d %d  discoverer %u  stock %d %d  "
                    "holding %d %d\n",
                    when, i, d.m_id, d.m_type, x, y, d.m_discoverer, d.m_stock[0], d.m_stock[1],
                    d.m_holding[0], d.m_holding[1]);
    }
    // With an unknown trader the printout ends after the destinations.
    const CTrader* player = g_World.GetTrader(trader);
    if (!player)
        return;
    const std::vector<ExplorationPoint>& points = CExplorationMap::GetPointTable();
    auto picture = std::make_unique<ExplorationPicture>();
    player->BuildExplorationPicture(*picture);
    uint32_t known = 0;
    for (uint32_t k = 0; k < points.size(); ++k)
        known += player->m_exploration.IsDiscovered(k);
    std::printf("expedition %s  player points %u of %zu  flags 0x%x  zoom %u\n", when, known, points.size(),
                player->m_exploration.m_flags, picture->zoom);
    for (uint32_t k = 0; k < points.size(); ++k) {
        if (!player->m_exploration.IsDiscovered(k))
            continue;
        int x = points[k].x, y = points[k].y;
        // The close-up starts at map position 186, 16 and has 0.53 map units to a pixel. The point
        // 190, 18 lands on 400 / 53 = 7 and 200 / 53 = 3. A western x of 5 gives -341, which is
        // why x and y are signed.
        if (picture->zoom) {
            x = (100 * x - 18600) / 53;
            y = (100 * y - 1600) / 53;
        }
        // Points outside the picture move to its edge, which keeps the pixel index in range; the
        // fog value printed for them is that of the edge pixel.
        x = std::min(std::max(x, 0), ExplorationPicture::kWidth - 1);
        y = std::min(std::max(y, 0), ExplorationPicture::kHeight - 1);
        std::printf("expedition %s  point %u  at %u %u  pixel %d %d  fog %u\n", when, k, points[k].x,
                    points[k].y, x, y, picture->pixels[y][x]);
    }
    const CMessage* report = nullptr;
    const uint32_t reports = CountKind(player->m_firstLetter, kLetterExpedition, &report);
    const uint32_t discoveries = CountKind(g_Letters.GetChronicleHead(), kLetterDiscovery, nullptr);
    std::printf("expedition %s  letters reports %u  discoveries %u\n", when, reports, discoveries);
    // A length of 0 has to return here, because the subtraction below would wrap to a huge size.
    if (!report || report->TextLength() == 0)
        return;
    const std::string text(reinterpret_cast<const char*>(report->Text()), report->TextLength() - 1);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // The last line may lack a newline and then runs to the end of the text. Blank lines are
        // printed, but a newline at the very end adds no extra line.
        if (end == std::string::npos)
            end = text.size();
        std::printf("expedition report | %s\n", text.substr(start, end - start).c_str());
        start = end + 1;
    }
}
