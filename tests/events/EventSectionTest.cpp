// The event queue's save section: byte-equal round trips, mission registers, and sections that
// must be refused without touching the queue already loaded.
#include <functional>

#include "EventFixture.h"
#include "common/ByteIO.h"

namespace {

// A section image built field by field, so a test can damage any part of it.
struct Image {
    // The defaults are the section of an empty queue: no due record, and a free head equal to the
    // capacity of 0.
    uint16_t head = kNone16;
    uint16_t freeHead = 0;
    uint16_t capacity = 0;
    std::vector<EventRecord> records;
    std::vector<uint32_t> registers;

    // Writes the fields as they stand, without making them agree: capacity may differ from the
    // number of records, which is what some cases need. A record takes 24 bytes: 4 for the due
    // tick, 2 each for link and type, 16 of payload.
    std::vector<uint8_t> Bytes() const {
        ByteWriter w;
        w.U16(head);
        w.U16(freeHead);
        w.U16(capacity);
        for (const EventRecord& r : records) {
            w.U32(r.m_due);
            w.U16(r.m_next);
            w.U16(r.m_type);
            w.Bytes(r.m_payload, sizeof r.m_payload);
        }
        for (uint32_t v : registers)
            w.U32(v);
        return w.Buffer();
    }
};

// One block: a control record (0) then a mission record with two registers (1) on the due
// list, the other 126 on the free list.
Image SoundImage() {
    Image image;
    image.head = 0;
    image.freeHead = 2;
    image.capacity = 128;
    image.records.resize(128);
    // Record 127 gets the link 128, equal to the capacity, and that ends the free list. Records 0
    // and 1 are overwritten afterwards.
    for (uint16_t i = 0; i < 128; ++i)
        image.records[i].m_next = static_cast<uint16_t>(i + 1);
    image.records[0] = {10, 1, EREIGNIS_CONTROL, {}};
    image.records[1] = {20, kNone16, EREIGNIS_MISSION, {}};
    // The count in the payload has to match the two words in registers, since the section holds no
    // separate length for them.
    image.records[1].SetU16(kMissionRegisterCountAt, 2);
    image.registers = {7, 8};
    return image;
}

// Checks GetSaveSize against the bytes really written on each use, so all the tests below cover it
// too.
std::vector<uint8_t> SaveQueue(const CEventQueue& queue) {
    ByteWriter w;
    queue.Save(w);
    EXPECT_EQ(w.Buffer().size(), queue.GetSaveSize());
    return w.Buffer();
}

using EventSectionTest = EventTest;

TEST_F(EventSectionTest, AnEmptyQueueIsSixBytes) {
    const std::vector<uint8_t> bytes = SaveQueue(g_EventQueue);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0xFF, 0xFF, 0, 0, 0, 0}));
    // Gives the queue a record, so that Load has something to replace: the capacity must fall back
    // to 0.
    Add(5, EREIGNIS_CONTROL);
    ByteReader in(bytes);
    ASSERT_TRUE(g_EventQueue.Load(in));
    EXPECT_EQ(in.Pos(), 6u);
    EXPECT_EQ(g_EventQueue.GetCapacity(), 0);
    EXPECT_EQ(g_EventQueue.m_head, kNone16);
    EXPECT_EQ(g_EventQueue.m_freeHead, 0);
}

TEST_F(EventSectionTest, MissionRecordsRoundTripWithTheirRegisters) {
    const uint16_t none = Add(10, EREIGNIS_MISSION);
    // A mission with no registers adds nothing to the section and must still have none after
    // loading, so GetRegisters gives null for it.
    ASSERT_TRUE(g_EventQueue.AllocateRegisters(none, 0));
    const uint16_t three = Add(20, EREIGNIS_MISSION);
    ASSERT_TRUE(g_EventQueue.AllocateRegisters(three, 3));
    *g_EventQueue.GetRegisters(three) = {1, 0x80000000u, 0xDEADBEEFu};
    g_EventQueue.GetRecord(three)->SetU16(kMissionNumberAt, 4);
    g_EventQueue.GetRecord(three)->SetU8(kMissionLetterAt, 2);
    // Due between the two missions, so the due list runs in another order than the records were
    // added.
    Add(15, EREIGNIS_CONTROL);
    const std::vector<uint8_t> bytes = SaveQueue(g_EventQueue);
    // The header's 6 bytes, one block of 128 records, and 3 registers of 4 bytes.
    ASSERT_EQ(bytes.size(), 6u + 24 * 128 + 12);

    CEventQueue loaded;
    ByteReader in(bytes);
    ASSERT_TRUE(loaded.Load(in));
    EXPECT_EQ(in.Pos(), bytes.size());
    EXPECT_EQ(loaded.GetRegisters(none), nullptr);
    ASSERT_NE(loaded.GetRegisters(three), nullptr);
    EXPECT_EQ(*loaded.GetRegisters(three), (std::vector<uint32_t>{1, 0x80000000u, 0xDEADBEEFu}));
    // Saving again also compares what is not checked one by one: the links, the mission number and
    // the letter.
    EXPECT_EQ(SaveQueue(loaded), bytes);
}

