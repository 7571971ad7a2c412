// Goods entering an office's warehouse with their average purchase price.
#include "world/Kontor.h"

void CKontor::AddStockAtUnitPrice(int good, int32_t amount, float unitPrice) {
    if (amount < 1)
        return;
    int32_t& stock = m_goods.m_stock[good];
    float& average = m_averagePrice[good];
    // An empty store drops its old average. Otherwise both lots are weighted by quantity: 10 held
    // at 5 plus 30 bought at 9 give (270 + 50) / 40 = 8.
    if (stock <= 0)
        average = unitPrice;
    else
        average = (static_cast<float>(amount) * unitPrice + average * static_cast<float>(stock)) /
                  static_cast<float>(amount + stock);
    stock += amount;
}

void CKontor::AddStockAtTotalCost(int good, int32_t amount, int32_t totalCost) {
    int32_t& stock = m_goods.m_stock[good];
    float& average = m_averagePrice[good];
    // The count before the delivery is kept because the average must weight only the old goods,
    // while stock already includes the new ones.
    const int32_t old = stock;
    stock += amount;
    if (stock > 0)
        average = (static_cast<float>(totalCost) + static_cast<float>(old) * average) / static_cast<float>(stock);
}
