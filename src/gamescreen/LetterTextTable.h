/*
 * Numbers and looks up the game's letter texts by a single int index. The macro list pairs each
 * piece's name with its wording; expanded once here it yields the LetterPiece values, and expanded
 * again beside LetterText it yields the string array, so a name and its text cannot drift apart.
 * The constants divide the index space into three adjoining ranges, which LetterText tells apart,
 * and two inline wrappers check a class or kind number before turning it into an index. Texts come
 * back unformatted: whoever fills one must supply arguments in the order and of the types its
 * placeholders demand.
 */
#pragma once
// The texts of letters and the chronicle, in one table. Entries 0..3 are the letter class names,
// 4 + k the title of letter kind k (the letter store's ticker titles), and from 104 on the pieces
// that the composer joins into letter bodies and chronicle entries: format texts with "%s", "%u",
// "%i" and "%c" placeholders, or plain pieces. The names, towns, goods and ranks that fill them
// are the world's own lists.
#include <cstdint>

// Body pieces in table order (kind order), with their texts. One list, expanded for the
// enumeration and for the table itself.
// clang-format off
#define KV_LETTER_PIECES(X) \
    /* 0: a ship launched */ \
    X(LP_LAUNCHED, "The shipyard in %s has finished %s for you. The crew still has to be hired.") \
    /* 1: a repair */ \
    X(LP_REPAIRING, "The shipyard in %s is repairing %s. Its condition is now %u%c. The bill comes to %i\\C.") \
    /* 2: no repair */ \
    X(LP_NO_REPAIR_MONEY, "%s %s cannot be repaired: the shipyard management in %s found that you cannot pay the %i\\C it would cost.") \
    X(LP_NO_REPAIR_DAMAGE, "%s %s cannot be repaired: the shipyard in %s found no damage to mend.") \
    /* 3: construction completed */ \
    X(LP_BUILT_ON, "The construction work in %s was completed on %s.") \
    X(LP_BUILT_NEW, "\n%s %s is ready for your trading office.") \
    X(LP_BUILT_A_NEW, "A new") \
    /* 4, 5: captains */ \
    X(LP_CAPTAIN_ON_DUTY, "Captain %s %s has seen to the formalities in %s and taken command of the %s. He awaits your orders.") \
    X(LP_CAPTAIN_RETIRES, "Captain %s %s has hired a crew for you and is leaving %s on the %s, the ship he last commanded.") \
    /* 7: a ship's voyage */ \
    X(LP_SHIP_ANCHORED, "The %s anchored in %s today.") \
    X(LP_CONVOY_ANCHORED, "Your convoy led by the %s anchored in %s today.") \
    X(LP_VOYAGE_PROFIT, " The voyage brought a profit of %i\\C.") \
    X(LP_VOYAGE_LOSS, " The voyage ended with a loss of %i\\C.") \
    X(LP_VOYAGE_EVEN, " The voyage brought no profit.") \
    /* 10: charged */ \
    X(LP_CHARGED, ",\n\ntoday, you have been charged for the following reason:\n\n") \
    X(LP_REASON_INDECENT, "indecent behaviour") \
    X(LP_REASON_HERESY, "heresy") \
    X(LP_REASON_ROUND_WORLD, "saying that the world is round") \
    X(LP_CHARGE_EXAMINED, "\n\nThe charge will now be examined.") \
    /* 11: the league's conference day */ \
    X(LP_DIET, "On the conference day of the league in %s the town of %s, which has %s, was discussed in %s.") \
    X(LP_MISDEED_EXPORT_TAX, "imposed export tax on goods") \
    X(LP_MISDEED_WORKSHOP_TAX, "raised special tax for Hanseatic workshops") \
    X(LP_MISDEED_PIRATES, "been sent out bands of pirates against Hanseatic ships") \
    X(LP_DIET_BOYCOTT, "\n\nA boycott of %s was agreed by %u votes against %u.") \
    X(LP_DIET_NO_BOYCOTT, "\n\nThe motion for a boycott of %s was rejected by %u votes to %u.") \
    /* 17: the weekly bill */ \
    X(LP_BILL_HEAD, "Your expenses and income of the past week:\n\n") \
    X(LP_BILL_TAX, "Tax on offices and workshops: %i\\C\n") \
    X(LP_BILL_OFFICE_WAGES, "Wages of the office staff: %i\\C\n") \
    X(LP_BILL_WAREHOUSES, "Rent of extra warehouses: %i\\C\n") \
    X(LP_BILL_SAILORS, "Wages of the sailors: %i\\C\n") \
    X(LP_BILL_HOUSES, "Rent received for houses: %i\\C, less property tax of %i\\C\n") \
    /* 18: a loan falls due */ \
    X(LP_LOAN_DUE, "The loan of %u\\C that you took out on %u-%u-%u is now due in %s.") \
    X(LP_LOAN_DUE_WARNING, " Repay it within the next 10 days, or your property will be seized.") \
    /* 19: distraint */ \
    X(LP_SEIZE_WEALTH, "Your wealth of %i\\C in %s is to be seized.") \
    X(LP_SEIZE_GOODS, "Goods of yours in %s worth %i\\C are to be seized.") \
    X(LP_SEIZED_SHIP_GOODS, "Goods on your ship %s in %s worth %i\\C have been seized.") \
    X(LP_DEBT_OPEN, " Your debt has still not been repaid.") \
    /* 20: a shipyard order */ \
    X(LP_ORDER_KEPT, "Your order of %u-%u-%u for %s in %s cannot be cancelled: the ship is already on the slipway.") \
    X(LP_ORDER_CANCELLED, "Your order of %u-%u-%u for %s in %s has been cancelled. After a fee, %i\\C were repaid to you; the materials bought stay with the yard.") \
    /* 21, 22: burglary for a client */ \
    X(LP_BURGLARY_RICH, "The burglary at %s %s went extremely well. Your share is %u\\C, and %u\\B of goods were made unusable:") \
    X(LP_BURGLARY_NO_GOLD, "The burglary at %s %s went well, but there was no gold. %u\\B of goods were destroyed:") \
    X(LP_BURGLARY_SHARE, "The burglary at %s %s went well. Your share is %u\\C.\n\r\\f5_X") \
    X(LP_BURGLARY_NOTHING, "The burglary at %s %s went well, but there was nothing to be had.") \
    X(LP_BURGLARY_FAILED, "The burglary at %s %s failed. Nobody knows who sent us.\n\r\\f5_X") \
    /* 23, 24: travellers */ \
    X(LP_TRAVELLER_ASKS, "A traveller from %s asks you to take him on your ship %s by %u-%u to %s. He pays %u\\C for the passage.") \
    X(LP_TRAVELLER_THANKS, "The traveller from %s thanks you for the passage and pays the full %u\\C.") \
    X(LP_TRAVELLER_LATE, "The traveller from %s arrived too late and pays only %u\\C.") \
    X(LP_TRAVELLER_MISSED, "The traveller from %s waited in vain: you missed the appointment, and the %u\\C are lost.") \
    /* 25: indictment */ \
    X(LP_INDICT_TAVERN, ",\n\nyou were seen in the %s in the town of %s with lawless elements, making criminal plans.") \
    X(LP_INDICT_BOYCOTT, ",\n\nyou broke the boycott of %s; traders saw you do it.") \
    X(LP_INDICT_PIRATE_FLAG, ",\n\nyour ship %s was seen flying the pirate's flag.") \
    X(LP_INDICT_BURGLAR, ",\n\na scoundrel caught in %s breaking into the office of %s %s has named you as the one who sent him.") \
    X(LP_INDICT_PIRATE, ",\n\na captured pirate captain has named you as his accomplice.") \
    X(LP_INDICT_INVESTIGATED, "\n\nThe charge will be investigated.") \
    /* 26: a delivery order */ \
    X(LP_DELIVERY_BARRELS, "By %u-%u-%u you are to meet %s %s in the %s in %s and deliver %u\\B %s.") \
    X(LP_DELIVERY_LOADS, "By %u-%u-%u you are to meet %s %s in the %s in %s and deliver %u\\L %s.") \
    /* 27: a ship sank */ \
    X(LP_SANK_WITH_CAPTAIN, "A tragic loss: %s %s went down with %u sailors and her captain %s %s.") \
    X(LP_SANK, "A tragic loss: %s %s went down with %u sailors.") \
    X(LP_SANK_UNKNOWN, "A tragic loss: a ship of yours went down.") \
    /* 30, 31: offers between players */ \
    X(LP_OFFER_DEAR_MISS, "Dear Miss %s %s,%c%c%cI offer ") \
    X(LP_OFFER_DEAR_MR, "Dear Mr. %s %s,%c%c%cI offer ") \
    X(LP_OFFER_SIGNED, "Yours faithfully%c%c%c%s %s") \
    X(LP_TAKE_BACK, "Take back") \
    X(LP_ACCEPT_OFFER, "Accept offer") \
    X(LP_REJECT_OFFER, "Reject offer") \
    /* 32: the office was robbed */ \
    X(LP_OFFICE_ROBBED, "\\f1_Your trading office in %s has been broken into.") \
    X(LP_ROBBED_MONEY, " The burglar stole %u\\C.") \
    X(LP_ROBBED_GOODS, " %u\\B of goods were destroyed:") \
    /* 33: the marriage broker */ \
    X(LP_BROKER_MAN, "Dear Mr. %s,\n\nfor the small sum of %u\\C I shall arrange for you to meet a charming lady of good family.") \
    X(LP_BROKER_WOMAN, "Dear Miss %s %s,\n\nfor %u\\C I shall introduce you to a gentleman of good standing.") \
    X(LP_BROKER_ANSWER, "\n\nPlease let me have your answer within 14 days.\n\r%s %s") \
    /* 34: a marriage candidate */ \
    X(LP_SUITOR_LADY, "Dear Sir,\n\nthe lady I have in mind is %s %s from %s.\n\\c\\t%u_\n\\lShe gives you time until ") \
    X(LP_SUITOR_GENTLEMAN, "Dear Madam %s %s,\n\nthe gentleman I have in mind is %s %s from %s.\n\\c\\t%u_\n\\lHe gives you time until ") \
    X(LP_SUITOR_THINK, " to think about it.\n\r%s %s") \
    /* 36: a festival */ \
    X(LP_FEAST_PATHETIC, "Your festival was a pathetic affair: %u guests came to it in %s.") \
    X(LP_FEAST_MODERATE, "Your festival was a moderate success: %u guests came to it in %s.") \
    X(LP_FEAST_GOOD, "Your festival was relatively successful: %u guests came to it in %s.") \
    X(LP_FEAST_FANTASTIC, "Your festival was fantastic: %u guests came to it in %s.") \
    /* 37: the dowry */ \
    X(LP_DOWRY, "As your dowry you receive %s") \
    X(LP_DOWRY_LOADED, ", which is loaded with %u\\B goods.") \
    X(LP_DOWRY_AND, " and %s") \
    /* 38: a loan repaid */ \
    X(LP_LOAN_REPAID, "The loan of %u\\C that you gave on %u-%u-%u in %s has been repaid. The borrower sends his thanks.") \
    /* 39, 40: dividends */ \
    X(LP_COMPANY_FELL, "The company of %s %s fell in value by %i\\C.") \
    X(LP_NO_DIVIDEND, " There is no dividend for your %u shares.") \
    X(LP_COMPANY_ROSE, "The company of %s %s rose in value by %i\\C.") \
    X(LP_DIVIDEND, " Your dividend is %i\\C for your %u shares.") \
    X(LP_DIVIDEND_UNPAID, "Your company failed to pay a dividend of %i\\C. Repay the remaining debt of %i\\C within 20 days.") \
    /* 42: a pirate attack on a player (and the chronicle) */ \
    X(LP_PIRATE_BEATEN, "%s %s %s %s %s has beaten the feared pirate %s %s.") \
    X(LP_PIRATE_ONE_SHIP, "%s %s %s %s %s lost a ship to the pirate %s %s.") \
    X(LP_PIRATE_SHIPS, "%s %s %s %s %s lost %u ships to the pirate %s %s.") \
    /* 43: the broker was too late */ \
    X(LP_BROKER_LATE, "Your message reached me too late, I am afraid. I thank you for the %u\\C all the same.\n\r%s %s") \
    /* 44..46: auctions */ \
    X(LP_AUCTION_SIR, "\\lHonourable ") \
    X(LP_AUCTION_LADY, "\\lHonourable Lady ") \
    X(LP_AUCTION_IN, ",\n\nat the auction in the guildhall in ") \
    X(LP_AUCTION_SOLD, " we sold your ship ") \
    X(LP_AUCTION_PAID, ".\nThe sum has been paid to you, less a fee of ") \
    X(LP_AUCTION_OWN, ",\n\ncongratulations: you bought back your own ship ") \
    X(LP_AUCTION_PRICE, " for a price of %i\\C.") \
    X(LP_AUCTION_FEE, " The usual fee of %i") \
    X(LP_AUCTION_UNSOLD, ",\n\nno buyer was found for your ship ") \
    X(LP_AUCTION_IN_AFTER, " at the auction in the guildhall in ") \
    X(LP_AUCTION_AT_ANCHOR, ". She is back at anchor.") \
    /* 47: a town wall bill */ \
    X(LP_HONOURABLE, "Honourable %s %s") \
    X(LP_HONOURABLE_LADY_WIDE, "Honourable Lady  %s %s") \
    X(LP_WALL_DONE, ",\n\nthe new town wall is complete, and the Lord Mayor ") \
    X(LP_WALL_BILL, " has seen your building protected. You are billed %u\\C, payable within 20 days.\n\n\\rThe town of %s") \
    /* 48: captured by pirates */ \
    X(LP_HOW_THE_DEVIL, "How the devil are you?") \
    X(LP_PIRATE_GREETING, " %s %s,\n\nwe boarded ") \
    X(LP_PIRATE_SHARE, ". Your share of the load, the gold and the ship is ") \
    X(LP_PIRATE_SIGNED, "%i\\C.\n\\c\nCaptain pirate %s %s on ship %s") \
    /* 49, 50: convoys */ \
    X(LP_ESCORT_CONVOY, "The convoy escorted by your orlogship ") \
    X(LP_ESCORT_ARRIVED, " has arrived at its destination ") \
    X(LP_ESCORT_SHAPE, " in good shape. You receive a bonus of ") \
    X(LP_ESCORT_BONUS, "%i\\C for the safe escort.") \
    X(LP_CONVOY_ANCHORED_AT, " anchored at its destination at ") \
    X(LP_CONVOY_SUM, " today. The sum of ") \
    X(LP_CONVOY_TRANSFERRED, "%u\\C has been transferred to the convoy leader.") \
    /* 51: a wedding */ \
    X(LP_WEDDING_DATE, "%s %s will take place on %i-%i-%i.") \
    X(LP_WEDDING_GUESTS, " Please cater for the guests in your office in %s.") \
    /* 52: lost on an expedition */ \
    X(LP_EXPEDITION_LOST, "%s %s sank on the expedition to the South Seas on %u-%u-%u. Her records are lost.") \
    /* 54: wall compensation */ \
    X(LP_HONOURABLE_LADY, "Honourable lady %s %s") \
    X(LP_WALL_COMPENSATION, ",\n\nas Lord Mayor you paid for the town wall. We compensate you with %u\\C.\n\n\\rThe town of %s") \
    /* 55: a special tax */ \
    X(LP_TOWN_PLUNDERED, "\nour town was plundered. In order to rebuild ") \
    X(LP_SPECIAL_TAX, " raises a special tax. Your share is ") \
    X(LP_SPECIAL_TAX_DUE, "\\C, to be paid within 20 days.\n\n\\rThe town of ") \
    /* 59: a coward */ \
    X(LP_COWARD, ",\n\nyou let us down as harbour guard in our hour of need.") \
    /* 65: pirate hunting */ \
    X(LP_HUNT_ATTACK, ",\n\nthe attack on your ship ") \
    X(LP_HUNT_THREAT, " was an attempt at intimidation. The town of ") \
    X(LP_HUNT_LICENCE, " sent the pirate. The league authorises you to hunt them down and pays a bonus of 1000\\C for every pirate ship sunk.\n\n\\rThe town of ") \
    /* 66: the end of the hunt */ \
    X(LP_HUNT_OVER_HEAD, "\\cEnd of the pirate hunt\n\\l\n") \
    X(LP_HUNT_OVER, ",\n\nthanks to you the pirates no longer threaten %s. The league rewards you with %u\\C.\n\n\\rThe town of %s") \
    /* 67: plundered office */ \
    X(LP_OFFICE_PLUNDERED, "Your office in %s was plundered by an angry mob because of the league's boycott of %s.") \
    /* 72: ships for a boycott */ \
    X(LP_BOYCOTT_CONFERENCE, ",\n\nat the last conference in ") \
    X(LP_BOYCOTT_AGAINST, " the league agreed on a boycott against the town of ") \
    X(LP_BOYCOTT_GUARD, ". You are to guard the harbour of ") \
    X(LP_BOYCOTT_SHIPS, ". Have your ship ") \
    X(LP_BOYCOTT_READY, " ready at that harbour on ") \
    X(LP_BOYCOTT_BEGINS, ". The action begins on that day.\n\n\\rThe Hanse") \
    /* 73: the town guard */ \
    X(LP_GUARD_SHARE, ",\n\nyour share of the town guards' pay for last month, ") \
    X(LP_GUARD_COLLECTED, "\\C, has already been collected.\n\n\\rThe town of ") \
    /* 74: acquittal (openings by charge 0..7) */ \
    X(LP_ACQUIT_TAVERN, ",\n\nthe charges that you met in the ") \
    X(LP_ACQUIT_BOYCOTT, ",\n\nthe charge that you broke the boycott of ") \
    X(LP_ACQUIT_PIRATE_FLAG, ",\n\nthe charge that your ship flew the pirate's flag has been examined.") \
    X(LP_ACQUIT_BURGLAR, ",\n\nthe charge that you sent a burglar to ") \
    X(LP_ACQUIT_PIRATE, ",\n\nthe charge made by a captured pirate captain has been examined.") \
    X(LP_ACQUIT_INDECENT, ",\n\nthe charge of indecent behaviour is ") \
    X(LP_ACQUIT_HERESY, ",\n\nthe charge of heresy is ") \
    X(LP_ACQUIT_ROUND_WORLD, ",\n\nthe charge that you called the world round is ") \
    X(LP_ACQUIT_NO_EVIDENCE, " is not tenable: the evidence has disappeared.") \
    X(LP_ACQUIT_DROPPED, "\n\nThe charges are dropped, and your reputation is flawless again.") \
    X(LP_ACQUIT_RESTORED, "not tenable. The charge was therefore dropped and your good reputation restored.") \
    /* 75: conviction (openings by charge 0..7) */ \
    X(LP_CONVICT_TAVERN, ",\n\nit has been proven that you met in the ") \
    X(LP_CONVICT_BOYCOTT, ",\n\nit has been proven that you broke the boycott of ") \
    X(LP_CONVICT_PIRATE_FLAG, ",\n\nit has been proven that your ship flew the pirate's flag.") \
    X(LP_CONVICT_BURGLAR, ",\n\nit has been proven that you and ") \
    X(LP_CONVICT_PIRATE, ",\n\nit has been proven that you sailed with a pirate captain.") \
    X(LP_CONVICT_INDECENT, ",\n\nyou were charged with indecent behaviour.") \
    X(LP_CONVICT_HERESY, ",\n\nyou were charged with heresy.") \
    X(LP_CONVICT_ROUND_WORLD, ",\n\nyou were charged with saying that the world is round.") \
    X(LP_CONVICT_CONTACT, ": your contact with law-breakers is confirmed.") \
    X(LP_CONVICT_PROVEN, " The case is proven.") \
    X(LP_CONVICT_SENTENCE, "\n\nYou are sentenced to show remorse and to pay a fine of ") \
    X(LP_CONVICT_FINE, "%u\\C, which is to be paid within 20 days to the lender.") \
    /* 76: absent from a boycott */ \
    X(LP_BOYCOTT_ABSENT, "You were asked to place a ship for the boycott of %s. Without it the league could not act against %s, and your standing suffers for it.\n\n\\rThe Hanse") \
    /* 77..82: captains */ \
    X(LP_CAPTAIN_WAGE, "%u\\C. His experience justifies the wage.") \
    X(LP_CAPTAIN_NOT_INTERESTED, ",\n\nI am not interested in your offer.\n\nGreetings,\n\\r") \
    X(LP_CAPTAIN_TOO_POOR, ",\n\nyou have not nearly enough money to woo a captain of my rank.\n\n\\r") \
    X(LP_CAPTAIN_LEAVING, ",\n\nI am leaving your service on the ") \
    X(LP_CAPTAIN_COMPETITOR, " to sail for a competitor.\n\n\\r") \
    X(LP_CAPTAIN_ACCEPTS, ",\n\nI accept your offer. I await you in the ") \
    X(LP_CAPTAIN_REGARDS, ".\n\nWith nautical regards,\n\\r") \
    X(LP_CAPTAIN_TIRED, ",\n\nI am tired of life at sea. As soon as my ") \
    X(LP_CAPTAIN_SIGN_OFF, " reaches port, I shall sign off.\n\n\\r") \
    X(LP_CAPTAIN_AGE, ",\n\nthe weight of my age tells. I shall retire at the next port.\n\n\\r") \
    X(LP_CAPTAIN_SIGNED, "%s %s,\nCaptain of the %s") \
    X(LP_NAME_PAIR, "%s %s") \
    /* 90, 91: supplies for a town */ \
    X(LP_SUPPLIES_DELIVERED, ",\n\nyou delivered the supplies of ") \
    X(LP_AMOUNT_BARRELS, "%u\\B %s") \
    X(LP_AMOUNT_LOADS, "%u\\L %s") \
    X(LP_SUPPLIES_THANKS, " in good time, for which we thank you.") \
    X(LP_SUPPLIES_BONUS, " The agreed bonus of ") \
    X(LP_SUPPLIES_PAID, "\\C has been paid to you.") \
    X(LP_SUPPLIES_SIGNED, "\n\nYours faithfully,\n\\rthe town council of ") \
    X(LP_SUPPLIES_RELIED, ",\n\nwe relied on your supplies of ") \
    X(LP_SUPPLIES_DISAPPOINTED, ". You have disappointed us.\n\n\\rThe town council of ") \
    /* 92: a boycott ended */ \
    X(LP_BOYCOTT_OVER, ",\n\nthe boycott against ") \
    X(LP_BOYCOTT_THANKS, " We thank you for placing your ship ") \
    X(LP_BOYCOTT_UNSCATHED, "; she has returned unscathed.") \
    /* 93: a ship bought at auction */ \
    X(LP_AUCTION_BOUGHT, " you have auctioned for %u\\C %s %s from %s %s.") \
    /* 94: reputation */ \
    X(LP_RESPECT, "Your respect in ") \
    X(LP_RESPECT_NOT_RICH, " would suffice for the next rank, but you are not yet wealthy enough.") \
    /* 96, 97: office building */ \
    X(LP_OFFICE_READY, "Your trading office in %s is ready for use.\n\n\\rThe Board of Works") \
    X(LP_OFFICE_EXTENDED, "The capacity of your office in %s has been extended to %u\\L.\n\n\\rThe Board of Works") \
    /* 98: the business value */ \
    X(LP_BUSINESS_ROSE, "The value of your business rose by ") \
    /* chronicle: 6 promotion */ \
    X(LP_THE_WOMAN, "The") \
    X(LP_THE_MAN, "The") \
    X(LP_PROMOTED_WOMAN, "%s %s %s %s has been given the new title of %s in her home town of %s.") \
    X(LP_PROMOTED_MAN, "%s %s %s %s has been given the new title of %s in his home town of %s.") \
    /* chronicle: 11 conference day */ \
    X(LP_CHRONICLE_DIET, "The towns of the league met for their conference day and discussed the conduct of %s.") \
    /* chronicle: 12 guild */ \
    X(LP_GUILD_ENTRY, "%s %s %s %s %s registered today in the guild of %s.") \
    /* chronicle: 13 office */ \
    X(LP_OFFICE_OPENED_WOMAN, "The %s %s %s %s opened in %s her trading office number %u.") \
    X(LP_OFFICE_OPENED_MAN, "The %s %s %s %s opened in %s his trading office number %u.") \
    /* chronicle: 14 move */ \
    X(LP_FAMILY_COMPANY, "Family %s establishes a company in their hometown %s.") \
    X(LP_MOVE_WOMAN, "The %s %s %s %s is leaving her hometown %s and moving to %s.") \
    X(LP_MOVE_MAN, "The %s %s %s %s is leaving his hometown %s and moving to %s.") \
    /* chronicle: 28 discovery */ \
    X(LP_FOUND_TRIBE, "%s %s %s %s %s found a friendly tribe of natives in the new world.") \
    X(LP_FOUND_HARBOUR, "%s %s %s %s %s found a place for trans-shipment in the far South.") \
    /* chronicle: 35 wedding */ \
    X(LP_WEDDING_NEWS, "There was a high society wedding in %s today. Mr %s %s from %s got married to the %u year old bride %s %s from %s.") \
    /* chronicle: 53 famine */ \
    X(LP_FAMINE_HOPE, ". The whole region hopes for grain.") \
    /* chronicle: 54 wall */ \
    X(LP_WALL_COMPLETE, "The extension of the town wall of %s is now complete") \
    /* chronicle: 56 end of a siege */ \
    X(LP_SIEGE_REPELLED, "The siege of %s ended after %u days: the enemy was beaten back.") \
    X(LP_SIEGE_TREASURY, "The siege of %s ended after %u days: the enemy broke through, plundered the treasury, carried off %i\\C and destroyed %u buildings.") \
    X(LP_SIEGE_BANK, "The siege of %s ended after %u days: the enemy plundered the bank and carried off %i\\C.") \
    /* chronicle: 57 pirates at a town */ \
    X(LP_PIRATES_THWARTED, "was thwarted with the help from the %s %s %s %s.") \
    X(LP_PIRATES_FORTIFIED, "failed at the harbour fortification.") \
    /* chronicle: 58 a town plundered */ \
    X(LP_PIRATES_PLUNDERED, "Pirates plundered %s and carried off %i\\C.") \
    X(LP_OUTRIGGER_FAILED, " The outrigger, the %s %s %s %s, failed to protect the town.") \
    /* chronicle: 83 siege */ \
    X(LP_UNDER_SIEGE, "%s has been under siege by %u mercenaries since daybreak.") \
    /* chronicle: 85 election */ \
    X(LP_MAYOR_ELECTED, "The Lord Mayor's election took place in %s today. %s %s was elected by %i from %i votes.") \
    /* chronicle: 86 new world */ \
    X(LP_NEW_WORLD, "After a long expedition %s %s %s %s %s discovered the new world.") \
    /* chronicle: 87 chair of the league */ \
    X(LP_CHAIRMAN, "The %s %s %s %s of %s was elected the new Chairman of the league at the conference in %s.") \
    X(LP_CHAIRWOMAN, "The %s %s %s %s of %s was elected the new Chairwoman of the league at the conference in %s.") \
    /* chronicle: 88, 89 */ \
    X(LP_BLACK_DEATH, "The black death has broken out in %s.") \
    /* short fixed pieces, headings and salutations */ \
    X(LP_A_CONVOY, "a convoy") \
    X(LP_A_SHIP, "a %s") \
    X(LP_THE_SHIP_CAPITAL, "The %s") \
    X(LP_THE_SHIP, "the %s") \
    X(LP_CENTRED_BREAK, "\n\n\\c") \
    X(LP_HONOURED, "\\lHonoured ") \
    X(LP_ACQUIT_TAVERN_TOWN, "%s in the town of %s in contact with law-breakers, are not tenable.") \
    X(LP_ACQUIT_NOT_PROVED, "%s cannot be sufficiently proved.") \
    X(LP_TAVERN_IN_TOWN, "%s in the town of %s") \
    X(LP_TOWN_STOP, "%s.") \
    X(LP_HAVE_INCITED, "%s %s have incited.") \
    X(LP_SIGNED_BELOW, "\n\\r\n%s %s") \
    X(LP_XXX, "XXX") \
    X(LP_AUCTION_HEAD, "\\cAuction in ") \
    X(LP_AUCTION_SOLD_FOR, "%s for %u\\C to %s %s") \
    X(LP_AUCTION_SERVICES, "%u\\C for our services.") \
    X(LP_CURRENCY_STOP, "\\C.") \
    X(LP_WALL_HEAD, "\\cExtend the town wall\n\\l\n") \
    X(LP_OF_THE_MERCHANT, " of the merchant ") \
    X(LP_OF_THE_MATRON, " of the matron ") \
    X(LP_CONVOY_OF, "\\dThe convoy of %s %s %s") \
    X(LP_CONGRATULATIONS, "Congratulations!\n\\l\nYour wedding with ") \
    X(LP_WALL_EXTENDED_HEAD, "\\cTown wall extended\n\\l\n") \
    X(LP_SPECIAL_TAX_HEAD, "\\cRaise special taxes\n\n\\l") \
    X(LP_SALUTATION, "%s%s %s,") \
    X(LP_HONOURABLE_SPACE, "Honourable ") \
    X(LP_COWARD_HEAD, "\\cCoward %s %s") \
    X(LP_HUNT_HEAD, "\\cKeep pirates away from %s\n\\l\n") \
    X(LP_SHIP_NEAR, "%s near %s") \
    X(LP_PLUNDER_HEAD, "\\cPlundering in %s.\n\\l\n") \
    X(LP_BOYCOTT_HEAD, "\\cPlace ship for boycott\n\\l\n") \
    X(LP_HONOURABLE_BARE, "Honourable") \
    X(LP_SHIP_OR_SHIP, "%s or %s") \
    X(LP_GUARDS_HEAD, "\\cPayment of the town guards\n\\l\n") \
    X(LP_LORD_MAYOR, "\\dHonourable Lord Mayor") \
    X(LP_LORD_MAYORESS, "\\dHonourable Lord Mayoress") \
    X(LP_BOYCOTT_OF_HEAD, "\\cBoycott of %s\n\n\\l\\d") \
    X(LP_EXPERIENCE_HEAD, "\\cCaptain has gained experience\n\n\\l\\dThe captain %s %s, who currently commands the %s, demands a daily wage of ") \
    X(LP_ABLE_BUSINESS_MAN, "\\lAble business man %s %s") \
    X(LP_MISER, "\\lMiser %s %s") \
    X(LP_AUSPICIOUS, "\\lAuspicious %s %s") \
    X(LP_TAVERN_IN, "%s in %s") \
    X(LP_CHARITABLE, "\\lCharitable ") \
    X(LP_ALTHOUGH_FAVOURABLY, "\\lAlthough favourably ") \
    X(LP_DEAR_SIR, "Dear Sir ") \
    X(LP_DEAR_MADAM, "Dear Madam ") \
    X(LP_DEAR_NAME, "Dear %s %s") \
    X(LP_BOYCOTT_CONCLUDED, "%s was successfully concluded today.") \
    X(LP_THE_HANSE, "\n\nThe Hanse") \
    X(LP_TODAY_IN, "Today in %s") \
    X(LP_THREE_MONTHS, "%i\\C in the past three months. ") \
    X(LP_LENDER_OWNS, "The lender, who owns ") \
    X(LP_HOLDER_OWNS, "%s %s, who owns ") \
    X(LP_SHARES_DIVIDEND, "%u shares of your busi_ness, thus re_ceives %i\\C as a dividend.") \
    X(LP_HEADER_PLACE, "%s,  ") \
    X(LP_HEADER_DATE, "%u-%u-%u\n\n\\l") \
    X(LP_FAMINE, "Severe famine in the town %s") \
    X(LP_PIRATE_ATTACK_ON, "The pirate attack on %s ") \
    X(LP_CHRONICLE_HEAD, "\\c\\f2_chronic of %u-%u-%u\n\\l") \
    X(LP_CHRONICLE_DATE, "\\c\\f3_%u-%u-%u") \
    X(LP_GREAT_FIRE, "A great fire is spreading through %s.")
