/*
 * Prices goods by how well a town is stocked: a factor on the base price falls in straight
 * stretches as the stock climbs through four thresholds, then stays flat. Whole deals are priced
 * by the area under that curve, single units by a point on it, and the amount queries run the
 * curve backwards from a price to a stock level. The calculations take a PriceState, which the Get
 * methods fill from the live town. The trade estimates and the budget fitting at the end build on
 * the same thresholds and factors.
 */
#include "world/PriceTable.h"

#include <algorithm>
#include <cmath>

#include "world/Town.h"
#include "world/World.h"

CPriceTable g_PriceTable;

namespace {
// Money from a single-precision amount, truncated toward zero (NaN gives 0, the ends clamp).
int32_t TruncMoney(float f) {
    if (std::isnan(f))
        return 0;
    // 2^31 is exact in single precision while 2147483647 is not, so the test is made against the
    // former; casting a float beyond the range of int32_t would be undefined.
    if (f >= 2147483648.0f)
        return 2147483647;
    if (f <= -2147483648.0f)
        return static_cast<int32_t>(-2147483647 - 1);
    return static_cast<int32_t>(f);
}

// Units in one load or barrel, used to turn a price limit per package into a factor per unit.
float Package(int good) { return static_cast<float>(GoodUnitSize(good)); }

// The factor line m*x + o of each of the five bands.
struct BandLines {
    // Band 0 runs from empty to the first threshold, bands 1 to 3 lie between neighbouring
    // thresholds, and band 4 is everything beyond the last.
    float m[5];
    float o[5];
};

// The sale factor runs from f0 at an empty stock through 1.4, 1.0 and 0.7 to 0.5 at the four
// thresholds. Each offset is chosen so that a line starts where the one before it ended. With
// thresholds 10 and 20, band 1 has slope -0.04 and offset 1.8, which gives 1.4 at 10 and 1.0 at
// 20. UnitPrice and SellableAmount repeat these corner values, so a change must be made in all
// three.
BandLines SaleLines(const PriceState& s, float f0) {
    float t0 = static_cast<float>(s.t[0]), t1 = static_cast<float>(s.t[1]);
    float t2 = static_cast<float>(s.t[2]), t3 = static_cast<float>(s.t[3]);
    BandLines b;
    b.m[0] = (1.4f - f0) / t0;
    b.o[0] = f0;
    b.m[1] = 0.4f / (t0 - t1);
    b.o[1] = 1.4f - t0 * b.m[1];
    b.m[2] = 0.3f / (t1 - t2);
    b.o[2] = 1.0f - t1 * b.m[2];
    b.m[3] = 0.2f / (t2 - t3);
    b.o[3] = 0.7f - t2 * b.m[3];
    b.m[4] = 0.0f;
    b.o[4] = 0.5f;
    return b;
}

// Same construction with the purchase corners 4.0, 1.5, 1.0, 0.8 and 0.6, which UnitPrice and
// BuyableAmount repeat. The difficulty does not enter here.
BandLines PurchaseLines(const PriceState& s) {
    float t0 = static_cast<float>(s.t[0]), t1 = static_cast<float>(s.t[1]);
    float t2 = static_cast<float>(s.t[2]), t3 = static_cast<float>(s.t[3]);
    BandLines b;
    b.m[0] = -2.5f / t0;
    b.o[0] = 4.0f;
    b.m[1] = -0.5f / (t1 - t0);
    b.o[1] = 1.5f - t0 * b.m[1];
    b.m[2] = -0.2f / (t2 - t1);
    b.o[2] = 1.0f - t1 * b.m[2];
    b.m[3] = -0.2f / (t3 - t2);
    b.o[3] = 0.8f - t2 * b.m[3];
    b.m[4] = 0.0f;
    b.o[4] = 0.6f;
    return b;
}

// The area under the factor curve from l up to e, band by band: a stretch [lo, hi] inside
// band k adds (hi - lo) * (m * (lo + hi) / 2 + o).
float Integrate(const BandLines& b, const int32_t t[4], int64_t l, int64_t e) {
    // Finds the band in which l lies; a value exactly on a threshold belongs to the band above it.
    int k = 0;
    if (l >= t[0]) {
        k = 4;
        for (int j = 1; j <= 3; ++j) {
            if (l < t[j]) {
                k = j;
                break;
            }
        }
    }
    float sum = 0.0f;
    int64_t lo = l;
    for (;;) {
        // The stretch ends in this band if e does not pass its upper threshold; band 4 has none,
        // so k never runs past the arrays.
        bool last = !(k <= 3 && e > t[k]);
        int64_t hi = last ? e : t[k];
        // Two equal thresholds make a band of no width with an infinite slope; skipping it keeps
        // NaN out of the sum.
        if (hi != lo) {
            float width = static_cast<float>(hi - lo);
            float mid = static_cast<float>(lo + hi) / 2.0f;
            // On a straight line the factor at the middle is the average: from 10 to 20 with slope
            // -0.04 and offset 1.8 it is 1.2, so the stretch adds 12.
            sum += width * (b.m[k] * mid + b.o[k]);
        }
        if (last)
            break;
        lo = hi;
        ++k;
    }
    return sum;
}
}  // namespace

