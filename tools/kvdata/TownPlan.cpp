// The generator of the town plans. It works in the lot map's diagonal axes: p = (x + y) / 2 and
// q = (x - y) / 2 with x = column and y = 2 x row + column mod 2, in which a lot footprint of
// class (A, B) anchored at (p, q) is the rectangle p - A + 1..p by q - B + 1..q. Streets run along
// p or q, the blocks between them are rectangles, and on screen all of it lies on the diagonals.
#include <algorithm>
#include <cstdlib>
#include <map>

#include "TownPlan.h"
#include "TownRoads.h"
#include "TownSiegePaths.h"
#include "TownWalls.h"

namespace {

enum class Use : uint8_t {
    Free,
    House,
    Street,
    Square,
    Water,
    Sand,
    Tree,
    Rock,
    Building,
    Reserved,
    Fishing,
    Outside,
    Wall,      // a cell of a wall stage's line (its code in the planner's wall codes)
    WallBand,  // ground the built wall covers beside its line: kept free
    WallGap    // the barrier where a ring without shore closes
};

constexpr int kClassA[5] = {2, 3, 2, 4, 4};
constexpr int kClassB[5] = {3, 2, 2, 3, 5};
constexpr int kSquareHalf = 6;

uint32_t Hash(uint32_t a, uint32_t b, uint32_t c) {
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ (c + 0x165667B1u) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

// Smooth integer noise along a line: lattice values 0..range every `step` cells, blended.
int LineNoise(uint32_t seed, uint32_t salt, int at, int step, int range) {
    const int cell = at >= 0 ? at / step : (at - step + 1) / step;
    const int off = at - cell * step;
    const int a = static_cast<int>(Hash(seed, salt, static_cast<uint32_t>(cell)) % (range + 1));
    const int b = static_cast<int>(Hash(seed, salt, static_cast<uint32_t>(cell + 1)) % (range + 1));
    return (a * (step - off) + b * off) / step;
}

// Smooth integer noise over the plane, 0..99.
int PlaneNoise(uint32_t seed, int p, int q, int step) {
    const auto lattice = [&](int i, int j) {
        return static_cast<int>(Hash(seed, static_cast<uint32_t>(i) * 7919u, static_cast<uint32_t>(j)) % 100);
    };
    const int pp = p + 1000, qq = q + 1000;  // keep the lattice indexes positive
    const int i = pp / step, j = qq / step;
    const int fp = pp - i * step, fq = qq - j * step;
    const int top = lattice(i, j) * (step - fp) + lattice(i + 1, j) * fp;
    const int bottom = lattice(i, j + 1) * (step - fp) + lattice(i + 1, j + 1) * fp;
    return (top * (step - fq) + bottom * fq) / (step * step);
}

struct Work {
    std::vector<Use> use;  // per lot cell
    bool LotOf(int p, int q, int& row, int& column) const {
        const int x = p + q, y = p - q;
        if (x < 0 || x >= kPlanLotColumns || y < 0 || y >= 2 * kPlanLotRows)
            return false;
        column = x;
        row = (y - (x & 1)) / 2;
        return true;
    }
    Use* At(int p, int q) {
        int row = 0, column = 0;
        return LotOf(p, q, row, column) ? &use[static_cast<size_t>(row) * kPlanLotColumns + column] : nullptr;
    }
    Use Get(int p, int q) const {
        int row = 0, column = 0;
        return LotOf(p, q, row, column) ? use[static_cast<size_t>(row) * kPlanLotColumns + column]
                                        : Use::Outside;
    }
    bool Valid(int p, int q) const {
        int row = 0, column = 0;
        return LotOf(p, q, row, column);
    }
};

void PQOf(int row, int column, int& p, int& q) {
    const int x = column, y = 2 * row + (column & 1);
    p = (x + y) / 2;
    q = (x - y) / 2;
}

GridCell GridOfLot(int row, int column) { return {row, column}; }

struct Rect {
    int p0, q0, a, b;  // cells p0..p0+a-1, q0..q0+b-1; anchor (p0+a-1, q0+b-1)
};

template <class F> void ForRect(const Rect& r, F&& f) {
    for (int p = r.p0; p < r.p0 + r.a; ++p)
        for (int q = r.q0; q < r.q0 + r.b; ++q)
            f(p, q);
}

bool IsWayUse(Use u) { return u == Use::Street || u == Use::Square; }

class Planner {
public:
    Planner(const TownSource& source, const TileCatalogue& tiles, TownPlan& plan)
        : m_source(source), m_tiles(tiles), m_plan(plan) {
        m_work.use.assign(static_cast<size_t>(kPlanLotRows) * kPlanLotColumns, Use::Free);
    }

    bool Run(std::string& why) {
        Centre();
        Water();
        Streets();
        if (!Walls(why))
            return false;
        if (!Buildings(why))
            return false;
        Woods();
        FishingSites();
        Lots();
        MarkInside();
        PortTowerSites();
        Spawn();
        return Nodes(why);
    }

private:
    bool InCore(int p, int q, int margin = 0) const {
        const int64_t rp = m_rp + margin, rq = m_rq + margin;
        const int64_t dp = p - m_pc, dq = q - m_qc;
        return dp * dp * rq * rq + dq * dq * rp * rp <= rp * rp * rq * rq;
    }

    void Centre() {
        const int r = 17 + 5 * m_source.size;
        m_rp = m_rq = r;
        if (m_source.layout == 1)
            m_rp = r + 6, m_rq = r - 4;
        if (m_source.layout == 2)
            m_rp = r - 4, m_rq = r + 6;
        if (m_source.layout == 3)
            m_rp = m_rq = r + 4;
        m_spacing = m_source.layout == 3 ? 10 : 12;
        // The core reaches this far along x = p + q or y = p - q from its centre.
        int reach = 0;
        while ((reach + 1) * (reach + 1) <= m_rp * m_rp + m_rq * m_rq)
            ++reach;
        // The core comes down to the shore: N is the top of the map (small x), S the bottom, W the
        // left (small y), E the right.
        const int last = kPlanLotColumns - 1;
        int x = 96, y = 96;
        if (m_source.water[0])
            x = 16 + reach;
        if (m_source.water[2])
            x = last - 16 - reach;
        if (m_source.water[3])
            y = 16 + reach;
        if (m_source.water[1])
            y = last - 16 - reach;
        y += (x + y) & 1;  // x and y of one cell have the same parity
        m_pc = (x + y) / 2;
        m_qc = (x - y) / 2;
        m_riverQ = m_qc - m_rq - 3;
        // --- t8p ---
        m_plan.river = m_source.river;
        m_plan.seed = m_source.seed;
        m_plan.riverQ = m_riverQ;
        // --- end of t8p ---
    }

    void Water() {
        for (int row = 0; row < kPlanLotRows; ++row)
            for (int column = 0; column < kPlanLotColumns; ++column) {
                const int x = column, y = 2 * row + (column & 1);
                int p = 0, q = 0;
                PQOf(row, column, p, q);
                Use& u = m_work.use[static_cast<size_t>(row) * kPlanLotColumns + column];
                const int dist[4] = {x, 2 * kPlanLotRows - 1 - y, kPlanLotColumns - 1 - x, y};  // N, E, S, W
                const int along[4] = {y, x, y, x};
                for (int e = 0; e < 4; ++e) {
                    if (!m_source.water[e])
                        continue;
                    const int line = 12 + LineNoise(m_source.seed, 10u + e, along[e], 12, 6);
                    if (dist[e] < line)
                        u = Use::Water;
                    else if (dist[e] < line + 2 && u != Use::Water)
                        u = Use::Sand;
                }
                if (m_source.river) {
                    const int d = std::abs(q - m_riverQ - LineNoise(m_source.seed, 20u, p, 16, 4) + 2);
                    if (d <= 2)
                        u = Use::Water;
                    else if (d <= 4 && u != Use::Water)
                        u = Use::Sand;
                }
            }
    }

    void Street(int p, int q, bool bridge) {
        Use* u = m_work.At(p, q);
        if (!u)
            return;
        if (*u == Use::Water && !bridge)
            return;
        *u = Use::Street;
    }

    // Walks from the centre along an arm until the map edge or the sea; true when it reached the edge.
    // The cells of a main street's arm from the centre outward; true when it reaches the map's
    // edge, or with toShore the water.
    bool Arm(int dp, int dq, int lane, std::vector<std::pair<int, int>>* cells, bool toShore = false) const {
        int p = m_pc + (dp != 0 ? 0 : lane), q = m_qc + (dq != 0 ? 0 : lane);
        for (;;) {
            if (!m_work.Valid(p, q))
                return true;
            if (m_work.Get(p, q) != Use::Street && m_work.Get(p, q) != Use::Square)
                return toShore && m_work.Get(p, q) == Use::Water && cells && !cells->empty();
            if (cells)
                cells->push_back({p, q});
            p += dp;
            q += dq;
        }
    }

    void Streets() {
        // The two main streets cross the whole map; a river is bridged, the sea stops them.
        for (int lane = -1; lane <= 0; ++lane)
            for (int sign : {1, -1}) {
                for (int t = 0;; ++t) {
                    const int p = m_pc + sign * t, q = m_qc + lane;
                    if (!m_work.Valid(p, q) || (m_work.Get(p, q) == Use::Water && !OnRiver(p, q)))
                        break;
                    Street(p, q, true);
                }
                for (int t = 0;; ++t) {
                    const int p = m_pc + lane, q = m_qc + sign * t;
                    if (!m_work.Valid(p, q) || (m_work.Get(p, q) == Use::Water && !OnRiver(p, q)))
                        break;
                    Street(p, q, true);
                }
            }
        // The blocks of the core.
        for (int k = -4; k <= 4; ++k) {
            if (k == 0)
                continue;
            for (int lane = -1; lane <= 0; ++lane)
                for (int t = -80; t <= 80; ++t) {
                    const int along = m_spacing * k + lane;
                    if (InCore(m_pc + along, m_qc + t) && m_work.Get(m_pc + along, m_qc + t) != Use::Water)
                        Street(m_pc + along, m_qc + t, false);
                    if (InCore(m_pc + t, m_qc + along) && m_work.Get(m_pc + t, m_qc + along) != Use::Water)
                        Street(m_pc + t, m_qc + along, false);
                }
        }
        for (int p = m_pc - kSquareHalf; p <= m_pc + kSquareHalf; ++p)
            for (int q = m_qc - kSquareHalf; q <= m_qc + kSquareHalf; ++q)
                if (Use* u = m_work.At(p, q); u && *u != Use::Water)
                    *u = Use::Square;
        // What is left of the core is building ground for houses.
        for (int row = 0; row < kPlanLotRows; ++row)
            for (int column = 0; column < kPlanLotColumns; ++column) {
                int p = 0, q = 0;
                PQOf(row, column, p, q);
                Use& u = m_work.use[static_cast<size_t>(row) * kPlanLotColumns + column];
                if (u == Use::Free && InCore(p, q))
                    u = Use::House;
            }
    }

    // ---- the town wall ----
    // Four stages of wall, each a ring of double steps round the core (p and q in steps of 2)
    // that ends at the shore, at the map's edge or, with neither, at a barrier of its own; a
    // gate where each main street crosses it. The first stage lies nearest the core, each
    // later one further out.
    struct Ring {
        int p0 = 0, p1 = 0, q0 = 0, q1 = 0;
        std::vector<std::pair<int, int>> line;                       // in trace order
        std::vector<std::pair<std::pair<int, int>, uint8_t>> codes;  // every line cell's code
        std::vector<std::pair<int, int>> gatePieces;                 // the gates' two further cells
        std::vector<std::pair<int, int>> lanes;                      // main-street cells in its gates
        bool gap = false;
        std::pair<int, int> gapAt;
        std::vector<std::pair<int, int>> seals;  // the anchors just beyond the line's two ends
        size_t gates = 0;
    };
    static constexpr int kWallStages = 4;
    static constexpr int kFarSide = 400;  // a side pushed past the map: the ring is open there

    bool WallBlocked(int p, int q) const {
        const Use u = m_work.Get(p, q);
        return !m_work.Valid(p, q) || u == Use::Water || u == Use::Wall || u == Use::WallBand ||
               u == Use::WallGap;
    }
    bool IsStreet(int p, int q) const { return m_work.Get(p, q) == Use::Street; }

    // The ring of the rectangle p0..p1, q0..q1; false when it does not make one traceable line.
    bool MakeRing(int p0, int p1, int q0, int q1, Ring& ring) const {
        ring = Ring{};
        ring.p0 = p0, ring.p1 = p1, ring.q0 = q0, ring.q1 = q1;
        // The perimeter in the order the tracer walks it: down-right along q0, up-right along
        // p1, up-left along q1, down-left along p0.
        std::vector<std::pair<int, int>> around;
        for (int p = p0; p < p1; p += 2)
            around.push_back({p, q0});
        for (int q = q0; q < q1; q += 2)
            around.push_back({p1, q});
        for (int p = p1; p > p0; p -= 2)
            around.push_back({p, q1});
        for (int q = q1; q > q0; q -= 2)
            around.push_back({p0, q});
        const size_t n = around.size();
        std::vector<bool> blocked(n);
        size_t firstBlocked = n;
        for (size_t i = 0; i < n; ++i) {
            const auto [p, q] = around[i];
            bool b = WallBlocked(p, q);
            // The wall's width must not run into another stage's.
            for (int dp = -1; dp <= 0 && !b; ++dp)
                for (int dq = -1; dq <= 0 && !b; ++dq) {
                    const Use u = m_work.Get(p + dp, q + dq);
                    b = u == Use::Wall || u == Use::WallBand || u == Use::WallGap;
                }
            blocked[i] = b;
            if (b && firstBlocked == n)
                firstBlocked = i;
        }
        std::vector<std::pair<int, int>> line;
        if (firstBlocked == n) {
            // Closed on land: one corner stays a barrier, where the line ends and begins.
            ring.gap = true;
            ring.gapAt = around[0];
            line.assign(around.begin() + 1, around.end());
        } else {
            size_t runs = 0;
            for (size_t k = 1; k <= n; ++k) {
                const size_t i = (firstBlocked + k) % n;
                if (!blocked[i]) {
                    if (blocked[(i + n - 1) % n])
                        ++runs;
                    line.push_back(around[i]);
                }
            }
            if (runs != 1) {
                return false;
            }
            // The two anchors beyond each end of the line.
            size_t start = 0;
            while (!(!blocked[start] && blocked[(start + n - 1) % n]))
                ++start;
            size_t end = (start + line.size() - 1) % n;
            for (size_t k = 1; k <= 2; ++k) {
                ring.seals.push_back(around[(start + n - k) % n]);
                ring.seals.push_back(around[(end + k) % n]);
            }
        }
        if (line.size() < 8) {
            return false;
        }
        auto indexOf = [&](int p, int q) {
            const auto it = std::find(line.begin(), line.end(), std::pair{p, q});
            return it == line.end() ? -1 : int(it - line.begin());
        };
        std::vector<uint8_t> code(line.size(), 10);
        // A gate where a main street's two lanes cross a side: the code cell, the two cells the
        // tracer jumps and the cell it lands on, in a row of the line.
        struct Crossing {
            bool crossed;
            std::pair<int, int> at[4];
            uint8_t code;
            std::pair<int, int> lanes[2];
        };
        const Crossing crossings[4] = {
            {IsStreet(m_pc, q0) && IsStreet(m_pc - 1, q0),
             {{m_pc - 2, q0}, {m_pc, q0}, {m_pc + 2, q0}, {m_pc + 4, q0}},
             9,
             {{m_pc, q0}, {m_pc - 1, q0}}},
            {IsStreet(p1, m_qc) && IsStreet(p1, m_qc - 1),
             {{p1, m_qc - 2}, {p1, m_qc}, {p1, m_qc + 2}, {p1, m_qc + 4}},
             9,
             {{p1, m_qc}, {p1, m_qc - 1}}},
            {IsStreet(m_pc, q1) && IsStreet(m_pc - 1, q1),
             {{m_pc + 2, q1}, {m_pc, q1}, {m_pc - 2, q1}, {m_pc - 4, q1}},
             8,
             {{m_pc, q1}, {m_pc - 1, q1}}},
            {IsStreet(p0, m_qc) && IsStreet(p0, m_qc - 1),
             {{p0, m_qc + 2}, {p0, m_qc}, {p0, m_qc - 2}, {p0, m_qc - 4}},
             7,
             {{p0, m_qc}, {p0, m_qc - 1}}},
        };
        std::vector<bool> jumped(line.size(), false);
        for (const Crossing& c : crossings) {
            if (!c.crossed)
                continue;
            const int first = indexOf(c.at[0].first, c.at[0].second);
            bool inRow = first > 0;
            for (int k = 1; k < 4 && inRow; ++k)
                inRow = indexOf(c.at[k].first, c.at[k].second) == first + k;
            if (!inRow)
                continue;
            code[size_t(first)] = c.code;
            jumped[size_t(first + 1)] = jumped[size_t(first + 2)] = true;
            // The gate's other cells: for codes 7 and 8 the code cell is the gate and the jumped
            // ones its pieces; for 9 the gate stands on the second jumped cell.
            ring.gatePieces.push_back(c.at[1]);
            ring.gatePieces.push_back(c.at[2]);
            ring.lanes.push_back(c.lanes[0]);
            ring.lanes.push_back(c.lanes[1]);
            ++ring.gates;
        }
        if (ring.gates == 0) {
            return false;
        }
        for (size_t i = 0; i < line.size(); ++i)
            if (!jumped[i]) {
                ring.line.push_back(line[i]);
                ring.codes.push_back({line[i], code[i]});
            }
        return true;
    }

    // The ring's cells in the work map; undone when the stage does not check.
    void PutRing(const Ring& ring, std::vector<std::pair<std::pair<int, int>, Use>>& undo) {
        auto put = [&](int p, int q, Use use) {
            if (Use* u = m_work.At(p, q)) {
                undo.push_back({{p, q}, *u});
                *u = use;
            }
        };
        auto band = [&](int p, int q) {
            for (int dp = -1; dp <= 0; ++dp)
                for (int dq = -1; dq <= 0; ++dq) {
                    const Use u = m_work.Get(p + dp, q + dq);
                    if (m_work.Valid(p + dp, q + dq) && u != Use::Street && u != Use::Square &&
                        u != Use::Water && u != Use::Wall)
                        put(p + dp, q + dq, Use::WallBand);
                }
        };
        for (const auto& [cell, code] : ring.codes) {
            put(cell.first, cell.second, Use::Wall);
            int row = 0, column = 0;
            m_work.LotOf(cell.first, cell.second, row, column);
            m_wallCode[size_t(row) * kPlanLotColumns + size_t(column)] = code;
        }
        for (const auto& [cell, code] : ring.codes)
            band(cell.first, cell.second);
        for (const auto& [p, q] : ring.gatePieces)
            band(p, q);
        // Where the line meets the shore, the ground beyond its ends is a barrier, so that
        // nothing built on the shore later opens a way round the wall.
        for (const auto& [p, q] : ring.seals)
            for (int dp = -1; dp <= 0; ++dp)
                for (int dq = -1; dq <= 0; ++dq) {
                    const Use u = m_work.Get(p + dp, q + dq);
                    if (m_work.Valid(p + dp, q + dq) && u != Use::Water && u != Use::Wall &&
                        u != Use::WallBand && u != Use::Street)
                        put(p + dp, q + dq, Use::WallGap);
                }
        if (ring.gap)
            for (int dp = -1; dp <= 0; ++dp)
                for (int dq = -1; dq <= 0; ++dq)
                    put(ring.gapAt.first + dp, ring.gapAt.second + dq, Use::WallGap);
    }

    // The lot map as far as the wall needs it: barriers, streets, ground and the wall's codes.
    CTownLotMap WallTestMap() const {
        CTownLotMap lots;
        lots.Resize(kPlanLotRows, kPlanLotColumns);
        for (int row = 0; row < kPlanLotRows; ++row)
            for (int column = 0; column < kPlanLotColumns; ++column) {
                const size_t i = size_t(row) * kPlanLotColumns + size_t(column);
                uint8_t value = 32;
                switch (m_work.use[i]) {
                case Use::Water: value = 13; break;
                case Use::Sand:
                case Use::WallGap: value = 12; break;
                case Use::Street:
                case Use::Square: value = 1; break;
                case Use::Wall: value = m_wallCode[i]; break;
                default: break;
                }
                lots.Cell(row, column) = value;
            }
        int row = 0, column = 0;
        m_work.LotOf(m_pc, m_qc, row, column);
        lots.m_points[0] = {uint8_t(row), uint8_t(column)};
        return lots;
    }

    // Whether the stage's ring traces whole and, built, keeps the fill inside its rectangle;
    // for the first stage also round most of the core's house ground.
    bool RingChecks(const Ring& ring, int stage, int tenths = 9) const {
        CTownLotMap lots = WallTestMap();
        int row = 0, column = 0;
        m_work.LotOf(ring.line[0].first, ring.line[0].second, row, column);
        lots.m_entryPoints[stage] = {uint8_t(row), uint8_t(column)};
        CTownLotMap built;
        CWaypointList path;
        if (!BuildWallStageOnCopy(lots, stage, built, path, nullptr) || path.Count() != ring.line.size() ||
            path.m_second != ring.gates)
            return false;
        int leakRow = 0, leakColumn = 0;
        if (StageLeaks(built, path, leakRow, leakColumn)) {
            return false;
        }
        size_t houses = 0, housesInside = 0;
        for (int r = 0; r < kPlanLotRows; ++r)
            for (int c = 0; c < kPlanLotColumns; ++c) {
                int p = 0, q = 0;
                PQOf(r, c, p, q);
                const bool inside = (built.Cell(r, c) & 0x80) != 0;
                if (m_work.Get(p, q) == Use::House) {
                    ++houses;
                    housesInside += inside ? 1 : 0;
                }
            }
        return stage > 0 || housesInside * 10 >= houses * size_t(tenths);
    }

    bool Walls(std::string& why) {
        // The first stage a few cells round the core; each side may lie nearer or further, or
        // past the map, to find a ring that the shore and the map's edge close.
        const int baseP = (m_rp + 4) & ~1, baseQ = (m_rq + 4) & ~1;
        const int steps[] = {0, 2, -2, 4, -4, 6, -6, 8, kFarSide};
        struct Choice {
            int cost;
            int k[4];
        };
        std::vector<Choice> choices;
        for (int a = 0; a < 9; ++a)
            for (int b = 0; b < 9; ++b)
                for (int c = 0; c < 9; ++c)
                    for (int d = 0; d < 9; ++d)
                        choices.push_back({a + b + c + d, {a, b, c, d}});
        std::stable_sort(choices.begin(), choices.end(),
                         [](const Choice& x, const Choice& y) { return x.cost < y.cost; });
        auto side = [&](int base, int k) { return steps[k] == kFarSide ? kFarSide : base + steps[k]; };
        int offsets[4] = {};
        bool found = false;
        // Most of the core inside the first ring; a town the shore crowds settles for less.
        for (int tenths = 9; tenths >= 3 && !found; tenths -= 2)
            for (const Choice& choice : choices) {
                const int d[4] = {side(baseP, choice.k[0]), side(baseP, choice.k[1]),
                                  side(baseQ, choice.k[2]), side(baseQ, choice.k[3])};
                Ring ring;
                if (!MakeRing(m_pc - d[0], m_pc + d[1], m_qc - d[2], m_qc + d[3], ring))
                    continue;
                std::vector<std::pair<std::pair<int, int>, Use>> undo;
                PutRing(ring, undo);
                if (RingChecks(ring, 0, tenths)) {
                    std::copy(std::begin(d), std::end(d), offsets);
                    SetEntry(ring, 0);
                    m_gateLanes = ring.lanes;
                    found = true;
                    break;
                }
                Undo(undo);
            }
        if (!found) {
            why = "no ring of wall closes round the core";
            return false;
        }
        // House ground the wall leaves outside is open ground.
        {
            CTownLotMap lots = WallTestMap();
            lots.m_entryPoints[0] = m_plan.lots.m_entryPoints[0];
            CTownLotMap built;
            CWaypointList path;
            BuildWallStageOnCopy(lots, 0, built, path, nullptr);
            for (int r = 0; r < kPlanLotRows; ++r)
                for (int c = 0; c < kPlanLotColumns; ++c)
                    if (!(built.Cell(r, c) & 0x80) &&
                        m_work.use[size_t(r) * kPlanLotColumns + size_t(c)] == Use::House)
                        m_work.use[size_t(r) * kPlanLotColumns + size_t(c)] = Use::Free;
        }
        // The later stages further out, as far as the map has room for them.
        for (int stage = 1; stage < kWallStages; ++stage)
            for (int spacing : {6, 8, 10, 4}) {
                int d[4];
                for (int i = 0; i < 4; ++i)
                    d[i] = offsets[i] == kFarSide ? kFarSide : offsets[i] + spacing * stage;
                Ring ring;
                if (!MakeRing(m_pc - d[0], m_pc + d[1], m_qc - d[2], m_qc + d[3], ring))
                    continue;
                std::vector<std::pair<std::pair<int, int>, Use>> undo;
                PutRing(ring, undo);
                if (RingChecks(ring, stage)) {
                    SetEntry(ring, stage);
                    break;
                }
                Undo(undo);
            }
        return true;
    }

    void Undo(std::vector<std::pair<std::pair<int, int>, Use>>& undo) {
        for (auto it = undo.rbegin(); it != undo.rend(); ++it) {
            *m_work.At(it->first.first, it->first.second) = it->second;
            int row = 0, column = 0;
            m_work.LotOf(it->first.first, it->first.second, row, column);
            m_wallCode[size_t(row) * kPlanLotColumns + size_t(column)] = 0;
        }
    }

    void SetEntry(const Ring& ring, int stage) {
        int row = 0, column = 0;
        m_work.LotOf(ring.line[0].first, ring.line[0].second, row, column);
        m_plan.lots.m_entryPoints[stage] = {uint8_t(row), uint8_t(column)};
    }

    // The inside bits as the fill finds them once the first stage stands.
    void MarkInside() {
        CTownLotMap built;
        CWaypointList path;
        if (!BuildWallStageOnCopy(m_plan.lots, 0, built, path, nullptr))
            return;
        for (size_t i = 0; i < built.m_cells.size(); ++i)
            m_plan.lots.m_cells[i] = uint8_t((m_plan.lots.m_cells[i] & 0x7F) | (built.m_cells[i] & 0x80));
    }

    // Port towers guard the harbour: only free ground inside the wall near the water keeps the
    // towers' class bit, so that the town's site search from the church finds a place where a
    // tower reaches the ships before the town.
    void PortTowerSites() {
        constexpr int kShoreReach = 6;  // diagonal steps from the water
        constexpr uint8_t kTowerClassBit = 1 << 2;
        constexpr uint8_t kFree = 0x20;
        constexpr uint8_t kInside = 0x80;
        for (int row = 0; row < kPlanLotRows; ++row)
            for (int column = 0; column < kPlanLotColumns; ++column) {
                uint8_t& cell = m_plan.lots.Cell(row, column);
                if (!(cell & kTowerClassBit) || !(cell & kFree))
                    continue;
                int p = 0, q = 0;
                PQOf(row, column, p, q);
                bool shore = false;
                for (int dp = -kShoreReach; dp <= kShoreReach && !shore && (cell & kInside); ++dp)
                    for (int dq = -kShoreReach; dq <= kShoreReach && !shore; ++dq)
                        shore = m_work.Get(p + dp, q + dq) == Use::Water;
                if (!shore)
                    cell = uint8_t(cell & ~kTowerClassBit);
            }
    }

    bool OnRiver(int p, int q) const {
        if (!m_source.river)
            return false;
        return std::abs(q - m_riverQ - LineNoise(m_source.seed, 20u, p, 16, 4) + 2) <= 2;
    }

    bool Touches(const Rect& r, bool (*pred)(Use)) const {
        bool hit = false;
        ForRect(r, [&](int p, int q) {
            for (const auto& [dp, dq] :
                 {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}})
                if (pred(m_work.Get(p + dp, q + dq)))
                    hit = true;
        });
        return hit;
    }

    bool Fits(const Rect& r, bool (*allowed)(Use)) const {
        bool ok = true;
        ForRect(r, [&](int p, int q) { ok = ok && m_work.Valid(p, q) && allowed(m_work.Get(p, q)); });
        if (!ok)
            return false;
        // A gap of one cell between buildings.
        const Rect around{r.p0 - 1, r.q0 - 1, r.a + 2, r.b + 2};
        ForRect(around, [&](int p, int q) {
            const Use u = m_work.Get(p, q);
            ok = ok && u != Use::Building && u != Use::Reserved;
        });
        return ok;
    }

    // The free rectangle of a x b cells nearest to (p, q) that passes the test; false when none.
    template <class Test> bool Find(int a, int b, int p, int q, int reach, Test&& test, Rect& out) const {
        for (int ring = 0; ring <= reach; ++ring)
            for (int dp = -ring; dp <= ring; ++dp)
                for (int dq = -ring; dq <= ring; ++dq) {
                    if (std::max(std::abs(dp), std::abs(dq)) != ring)
                        continue;
                    const Rect r{p + dp - a + 1, q + dq - b + 1, a, b};
                    if (test(r)) {
                        out = r;
                        return true;
                    }
                }
        return false;
    }

    void Occupy(const Rect& r, Use use) {
        ForRect(r, [&](int p, int q) {
            if (Use* u = m_work.At(p, q))
                *u = use;
        });
    }

    bool Anchor(const Rect& r, int& row, int& column) const {
        return m_work.LotOf(r.p0 + r.a - 1, r.q0 + r.b - 1, row, column);
    }

    bool PlaceObject(const char* name, const Rect& r, Use use) {
        const TileInfo* tile = m_tiles.ByName(name);
        int row = 0, column = 0;
        if (!tile || !Anchor(r, row, column))
            return false;
        Occupy(r, use);
        m_plan.objects.push_back({tile->id, row, column});
        return true;
    }

    bool Buildings(std::string& why) {
        const auto needTile = [&](const char* name) -> const TileInfo* {
            const TileInfo* t = m_tiles.ByName(name);
            if (!t)
                why = std::string("the tile catalogue has no ") + name;
            return t;
        };
        const auto coreSite = [&](const Rect& r) {
            return Fits(r, [](Use u) { return u == Use::House; }) && Touches(r, IsWayUse);
        };
        const int reach = std::max(m_rp, m_rq) + 4;
        // The market stalls stand on the square, beside its centre.
        {
            const TileInfo* t = needTile("market-stalls");
            if (!t)
                return false;
            const Rect r{m_pc - 4, m_qc - 4, static_cast<int>(t->fw), static_cast<int>(t->fh)};
            m_stalls = r;
            PlaceObject("market-stalls", r, Use::Building);
        }
        // The public buildings round the square, nearest first.
        for (const char* name : {"town-hall", "market-hall", "guild", "tavern", "money-lender", "bath-house",
                                 "weapon-smith", "arsenal", "town-information"}) {
            const TileInfo* t = needTile(name);
            if (!t)
                return false;
            Rect r{};
            if (!Find(static_cast<int>(t->fw), static_cast<int>(t->fh), m_pc, m_qc, reach, coreSite, r)) {
                why = std::string("no room for the ") + name;
                return false;
            }
            PlaceObject(name, r, Use::Building);
            if (std::string(name) == "town-hall")
                m_townHall = r;
        }
        // The church at point 3 (the view places its tile), the office site at point 1 (4 x 3),
        // the rivals' marker at point 2.
        {
            const TileInfo* t = needTile("church-0");
            if (!t)
                return false;
            Rect r{};
            if (!Find(static_cast<int>(t->fw), static_cast<int>(t->fh), m_pc, m_qc, reach, coreSite, r)) {
                why = "no room for the church";
                return false;
            }
            Occupy(r, Use::Building);
            m_plan.church = t->id;
            int row = 0, column = 0;
            Anchor(r, row, column);
            m_plan.lots.m_points[3] = {static_cast<uint8_t>(row), static_cast<uint8_t>(column)};
        }
        for (int point : {1, 2}) {
            const int a = point == 1 ? 4 : 2, b = point == 1 ? 3 : 2;
            Rect r{};
            if (!Find(a, b, m_pc, m_qc, reach, coreSite, r)) {
                why = point == 1 ? "no room for the trading office's site" : "no room for the rivals' marker";
                return false;
            }
            Occupy(r, Use::Reserved);
            int row = 0, column = 0;
            Anchor(r, row, column);
            m_plan.lots.m_points[point] = {static_cast<uint8_t>(row), static_cast<uint8_t>(column)};
        }
        // The shipyard on the shore nearest the centre, the harbourmaster near it.
        {
            const TileInfo* t = needTile("shipyard");
            if (!t)
                return false;
            const auto shore = [&](const Rect& r) {
                return Fits(r, [](Use u) { return u == Use::Sand || u == Use::Free || u == Use::House; }) &&
                       Touches(r, [](Use u) { return u == Use::Water; });
            };
            Rect r{};
            if (!Find(static_cast<int>(t->fw), static_cast<int>(t->fh), m_pc, m_qc, 120, shore, r)) {
                why = "no shore for the shipyard";
                return false;
            }
            PlaceObject("shipyard", r, Use::Building);
            m_shipyard = r;
            const TileInfo* h = needTile("harbourmaster");
            if (!h)
                return false;
            const auto nearShore = [&](const Rect& s) {
                return Fits(s, [](Use u) { return u == Use::Sand || u == Use::Free || u == Use::House; }) &&
                       Touches(s,
                               [](Use u) { return u == Use::Street || u == Use::Square || u == Use::Sand; });
            };
            Rect s{};
            if (!Find(static_cast<int>(h->fw), static_cast<int>(h->fh), r.p0, r.q0, 60, nearShore, s)) {
                why = "no room for the harbourmaster";
                return false;
            }
            PlaceObject("harbourmaster", s, Use::Building);
        }
        int row = 0, column = 0;
        m_work.LotOf(m_pc, m_qc, row, column);
        m_plan.lots.m_points[0] = {static_cast<uint8_t>(row), static_cast<uint8_t>(column)};
        m_plan.centre = GridOfLot(row, column);
        return true;
    }

    void Woods() {
        const std::vector<const TileInfo*> trees = m_tiles.OfCategory(50);
        const std::vector<const TileInfo*> rocks = m_tiles.OfCategory(51);
        for (int row = 0; row < kPlanLotRows; ++row)
            for (int column = 0; column < kPlanLotColumns; ++column) {
                int p = 0, q = 0;
                PQOf(row, column, p, q);
                Use& u = m_work.use[static_cast<size_t>(row) * kPlanLotColumns + column];
                if (u != Use::Free || InCore(p, q, 8) || std::abs(p - m_pc) <= 3 || std::abs(q - m_qc) <= 3)
                    continue;
                const int n = PlaneNoise(m_source.seed, p, q, 11);
                if (n < 60)
                    continue;
                const uint32_t pick =
                    Hash(m_source.seed, static_cast<uint32_t>(row), static_cast<uint32_t>(column));
                if (pick % 13 == 0 && !rocks.empty()) {
                    u = Use::Rock;
                    m_plan.objects.push_back({rocks[pick / 13 % rocks.size()]->id, row, column});
                } else if (pick % 4 != 0 && !trees.empty()) {
                    u = Use::Tree;
                    m_plan.objects.push_back({trees[pick / 4 % trees.size()]->id, row, column});
                }
            }
    }

    // Sites for fishermen's houses on the shore: sand by the water, a few cells apart, with room
    // for the house's footprint on land.
    void FishingSites() {
        std::vector<std::pair<int, int>> candidates;
        for (int row = 0; row < kPlanLotRows; ++row)
            for (int column = 0; column < kPlanLotColumns; ++column) {
                int p = 0, q = 0;
                PQOf(row, column, p, q);
                if (m_work.Get(p, q) != Use::Sand)
                    continue;
                bool byWater = false;
                for (const auto& [dp, dq] :
                     {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}})
                    byWater = byWater || m_work.Get(p + dp, q + dq) == Use::Water;
                bool room = true;
                ForRect(Rect{p - 1, q - 2, 2, 3}, [&](int pp, int qq) {
                    const Use u = m_work.Get(pp, qq);
                    room = room && (u == Use::Sand || u == Use::Free || u == Use::Water);
                });
                if (byWater && room)
                    candidates.push_back({p, q});
            }
        std::vector<std::pair<int, int>> taken;
        for (const auto& [p, q] : candidates) {
            if (taken.size() >= 8)
                break;
            bool apart = true;
            for (const auto& [tp, tq] : taken)
                apart = apart && std::abs(tp - p) + std::abs(tq - q) >= 10;
            if (!apart || std::abs(p - m_pc) + std::abs(q - m_qc) > 90)
                continue;
            taken.push_back({p, q});
            *m_work.At(p, q) = Use::Fishing;
        }
    }