// clang-format on

enum LetterPiece : uint16_t {
    // Holds the number just below the first piece, so that the implicit increment gives
    // LP_LAUNCHED 104, LP_REPAIRING 105, LP_NO_REPAIR_MONEY 106 and so on. It is not a piece
    // itself: passed to LetterText, 103 falls in the title range and asks for the title of kind
    // 99. Raising it to 104 would make LP_LAUNCHED 105, and LetterText would then read array slot
    // 1 for it, the repair text; each other name would be off by one too. The static_assert beside
    // the array stops such a build.
    LP_FIRST_PIECE = 103,
// Keeps only the name of each X(name, text) pair and adds the comma that separates enumerators;
// the text is dropped here and picked up by the matching macro in the source file. Commas inside
// the quoted texts do not split the macro arguments. The whole list is one logical line, so each
// entry but the last must end in a backslash, and notes between entries have to be block comments:
// a line comment would run on through the continued lines and swallow the entries after it.
#define KV_LETTER_PIECE_ENUM(name, text) name,
    // Values follow list order, so inserting a piece moves the numbers of those after it; code
    // using the names follows on recompiling, a stored or literal number does not. The acquittal
    // and conviction openings each form an unbroken run of eight by charge: LP_ACQUIT_TAVERN + 3
    // is LP_ACQUIT_BURGLAR, and LP_CONVICT_TAVERN + 3 is LP_CONVICT_BURGLAR. A new piece inside a
    // run would break that correspondence. Sibling texts may take different arguments:
    // LP_BURGLARY_RICH wants two strings and two numbers, LP_BURGLARY_NO_GOLD two strings and one
    // number, so a changed placeholder needs a matching change where the piece is filled in.
    KV_LETTER_PIECES(KV_LETTER_PIECE_ENUM)
#undef KV_LETTER_PIECE_ENUM
        LP_END
};