// The state is a copy, so the calculations can also be run on a supposed stock without touching
// the town.
PriceState PriceState::OfTown(int good, int town) {
    const CTown& t = g_Towns[town];
    PriceState s;
    s.stock = t.m_goods.m_stock[good];
    for (int k = 0; k < 4; ++k)
        s.t[k] = t.m_thresholds[good][k];
    s.surcharge = t.m_council.m_surchargeGood == good;
    return s;
}

CPriceTable::CPriceTable() {
    for (int g = 0; g < kGoodsCount; ++g) {
        m_inverseBase[g] = 1.0f / g_GoodBasePrice[g];
        m_inverseBase2[g] = m_inverseBase[g];
    }
    m_leatherMeatRatio = 0.4f * g_GoodBasePrice[GOOD_LEATHER] / g_GoodBasePrice[GOOD_MEAT];
    // The middle setting applies until SetSaleFactor is called.
    m_saleFactor0 = 2.0f;
}

// Sets what an empty town pays. The value has to stay above 1.4, the factor at the first
// threshold: SellableAmount divides by the difference.
void CPriceTable::SetSaleFactor(uint8_t difficulty) {
    m_saleFactor0 = difficulty == 0 ? 2.2f : difficulty == 1 ? 2.0f : 1.8f;
}

// Selling pushes the stock up from l to e, so later units bring less. With thresholds 10 and 20, a
// stock of 10 and a base price of 5, selling 10 units brings 12 * 5 = 60.
int32_t CPriceTable::SaleRevenue(int good, const PriceState& s, int32_t quantity) const {
    if (quantity < 1)
        return 0;
    int64_t l = std::max(s.stock, 0);
    int64_t e = static_cast<int64_t>(s.stock) + quantity;  // a negative stock shortens it
    float base = g_GoodBasePrice[good];
    // Beyond the last threshold the factor is flat, so the area is a plain rectangle and no lines
    // are needed.
    if (l >= s.t[3])
        return TruncMoney(static_cast<float>(e - l) * base * 0.5f);
    float sum = Integrate(SaleLines(s, m_saleFactor0), s.t, l, e);
    return TruncMoney(sum * base);
}

// Buying pulls the stock down from e to l, so the price climbs with the amount taken. The cost is
// the area between what is left and what is there now.
int32_t CPriceTable::PurchaseCost(int good, const PriceState& s, int32_t quantity) const {
    // Less than one whole package counts as nothing, so a result of 0 does not mean that the goods
    // are free.
    if (s.stock < GoodUnitSize(good))
        return 0;  // nothing for sale
    int64_t r = static_cast<int64_t>(s.stock) - quantity;
    // Units beyond the stock are charged at the zero-stock factor.
    float extra = r < 0 ? static_cast<float>(-r) * 4.0f : 0.0f;
    int64_t l = std::max<int64_t>(r, 0);
    int64_t e = s.stock;
    float base = g_GoodBasePrice[good];
    if (l >= s.t[3])
        return TruncMoney(static_cast<float>(e - l) * base * 0.6f);
    float sum = Integrate(PurchaseLines(s), s.t, l, e);
    float cost = (sum + extra) * base;
    if (s.surcharge)
        cost = cost * 1.15f;
    return TruncMoney(cost);
}