    // Whether every cell of a class footprint anchored at (p, q) is of the use.
    bool FootprintOf(int p, int q, int lotClass, Use use) const {
        const Rect r{p - kClassA[lotClass] + 1, q - kClassB[lotClass] + 1, kClassA[lotClass],
                     kClassB[lotClass]};
        bool ok = true;
        ForRect(r, [&](int pp, int qq) { ok = ok && m_work.Valid(pp, qq) && m_work.Get(pp, qq) == use; });
        return ok;
    }

    void Lots() {
        CTownLotMap& lots = m_plan.lots;
        for (int row = 0; row < kPlanLotRows; ++row)
            for (int column = 0; column < kPlanLotColumns; ++column) {
                int p = 0, q = 0;
                PQOf(row, column, p, q);
                const Use u = m_work.use[static_cast<size_t>(row) * kPlanLotColumns + column];
                uint8_t value = 32;
                PlanGround ground = PlanGround::Ground;
                switch (u) {
                case Use::Free:
                    for (int c = 0; c < 5; ++c)
                        if (FootprintOf(p, q, c, Use::Free))
                            value |= static_cast<uint8_t>(1 << c);
                    break;
                case Use::House:
                    value = 160;
                    for (int c = 0; c < 2; ++c)
                        if (FootprintOf(p, q, c, Use::House))
                            value |= static_cast<uint8_t>(1 << c);
                    break;
                case Use::Reserved: value = 160; break;
                case Use::Street: value = 129, ground = PlanGround::Street; break;
                case Use::Square: value = 129, ground = PlanGround::Square; break;
                case Use::Building: value = 11 | 128; break;
                case Use::Water: value = 13, ground = PlanGround::Water; break;
                case Use::Sand: value = 12, ground = PlanGround::Sand; break;
                case Use::Fishing: value = 14, ground = PlanGround::Sand; break;
                case Use::Outside: break;
                case Use::Tree:
                case Use::Rock: value = 12; break;
                case Use::Wall:
                    value = m_wallCode[static_cast<size_t>(row) * kPlanLotColumns + column];
                    break;
                case Use::WallBand: break;
                case Use::WallGap: value = 12; break;
                }
                if (u == Use::Building && m_work.Get(p, q) == Use::Building && InsideSquare(p, q))
                    ground = PlanGround::Square;
                lots.Cell(row, column) = value;
                m_plan.ground[static_cast<size_t>(row) * kPlanLotColumns + column] = ground;
            }
    }