TEST_F(EventSectionTest, UnsoundSectionsAreRefusedAndChangeNothing) {
    struct Case {
        const char* what;
        std::function<void(Image&)> damage;
        size_t cut;  // bytes taken off the end
    };
    // Each damage should break one rule and leave the rest sound. Cut to 100 records, the free
    // list still ends properly, because record 99 links to 100, the new capacity. The header case
    // removes 3082 of 3086 bytes and leaves 4 of the 6.
    const Case cases[] = {
        {"sound", [](Image&) {}, 0},
        {"capacity not a whole block",
         [](Image& i) {
             i.capacity = 100;
             i.records.resize(100);
         },
         0},
        {"capacity past the records", [](Image& i) { i.capacity = 256; }, 0},
        {"registers cut short", [](Image&) {}, 1},
        {"cut inside the header", [](Image&) {}, 2 + 24 * 128 + 8},
        {"type 46", [](Image& i) { i.records[5].m_type = 46; }, 0},
        {"type 0x8000 on the due list", [](Image& i) { i.records[0].m_type = 0x8000; }, 0},
        {"due list in a circle", [](Image& i) { i.records[1].m_next = 0; }, 0},
        {"due list runs into the free list", [](Image& i) { i.records[1].m_next = 2; }, 0},
        {"a record on neither list", [](Image& i) { i.records[0].m_next = kNone16; }, 0},
        {"free list in a circle", [](Image& i) { i.records[127].m_next = 2; }, 0},
        {"free head inside the due list", [](Image& i) { i.freeHead = 1; }, 0},
        {"more registers than bytes", [](Image& i) { i.records[1].SetU16(kMissionRegisterCountAt, 0xFFFF); },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(g_EventQueue.ScheduleStartEvents(1000, 9));
        // Taken anew in each round, because the sound case leaves its image in the global queue.
        const std::vector<uint8_t> before = SaveQueue(g_EventQueue);
        Image image = SoundImage();
        c.damage(image);
        std::vector<uint8_t> bytes = image.Bytes();
        bytes.resize(bytes.size() - c.cut);
        ByteReader in(bytes);
        std::string error;
        // The undamaged image must load; otherwise the refusals below would prove nothing about
        // the damage.
        const bool sound = std::string(c.what) == "sound";
        EXPECT_EQ(g_EventQueue.Load(in, &error), sound);
        if (sound)
            continue;
        EXPECT_TRUE(in.Failed());
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(SaveQueue(g_EventQueue), before);
    }
}

TEST_F(EventSectionTest, RecordsOfTypesNothingSchedulesAreFreedOnLoad) {
    Image image = SoundImage();
    // With no mission record left, the section may carry no registers, so they are cleared as
    // well.
    image.records[1].m_type = EREIGNIS_CONTROL;
    image.registers.clear();
    image.head = 2;  // 2 (type 11) -> 0 (control) -> 3 (type 40) -> 1 (control) -> 4 (type 41)
    image.freeHead = 5;
    // The three records to be freed stand at the head, in the middle and at the end of the due
    // list, so unlinking is tried in each place.
    image.records[2] = {1, 0, EREIGNIS_SCHIFFNEUBAU, {}};
    image.records[0].m_next = 3;
    image.records[3] = {15, 1, EREIGNIS_KAPITAEN_ABWERBEN, {}};
    image.records[1].m_next = 4;
    image.records[4] = {30, kNone16, EREIGNIS_KAPITAEN_FREIGEBEN, {}};
    const std::vector<uint8_t> bytes = image.Bytes();
    ByteReader in(bytes);
    ASSERT_TRUE(g_EventQueue.Load(in));
    EXPECT_EQ(DueList(), (std::vector<uint16_t>{0, 1}));
    for (uint16_t i : {2, 3, 4})
        EXPECT_EQ(g_EventQueue.m_records[i].m_type, kEventTypeFree);
    // One message reports all three records together.
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(m_messages[0].find("3 record"), std::string::npos);
    // The lists still hold every record once: the queue saves and loads again.
    const std::vector<uint8_t> again = SaveQueue(g_EventQueue);
    ByteReader in2(again);
    EXPECT_TRUE(CEventQueue().Load(in2));
}

}  // namespace
