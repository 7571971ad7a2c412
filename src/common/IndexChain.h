#pragma once
// One walk over a chain of pool records linked by 16-bit indexes: the offices of a town or of a
// trader, an office's businesses, a trader's ships, a convoy's members, lots, free lists.
// The walk ends at the first index outside the pool and after as many records as the pool
// holds, so a cycle or a bad index in a damaged chain can neither loop nor read outside the
// pool. The next index is read when the walk arrives at a record, before the caller sees it,
// so the caller may unlink or free the record it is given.
//
//     for (uint16_t k : IndexChain(first, pool.size(), [&](uint16_t i) { return pool[i].m_next; }))
#include <cstdint>
#include <iterator>

template <class NextOf> class IndexChain {
public:
    IndexChain(uint32_t first, uint32_t poolSize, NextOf nextOf)
        : m_first(first), m_poolSize(poolSize), m_nextOf(nextOf) {}

    class Iterator {
    public:
        Iterator(const IndexChain* chain, uint32_t index) : m_chain(chain) { Arrive(index); }
        uint16_t operator*() const { return static_cast<uint16_t>(m_index); }
        Iterator& operator++() {
            Arrive(m_next);
            return *this;
        }
        bool operator==(std::default_sentinel_t) const { return m_ended; }

    private:
        void Arrive(uint32_t index) {
            m_ended = index >= m_chain->m_poolSize || m_steps >= m_chain->m_poolSize;
            if (m_ended)
                return;
            ++m_steps;
            m_index = index;
            m_next = m_chain->m_nextOf(static_cast<uint16_t>(index));
        }

        const IndexChain* m_chain;
        uint32_t m_index = 0;
        uint32_t m_next = 0;
        uint32_t m_steps = 0;
        bool m_ended = true;
    };

    Iterator begin() const { return Iterator(this, m_first); }
    std::default_sentinel_t end() const { return {}; }

    // Whether the chain reaches an index outside the pool, rather than running in a circle.
    // A loader checks this: the walk above would stop a circle, but silently.
    bool Ends() const {
        uint32_t index = m_first;
        for (uint32_t steps = 0; index < m_poolSize && steps < m_poolSize; ++steps)
            index = m_nextOf(static_cast<uint16_t>(index));
        return index >= m_poolSize;
    }

private:
    uint32_t m_first;
    uint32_t m_poolSize;
    NextOf m_nextOf;
};

// The link that holds the first index of the chain for which pred is true: the head itself
// or the link field of the record before it. Null when no record of the chain matches. With
// the link a caller unlinks the record (*link = its next) or inserts before it.
template <class LinkOf, class Pred>
uint16_t* FindChainLink(uint16_t& head, uint32_t poolSize, LinkOf linkOf, Pred pred) {
    uint16_t* link = &head;
    for (uint16_t index :
         IndexChain(head, poolSize, [&linkOf](uint16_t i) -> uint16_t { return linkOf(i); })) {
        if (pred(index))
            return link;
        link = &linkOf(index);
    }
    return nullptr;
}