    bool InsideSquare(int p, int q) const {
        return std::abs(p - m_pc) <= kSquareHalf && std::abs(q - m_qc) <= kSquareHalf;
    }

    // Up to n cells of the list, spread evenly over it.
    static std::vector<GridCell> Spread(const std::vector<GridCell>& cells, size_t n) {
        if (cells.size() <= n)
            return cells;
        std::vector<GridCell> out;
        for (size_t i = 0; i < n; ++i)
            out.push_back(cells[i * cells.size() / n]);
        return out;
    }

    void Spawn() {
        std::vector<GridCell> forest, streets, square, stalls;
        for (int row = 0; row < kPlanLotRows; ++row)
            for (int column = 0; column < kPlanLotColumns; ++column) {
                int p = 0, q = 0;
                PQOf(row, column, p, q);
                const Use u = m_work.Get(p, q);
                const auto near = [&](Use what) {
                    for (const auto& [dp, dq] :
                         {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}})
                        if (m_work.Get(p + dp, q + dq) == what)
                            return true;
                    return false;
                };
                const GridCell cell = GridOfLot(row, column);
                if (u == Use::Free && !InCore(p, q) && near(Use::Tree))
                    forest.push_back(cell);
                if (u == Use::Street && InCore(p, q) && !InsideSquare(p, q))
                    streets.push_back(cell);
                if (u == Use::Square && std::abs(p - m_pc) >= 2 && std::abs(q - m_qc) >= 2)
                    square.push_back(cell);
                const Rect& s = m_stalls;
                const bool byStalls = p >= s.p0 - 1 && p <= s.p0 + s.a && q >= s.q0 - 1 && q <= s.q0 + s.b;
                if (byStalls && (u == Use::Square || u == Use::Street))
                    stalls.push_back(cell);
            }
        m_plan.spawn[0] = Spread(forest, 40);
        m_plan.spawn[1] = Spread(streets, 40);
        m_plan.spawn[2] = Spread(square, 8);
        m_plan.spawn[3] = stalls;
    }

    std::vector<GridCell> PathOf(const std::vector<std::pair<int, int>>& cells, size_t every) const {
        // Only cells whose map anchor leads back to them: an odd row's anchor in the last column
        // lies on the map's right edge.
        std::vector<GridCell> points;
        for (size_t i = 0; i < cells.size(); ++i) {
            int row = 0, column = 0;
            m_work.LotOf(cells[i].first, cells[i].second, row, column);
            const GridCell anchor = GridCellToMap(GridOfLot(row, column));
            GridCell back;
            if (!MapToGridCell(anchor, back) || back.column != row || back.row != column)
                continue;
            if (points.empty() || i % every == 0 || i + 1 == cells.size())
                points.push_back(anchor);
        }
        return points;
    }

    bool Nodes(std::string& why) {
        // Arrival and through paths along the main streets' arms that reach the map's edge. A
        // street is two lanes wide: the arrival comes in from the edge on one lane and the
        // through path goes out on the other, point by point beside it, so that a siege machine
        // rolls down the street's middle between the two.
        struct Way {
            std::vector<std::pair<int, int>> in;   // the arrival lane, edge inward
            std::vector<std::pair<int, int>> out;  // the other lane, also edge inward
        };
        const auto gated = [&](const std::vector<std::pair<int, int>>& cells) {
            return std::any_of(cells.begin(), cells.end(), [&](const auto& c) {
                return std::find(m_gateLanes.begin(), m_gateLanes.end(), c) != m_gateLanes.end();
            });
        };
        // The arms that reach the map's edge first; then those a gate leads to from the shore,
        // so that every gate has its arrival where the town has fewer than three of the others.
        std::vector<Way> ways;
        for (const bool toShore : {false, true})
            for (const auto& [dp, dq] :
                 {std::pair{1, 0}, std::pair{0, 1}, std::pair{-1, 0}, std::pair{0, -1}}) {
                Way w;
                if (Arm(dp, dq, 0, nullptr) == toShore)
                    continue;
                if (!Arm(dp, dq, 0, &w.in, toShore) || !Arm(dp, dq, -1, &w.out, toShore))
                    continue;
                // Start at the square's edge; both lanes as long as the shorter.
                const size_t length = std::min(w.in.size(), w.out.size());
                w.in.resize(length);
                w.out.resize(length);
                const size_t skip = std::min<size_t>(kSquareHalf, length);
                for (auto* lane : {&w.in, &w.out}) {
                    lane->erase(lane->begin(), lane->begin() + static_cast<std::ptrdiff_t>(skip));
                    std::reverse(lane->begin(), lane->end());
                }
                // Arrivals and through paths come in and go out through a gate of the wall.
                if (w.in.size() >= 2 && gated(w.in) && gated(w.out))
                    ways.push_back(std::move(w));
            }
        if (ways.empty()) {
            why = "no main street reaches the edge of the map through a gate";
            return false;
        }
        for (size_t i = 0; i < 3; ++i) {
            const Way& w = ways[i % ways.size()];
            m_plan.nodes[1].push_back(PathOf(w.in, 4));
            std::vector<GridCell> out = PathOf(w.out, 4);
            std::reverse(out.begin(), out.end());
            m_plan.nodes[2].push_back(std::move(out));
        }
        // The official walks from the town hall's door to the market and back.
        {
            std::vector<std::pair<int, int>> door;
            const Rect& r = m_townHall;
            ForRect(Rect{r.p0 - 1, r.q0 - 1, r.a + 2, r.b + 2}, [&](int p, int q) {
                if (door.empty() && IsWayUse(m_work.Get(p, q)))
                    door.push_back({p, q});
            });
            if (door.empty())
                door.push_back({m_pc, m_qc});
            const std::vector<std::pair<int, int>> there{door[0], {m_pc + 2, m_qc + 2}};
            const std::vector<std::pair<int, int>> back{{m_pc + 2, m_qc + 2}, door[0]};
            m_plan.nodes[3].push_back(PathOf(there, 1));
            m_plan.nodes[3].push_back(PathOf(back, 1));
        }
        // The fishing boat's rounds: water cells three or more cells off the land.
        std::vector<std::pair<int, int>> deep;
        for (int row = 0; row < kPlanLotRows; row += 1)
            for (int column = 0; column < kPlanLotColumns; column += 1) {
                int p = 0, q = 0;
                PQOf(row, column, p, q);
                bool open = true;
                for (int dp = -2; dp <= 2 && open; ++dp)
                    for (int dq = -2; dq <= 2 && open; ++dq)
                        open = m_work.Get(p + dp, q + dq) == Use::Water;
                if (open)
                    deep.push_back({p, q});
            }
        if (!deep.empty()) {
            // Two rounds between water cells nearest the shipyard and further along.
            std::sort(deep.begin(), deep.end(), [&](const auto& a, const auto& b) {
                const int da = std::abs(a.first - m_shipyard.p0) + std::abs(a.second - m_shipyard.q0);
                const int db = std::abs(b.first - m_shipyard.p0) + std::abs(b.second - m_shipyard.q0);
                return da != db ? da < db : a < b;
            });
            const size_t n = deep.size();
            m_plan.nodes[4].push_back(PathOf({deep[0], deep[std::min<size_t>(n - 1, 40)], deep[0]}, 1));
            m_plan.nodes[4].push_back(
                PathOf({deep[std::min<size_t>(n - 1, 10)], deep[std::min<size_t>(n - 1, 80)],
                        deep[std::min<size_t>(n - 1, 10)]},
                       1));
        }
        // --- t7b-berths ---
        Berths();
        // --- end of t7b-berths ---
        return true;
    }

    // --- t7b-berths ---
    // The berths: water cells on the shore nearest the shipyard, a few cells apart; to each a
    // path over open water from the map's edge, in berth order, into node class 0.
    void Berths() {
        constexpr size_t kBerths = 6;
        constexpr int kSpacing = 6;
        constexpr size_t kPathPoints = 7;
        const auto water = [&](int p, int q) { return m_work.Get(p, q) == Use::Water; };
        const auto land = [&](int p, int q) {
            const Use u = m_work.Get(p, q);
            return u != Use::Water && u != Use::Outside;
        };
        // Open water: water all round; beyond the map's edge counts as sea.
        const auto open = [&](int p, int q) {
            for (int dp = -1; dp <= 1; ++dp)
                for (int dq = -1; dq <= 1; ++dq)
                    if (!water(p + dp, q + dq) && m_work.Valid(p + dp, q + dq))
                        return false;
            return true;
        };
        const std::pair<int, int> steps[4] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        std::vector<std::pair<int, int>> shore;
        for (int row = 0; row < kPlanLotRows; ++row)
            for (int column = 0; column < kPlanLotColumns; ++column) {
                int p = 0, q = 0;
                PQOf(row, column, p, q);
                if (!water(p, q))
                    continue;
                bool byLand = false, bySea = false;
                for (const auto& [dp, dq] : steps) {
                    byLand = byLand || land(p + dp, q + dq);
                    bySea = bySea || open(p + dp, q + dq);
                }
                if (byLand && bySea)
                    shore.push_back({p, q});
            }
        const Rect& y = m_shipyard;
        const auto distance = [&](const std::pair<int, int>& c) {
            return std::abs(c.first - y.p0) + std::abs(c.second - y.q0);
        };
        std::sort(shore.begin(), shore.end(), [&](const auto& a, const auto& b) {
            return distance(a) != distance(b) ? distance(a) < distance(b) : a < b;
        });
        std::vector<std::pair<int, int>> berths;
        for (const auto& c : shore) {
            if (berths.size() >= kBerths)
                break;
            if (std::all_of(berths.begin(), berths.end(), [&](const auto& b) {
                    return std::max(std::abs(b.first - c.first), std::abs(b.second - c.second)) >= kSpacing;
                }))
                berths.push_back(c);
        }
        for (const auto& berth : berths) {
            // Breadth first over open water (the berth's own step excepted) to a cell at the map's
            // edge.
            std::map<std::pair<int, int>, std::pair<int, int>> from;
            std::vector<std::pair<int, int>> queue{berth};
            from[berth] = berth;
            std::pair<int, int> edge{0, 0};
            bool found = false;
            for (size_t i = 0; i < queue.size() && !found; ++i) {
                const auto [p, q] = queue[i];
                for (const auto& [dp, dq] : steps) {
                    const std::pair<int, int> next{p + dp, q + dq};
                    if (!m_work.Valid(next.first, next.second)) {
                        if (i > 0) {
                            edge = {p, q};
                            found = true;
                        }
                        continue;
                    }
                    if (from.count(next) || !open(next.first, next.second))
                        continue;
                    from[next] = {p, q};
                    queue.push_back(next);
                }
            }
            if (!found)
                continue;
            std::vector<std::pair<int, int>> cells;
            for (std::pair<int, int> c = edge; c != berth; c = from[c])
                cells.push_back(c);
            cells.push_back(berth);
            const size_t every = std::max<size_t>(1, (cells.size() + kPathPoints - 3) / (kPathPoints - 1));
            std::vector<GridCell> path = PathOf(cells, every);
            if (path.size() >= 2)
                m_plan.nodes[0].push_back(std::move(path));
        }
    }
    // --- end of t7b-berths ---

    const TownSource& m_source;
    const TileCatalogue& m_tiles;
    TownPlan& m_plan;
    Work m_work;
    int m_pc = 0, m_qc = 0, m_rp = 0, m_rq = 0, m_spacing = 12, m_riverQ = 0;
    std::vector<uint8_t> m_wallCode = std::vector<uint8_t>(size_t(kPlanLotRows) * kPlanLotColumns, 0);
    std::vector<std::pair<int, int>> m_gateLanes;  // the main streets' cells in the first stage's gates
    Rect m_stalls{}, m_townHall{}, m_shipyard{};
};

}  // namespace

