#pragma once
// The 22 bookkeeping sums of a trader, in record order. "Week" sums are settled by the weekly
// balance; the others run until the statistics history samples them (the debt is recomputed
// daily).
enum TraderAccount {
    ACC_OFFICE_WAGES_WEEK,
    ACC_OFFICE_WAGES_PERIOD,
    ACC_RENT_WEEK,
    ACC_RENT_PERIOD,
    ACC_SHIP_WAGES_WEEK,
    ACC_SHIP_WAGES_PERIOD,
    ACC_DEBT,
    ACC_SALES,
    ACC_PURCHASES,
    ACC_OFFICE_TAX_PERIOD,
    ACC_OFFICE_TAX_WEEK,
    ACC_REPAIR_COSTS,
    ACC_AUTO_SALES,
    ACC_AUTO_PURCHASES,
    ACC_OTHER_INCOME,
    ACC_OTHER_EXPENSES,
    ACC_BUILDING_COSTS,
    ACC_SHIPYARD_COSTS,
    ACC_SERVICE_PAY,
    ACC_WAREHOUSE_RENT_PERIOD,
    ACC_WAREHOUSE_RENT_WEEK,
    ACC_HOUSE_TAX_WEEK,
    kTraderAccountCount
};