// Gives the price at the present stock by interpolating between the corner factors. With
// thresholds 100 and 200, a stock of 150 lies halfway from 1.4 to 1.0, so a base price of 10 sells
// at 12.
float CPriceTable::UnitPrice(int good, PriceState& s, bool purchase) const {
    float base = g_GoodBasePrice[good];
    if (s.stock <= 0) {
        // Changes the caller's state, not just the result; GetUnitPrice relies on this to write
        // the raised stock back.
        s.stock = 0;
        return base * (purchase ? 4.0f : m_saleFactor0);
    }
    // End values of the bands: at 0, T0, T1, T2, T3.
    const float sale[5] = {m_saleFactor0, 1.4f, 1.0f, 0.7f, 0.5f};
    const float buy[5] = {4.0f, 1.5f, 1.0f, 0.8f, 0.6f};
    const float* at = purchase ? buy : sale;
    int32_t x = s.stock;
    int band;
    if (x <= s.t[0])
        band = 0;
    else if (x < s.t[1])
        band = 1;
    else if (x < s.t[2])
        band = 2;
    else if (x < s.t[3])
        band = 3;
    else
        return at[4] * base;
    int32_t lower = band == 0 ? 0 : s.t[band - 1];
    // The stock is at least 1 here and the tests above place it inside its band, so the divisor is
    // positive even if some thresholds coincide.
    float f = static_cast<float>(x - lower) / static_cast<float>(s.t[band] - lower);
    float factor = at[band] + (at[band + 1] - at[band]) * f;
    return factor * base;
}

// Expresses the stock as band number plus the fraction covered: 300 between a second threshold of
// 200 and a third of 400 gives 2.5.
float CPriceTable::StockBand(const PriceState& s) const {
    float x = static_cast<float>(s.stock);
    float t0 = static_cast<float>(s.t[0]), t1 = static_cast<float>(s.t[1]);
    float t2 = static_cast<float>(s.t[2]), t3 = static_cast<float>(s.t[3]);
    if (s.stock < s.t[0])
        return x / t0;
    if (s.stock < s.t[1])
        return 1.0f + (x - t0) / (t1 - t0);
    if (s.stock < s.t[2])
        return 2.0f + (x - t1) / (t2 - t1);
    if (s.stock < s.t[3])
        return 3.0f + (x - t2) / (t3 - t2);
    // Joins on at 4.0 when the stock equals the last threshold and keeps growing from there,
    // reaching 5.0 at twice that.
    return 3.0f + x / t3;
}

int32_t CPriceTable::SellableAmount(int good, const PriceState& s, float limit) const {
    float d = (limit - 0.9f) / (g_GoodBasePrice[good] * Package(good));
    float t0 = static_cast<float>(s.t[0]), t1 = static_cast<float>(s.t[1]);
    float t2 = static_cast<float>(s.t[2]), t3 = static_cast<float>(s.t[3]);
    float f0 = m_saleFactor0;
    // The curve flattens out at 0.5, so such a low limit puts no bound on the stock.
    if (d <= 0.5f)
        return kNeverReached;
    if (d < 0.7f)
        return TruncMoney(t2 + (0.7f - d) * (t3 - t2) / 0.2f);
    if (d < 1.0f)
        return TruncMoney(t1 + (1.0f - d) * (t2 - t1) / 0.3f);
    if (d < 1.4f)
        return TruncMoney(t0 + (1.4f - d) * (t1 - t0) / 0.4f);
    if (d < f0)
        return TruncMoney((f0 - d) * t0 / (f0 - 1.4f));
    // Even an empty town does not pay more than this limit.
    return 0;
}

// The counterpart for buying: the stock level down to which a package can be bought within the
// limit. A factor of 0.6 or less is never undercut by the curve, and 4.0 or more allows buying
// until the stock is empty.
int32_t CPriceTable::BuyableAmount(int good, const PriceState& s, float limit, uint8_t caution) const {
    float c = (limit + 0.9f) / (g_GoodBasePrice[good] * Package(good));
    // Raises the factor and so lowers the resulting stock level; the largest caution of 255 adds
    // about 11 percent. Being a byte, it cannot bring the divisor near zero.
    if (caution != 0)
        c = c * 2560.0f / static_cast<float>(2560 - caution);
    if (s.surcharge)
        c = c * 1.15f;
    float t0 = static_cast<float>(s.t[0]), t1 = static_cast<float>(s.t[1]);
    float t2 = static_cast<float>(s.t[2]), t3 = static_cast<float>(s.t[3]);
    if (c <= 0.6f)
        return kNeverReached;
    if (c >= 4.0f)
        return 0;
    if (c >= 1.5f)
        return TruncMoney(t0 * (4.0f - c) / 2.5f);
    if (c >= 1.0f)
        return TruncMoney(t0 + (1.5f - c) * (t1 - t0) / 0.5f);
    if (c >= 0.8f)
        return TruncMoney(t1 + (1.0f - c) * (t2 - t1) / 0.2f);
    return TruncMoney(t2 + (0.8f - c) * (t3 - t2) / 0.2f);
}