// --- t8p ---
int RiverBend(uint32_t seed, int p) { return LineNoise(seed, 20u, p, 16, 4) - 2; }
// --- end of t8p ---

bool MakeTownPlan(const TownSource& source, const TileCatalogue& tiles, TownPlan& plan, std::string& why) {
    plan = TownPlan{};
    plan.town = source.index;
    plan.lots.Clear();
    if (!plan.lots.Resize(kPlanLotRows, kPlanLotColumns)) {
        why = "no memory for the lot map";
        return false;
    }
    for (TownPoint& point : plan.lots.m_points)
        point = TownPoint{};
    for (TownPoint& entry : plan.lots.m_entryPoints)
        entry = TownPoint{};
    plan.ground.assign(static_cast<size_t>(kPlanLotRows) * kPlanLotColumns, PlanGround::Ground);
    Planner planner(source, tiles, plan);
    if (!planner.Run(why))
        return false;
    // Points 4..7 are kept copies of the centre.
    for (int i = 4; i < 8; ++i)
        plan.lots.m_points[i] = plan.lots.m_points[0];
    std::sort(plan.objects.begin(), plan.objects.end(), [](const PlanObject& a, const PlanObject& b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    LayTownRoads(plan, tiles);
    // --- t8p ---
    MakeSiegePaths(plan);
    // --- end of t8p ---
    return true;
}