// Serves both as the size of the class name array and as the end of the first index range. Raising
// it to 5 without a fifth name would leave a null pointer in the last slot, which LetterText would
// hand out unchecked. It would also cover index 4, the title of kind 0, because LetterText tests
// the class range first. More names than this count do not compile. A new class therefore means
// moving the title and piece bases along with it.
constexpr int kLetterClassNameCount = 4;
// Equals the class name count, so titles start right behind the last class name with neither gap
// nor overlap. LetterKindTitle adds this base and LetterText subtracts it again before asking the
// letter store: kind 27 travels as index 31 and arrives as 27. Both directions use the constant,
// so they stay in step when it changes, but the piece base has to move by the same amount to keep
// room for 100 kinds.
constexpr int kLetterTitleBase = 4;
// Leaves exactly 100 title slots, 4 to 103, for kinds 0 to 99, and has to stay one above
// LP_FIRST_PIECE. LetterText subtracts it to get the array slot: LP_NO_REPAIR_MONEY is 106, so it
// reads slot 2, the third text. Making room for more kinds means changing three places together:
// this base, the 103 in the enumeration and the limit of 100 in LetterKindTitle. Beyond 256 kinds
// the cast to uint8_t in LetterText would wrap as well.
constexpr int kLetterPieceBase = 104;
// One past the last valid index, not the number of pieces: it includes the 104 entries in front of
// them. It follows LP_END, so it grows by itself when a piece is added to the list. The last
// readable entry is LP_GREAT_FIRE at LP_END - 1, while LP_END itself gives "". Subtracting the
// piece base from it gives the length of the piece array.
constexpr int kLetterTextCount = LP_END;

// Entry i of the table; "" for an index outside it.
const char* LetterText(int index);
// The name of a letter class 0..3; "" for others.
inline const char* LetterClassName(int letterClass) {
    // The upper limit is what matters here. LetterText gives "" for a negative index anyway, but
    // class 4 would pass as a valid index and return the title of letter kind 0. Class 3 gives
    // "Trade information", class 4 gives "". The class number needs no offset because this range
    // begins at index 0.
    return letterClass >= 0 && letterClass < kLetterClassNameCount ? LetterText(letterClass) : "";
}
// The title of a kind; "" for kinds 100 and above.
inline const char* LetterKindTitle(int kind) {
    // Both limits are tested before the base is added, because a bad kind would otherwise land in
    // a neighbouring range and return a real but unrelated text. Kind -1 would become index 3,
    // "Trade information", and kind 100 would become 104, the ship launch text with its %s
    // placeholders still unfilled. Kind 99 becomes 103, the last title slot. A kind within the
    // limits can still give "" when the letter store has no title for it, so an empty result does
    // not prove that the kind was out of range.
    return kind >= 0 && kind < 100 ? LetterText(kLetterTitleBase + kind) : "";
}