int32_t CPriceTable::GetSaleRevenue(int good, int town, int32_t quantity) const {
    return SaleRevenue(good, PriceState::OfTown(good, town), quantity);
}

int32_t CPriceTable::GetPurchaseCost(int good, int town, int32_t quantity) const {
    return PurchaseCost(good, PriceState::OfTown(good, town), quantity);
}

float CPriceTable::GetUnitPrice(int town, int good, bool purchase) const {
    PriceState s = PriceState::OfTown(good, town);
    float price = UnitPrice(good, s, purchase);
    // A negative stock was raised to 0 by UnitPrice, and storing it makes that correction lasting
    // in the town, although the method is const. Note that town and good are in the opposite order
    // to the other Get methods.
    g_Towns[town].m_goods.m_stock[good] = s.stock;
    return price;
}

float CPriceTable::GetStockBand(int good, int town) const {
    return StockBand(PriceState::OfTown(good, town));
}

int32_t CPriceTable::GetSellableAmount(int good, int town, float limit) const {
    return SellableAmount(good, PriceState::OfTown(good, town), limit);
}

int32_t CPriceTable::GetBuyableAmount(int good, int town, float limit, uint8_t caution) const {
    return BuyableAmount(good, PriceState::OfTown(good, town), limit, caution);
}

namespace {
// Steps shared by both trade-profit estimates: the source's surplus above the middle of its
// first two thresholds and the destination's expected stock on arrival.
struct TradeEstimate {
    // The source's stock, its first two thresholds and the middle between them, below which
    // nothing is taken.
    int32_t sS, t0S, t1S, mS;
    // The destination's expected stock, its first two thresholds and the level K between them.
    int32_t e, t0D, t1D, K;
};

// False means there is nothing to ship: the source has no surplus, or the destination is expected
// to be above its second threshold already.
bool PrepareEstimate(int source, int destination, int good, int days, TradeEstimate& x) {
    const CTown& S = g_Towns[source];
    const CTown& D = g_Towns[destination];
    x.sS = S.m_goods.m_stock[good];
    x.t0S = S.m_thresholds[good][0];
    x.t1S = S.m_thresholds[good][1];
    x.mS = (x.t0S + x.t1S) >> 1;
    if (x.sS <= x.mS)
        return false;
    // Net use over the journey, negative when the town produces more than it needs. Demand 10,
    // used 5 and produced 3 make 12 a day, 48 in four days; with 50 in stock and 20 on the way, 22
    // are expected.
    int64_t drain = (static_cast<int64_t>(D.m_demandToday[good]) + D.m_goods.m_usedToday[good] -
                     D.m_goods.m_producedToday[good]) *
                    days;
    int64_t e = g_GoodsEnRoute[destination][good] - drain + D.m_goods.m_stock[good];
    x.e = static_cast<int32_t>(std::clamp<int64_t>(e, 0, 2147483647));
    x.t0D = D.m_thresholds[good][0];
    x.t1D = D.m_thresholds[good][1];
    if (x.e > x.t1D)
        return false;
    // Three eighths of the way up: 100 and 180 give 130. The sale factor there is 1.4 - 0.4 * 3/8
    // = 1.25, the figure used in the member version below.
    x.K = x.t0D + 3 * ((x.t1D - x.t0D) >> 3);
    return true;
}
}  // namespace

// Returns an amount of goods, not money. With a source stock of 260 and thresholds 100 and 200,
// and a destination expecting 90 with 100 and 180, A1 is 60, leaving px = 30 and py = 20; these
// add 600 / 50 = 12, so the result is 72.
int32_t EstimateTradeProfit(int source, int destination, int good, int days) {
    TradeEstimate x;
    if (!PrepareEstimate(source, destination, good, days, x))
        return 0;
    int64_t A1 = static_cast<int64_t>(x.sS) - x.t1S;
    int64_t room = static_cast<int64_t>(x.t1D) - x.e;
    if (room < A1)
        return static_cast<int32_t>(room);
    int64_t B = static_cast<int64_t>(x.sS) - x.mS;
    int64_t toK = static_cast<int64_t>(x.K) - x.e;
    // The entire surplus fits in below K, so it can go without weighing the two towns against each
    // other.
    if (toK >= 0 && toK > B)
        return static_cast<int32_t>(B);
    int64_t result = A1;
    int64_t px, py;
    int64_t spanD = static_cast<int64_t>(x.t1D) - x.K;
    int64_t spanS = static_cast<int64_t>(x.t1S) - x.mS;
    // Either the first shipment already carries the destination to K or beyond, or it is cut so as
    // to end exactly at K. In both cases px is room at the destination and py surplus at the
    // source, one of them scaled from the other by the two spans.
    if (x.e + A1 >= x.K) {
        px = x.t1D - x.e - A1;
        py = spanD != 0 ? spanS - spanS * px / spanD : spanS;
    } else {
        result = toK;
        py = x.sS - toK - x.mS;
        px = spanS != 0 ? spanD * py / spanS : 0;
    }
    // A product above zero means both have the same sign, so their sum cannot be zero.
    if (px * py > 0)
        result += px * py / (px + py);
    return static_cast<int32_t>(result);
}

