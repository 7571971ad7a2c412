#pragma once
// The town view's figures by u16 id (id 0 is never used), the prototypes that own the loaded
// figure files' kinds, and the clock of the last update (its elapsed milliseconds drive the
// kinds' movement). The owner learns of every figure to be removed through OnRemove.
#include <cstdint>
#include <memory>
#include <vector>

class CCreature;

class CCreatureRegistry {
public:
    CCreatureRegistry();
    // Deletes every figure and prototype without asking the owner (it is gone by then).
    virtual ~CCreatureRegistry();
    CCreatureRegistry(const CCreatureRegistry&) = delete;
    CCreatureRegistry& operator=(const CCreatureRegistry&) = delete;

    // The lowest id from 1 with an empty entry, else the table length (1 for an empty table);
    // 0 when the table is full to the last id.
    uint16_t FreeId() const;
    // Takes the figure under the id (the registry owns it from here): an id at or beyond the
    // length grows the table to id + 20 entries. An id already taken loses its figure first.
    // False (figure deleted) for id 0 or a null figure.
    bool Add(CCreature* figure, uint16_t id);
    // The figure's OnRemove, then it is deleted and its entry cleared.
    void Remove(uint16_t id);
    // Every figure: with callOnRemove the owner is told first (OnRemove), then it is removed.
    void RemoveAll(bool callOnRemove);
    // A figure kept only to own its kind's loaded file.
    void AddPrototype(CCreature* prototype);
    // Once per frame: every figure's Tick with its shadow pending again; a figure whose Tick
    // ends is handed to OnRemove and removed. Nothing while the game clock stands still.
    void Update();
    // The prototypes unload their kinds, the figure textures are freed, every figure is removed
    // (with OnRemove); the clock restarts.
    void Clear();
    // The owner's part: a figure is to go (it removes it with Remove).
    virtual void OnRemove(CCreature* figure) = 0;

    // The figure of an id; null for an empty entry or an id beyond the table.
    CCreature* Get(uint32_t id) const { return id < m_table.size() ? m_table[id].get() : nullptr; }
    uint32_t GetLength() const { return static_cast<uint32_t>(m_table.size()); }
    uint16_t GetHighestId() const { return m_highest; }
    uint32_t GetCount() const;
    size_t GetPrototypeCount() const { return m_prototypes.size(); }
    CCreature* GetPrototype(size_t i) const {
        return i < m_prototypes.size() ? m_prototypes[i].get() : nullptr;
    }
    uint32_t GetLastTime() const { return m_lastTime; }
    // Milliseconds between the last two updates.
    uint32_t GetElapsed() const { return m_elapsed; }

private:
    // Takes the entry's figure out of the table, for deletion by the caller.
    std::unique_ptr<CCreature> Take(uint16_t id);
    void LowerHighest();

    std::vector<std::unique_ptr<CCreature>> m_table;
    uint16_t m_highest = 0;
    std::vector<std::unique_ptr<CCreature>> m_prototypes;
    uint32_t m_lastTime = 0;
    uint32_t m_elapsed = 1;
};
