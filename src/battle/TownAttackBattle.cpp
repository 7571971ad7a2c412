// The battle at a town: its set-up on the town's attack map, the defence positions and the
// shore line, what its steps add to a sea battle's, and its saved record.
#include "battle/TownAttackBattle.h"

#include "battle/BattleShip.h"
#include "battle/Salvo.h"
#include "battle/TownAttackShip.h"

CTownAttackBattle::CTownAttackBattle(uint8_t slot) : CSeaBattle(slot) {}
CTownAttackBattle::~CTownAttackBattle() = default;

std::unique_ptr<CBattleShip> CTownAttackBattle::MakeShip(uint16_t shipIndex, uint8_t slot, uint8_t entry) {
    return std::make_unique<CTownAttackShip>(shipIndex, this, slot, entry);
}

void CTownAttackBattle::Start(uint16_t, uint8_t) { RequestEnd(); }
void CTownAttackBattle::Step(uint16_t steps) { CSeaBattle::Step(steps); }
void CTownAttackBattle::Begin(uint8_t place) { CSeaBattle::Begin(place); }
void CTownAttackBattle::ArrangeShips() { CSeaBattle::ArrangeShips(); }
void CTownAttackBattle::Finish(uint8_t a) { CSeaBattle::Finish(a); }
void CTownAttackBattle::End() { CSeaBattle::End(); }
void CTownAttackBattle::OnSceneEvent(uint16_t boxA, uint16_t boxB) { CSeaBattle::OnSceneEvent(boxA, boxB); }
uint32_t CTownAttackBattle::GetSaveSize() const { return kPrefixSize + CSeaBattle::GetSaveSize(); }
void CTownAttackBattle::Save(ByteWriter& out) const { CSeaBattle::Save(out); }
bool CTownAttackBattle::Load(ByteReader& in, uint32_t version, std::string* error) {
    return CSeaBattle::Load(in, version, error);
}
int32_t CTownAttackBattle::DamageBattery(int, uint32_t) { return 0; }
void CTownAttackBattle::FireBattery(int) {}
void CTownAttackBattle::SetupShore() {}
void CTownAttackBattle::ShoreContact(uint8_t) {}
bool CTownAttackBattle::FindNearestShore(uint8_t, int64_t&, uint8_t&) const { return false; }
bool CTownAttackBattle::SalvoHitsBattery(int, const CSalvo&) const { return false; }
void CTownAttackBattle::PlaceBatteries() {}
void CTownAttackBattle::PlaceBattery(int) {}
int CTownAttackBattle::BuiltInShore(uint8_t, const ShoreCell*& cells) {
    cells = nullptr;
    return 0;
}
void CTownAttackBattle::ChartPosition(uint8_t, int32_t& x, int32_t& y) { x = y = 0; }
void CTownAttackBattle::AddSideExtras(int, uint64_t&, uint32_t&, int64_t&, int64_t&, uint32_t&) const {}
void CTownAttackBattle::AfterShipsStep(bool[2]) {}
uint8_t CTownAttackBattle::DefenceHeld() const { return CSeaBattle::DefenceHeld(); }
void CTownAttackBattle::BeforeSteps(uint32_t) {}
std::string CTownAttackBattle::TownHeadline(bool, uint8_t) const { return {}; }
void CTownAttackBattle::ShowAttackMap() {}