// Follows the same stages as the free function but also reports in drop how far the destination's
// sale factor falls through the delivery. It starts as the factor at the expected stock, and the
// factor at the end is subtracted on the way out.
int32_t CPriceTable::EstimateTradeProfit(int source, int destination, int good, int days, float& drop) const {
    drop = 0.0f;
    TradeEstimate x;
    if (!PrepareEstimate(source, destination, good, days, x))
        return 0;
    float f0 = m_saleFactor0;
    int64_t e = x.e;
    int64_t sS = x.sS;
    float t0D = static_cast<float>(x.t0D);
    float spanD01 = static_cast<float>(x.t1D - x.t0D);
    if (e < x.t0D)
        drop = f0 - (f0 - 1.4f) * static_cast<float>(e) / t0D;
    else
        drop = 1.4f - 0.4f * static_cast<float>(e - x.t0D) / spanD01;
    int64_t result = 0;
    int64_t A1 = sS - x.t1S;
    if (A1 > 0) {
        if (x.t1D - e < A1) {
            // The delivery stops at the second threshold, where the sale factor is 1.0.
            drop -= 1.0f;
            return static_cast<int32_t>(x.t1D - e);
        }
        e += A1;
        sS -= A1;
        result = A1;
    }
    if (x.K - e >= 0) {
        if (x.K - e >= sS - x.mS) {
            drop -= 1.25f;
            return static_cast<int32_t>(result + (sS - x.mS));
        }
        result += x.K - e;
        sS -= x.K - e;
        e = x.K;
    }
    // The sum of both spans. What is left to share is split in their proportion, so destination
    // and source end equally far into their spans: with the numbers above, w is 165 and the source
    // keeps 185, both 35 of 50.
    int64_t divisor = static_cast<int64_t>(x.t1D) - x.K - x.mS + x.t1S;
    int64_t w = x.K;
    if (divisor != 0)
        w += static_cast<int32_t>((e - x.K + sS - x.mS) * (x.t1D - x.K) / divisor);
    if (w < e) {
        drop = 0.0f;
        return static_cast<int32_t>(result);
    }
    drop -= 1.4f - 0.4f * static_cast<float>(w - x.t0D) / spanD01;
    return static_cast<int32_t>(result + (w - e));
}

// Cuts a purchase down to the budget. On entry cost must be the price of amount; both are replaced
// by the values that fit.
void FitPurchaseToBudget(int good, int town, int32_t budget, int32_t& cost, int32_t& amount) {
    if (budget <= 0) {
        cost = amount = 0;
        return;
    }
    // The wanted amount already fits: nothing to cut.
    if (cost <= budget)
        return;
    int64_t package = GoodUnitSize(good);
    int64_t entryCost = cost;
    int64_t a = amount;
    int32_t c;
    do {
        // Each round shrinks the amount by budget / entryCost, which is below 1, so the loop ends.
        // Starting from 100 units at 1000 with a budget of 700 and packages of 10, it tries 70,
        // then 49 rounded down to 40.
        a = a * budget / entryCost;
        a -= a % package;
        if (a == 0) {
            cost = amount = 0;
            return;
        }
        c = g_PriceTable.GetPurchaseCost(good, town, static_cast<int32_t>(a));
    } while (c > budget);
    cost = c;
    // The proportional cut can go too far, because a smaller purchase is also cheaper per unit;
    // whole packages are added back while the cost stays under the budget.
    while (a + package <= amount) {
        int32_t next = g_PriceTable.GetPurchaseCost(good, town, static_cast<int32_t>(a + package));
        if (next >= budget)
            break;
        a += package;
        cost = next;
    }
    amount = static_cast<int32_t>(a);
}
