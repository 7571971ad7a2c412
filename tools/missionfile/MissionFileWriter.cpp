/*
 * Builds a mission program in memory and turns it into the bytes of a mission file. Labels and
 * texts get ids from their place in a growing vector, so statements can name them before the
 * layout is known. Encode resolves those ids: it measures everything first, then writes header,
 * statements and texts, and ends with the offset table. Jumps are stored as statement indices,
 * texts as file offsets. The write functions put the image on disk, and the fixture mission uses
 * the builder from labels to final statement.
 */
#include "MissionFileWriter.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

uint32_t MissionProgram::NewLabel() {
    m_labels.push_back(-1);
    return static_cast<uint32_t>(m_labels.size() - 1);
}

// Stores the index the next statement will get, so call it right before the Op it should lead to.
// A second call moves the label. An unknown id is ignored here; Encode fails if a jump still names
// it.
void MissionProgram::Bind(uint32_t label) {
    if (label < m_labels.size())
        m_labels[label] = static_cast<int32_t>(m_statements.size());
}

uint32_t MissionProgram::Here() {
    const uint32_t label = NewLabel();
    Bind(label);
    return label;
}

uint32_t MissionProgram::AddText(const std::string& text) {
    std::vector<uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    return AddTextBytes(bytes);
}

uint32_t MissionProgram::AddTextBytes(const std::vector<uint8_t>& bytes) {
    m_texts.push_back(bytes);
    return static_cast<uint32_t>(m_texts.size() - 1);
}

uint16_t MissionProgram::Op(uint8_t opcode, const std::vector<MissionOperand>& operands) {
    m_statements.push_back({opcode, operands});
    return static_cast<uint16_t>(m_statements.size() - 1);
}

namespace {
// Low byte first: 0x1234 becomes 34 12. Bits above the lowest 16 are dropped, so a larger value
// has to be checked or split before the call.
void PutU16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}
// Has to agree with the bytes Encode writes for each kind, since the statement and text offsets
// rest on these sizes. Literal and Text share the default.
uint32_t OperandSize(MissionOperand::Kind kind) {
    switch (kind) {
    case MissionOperand::Kind::Byte: return 1;
    case MissionOperand::Kind::Target: return 2;
    default: return 4;
    }
}
}  // namespace

bool MissionProgram::Encode(std::vector<uint8_t>& image, std::string* error) const {
    auto fail = [error](const std::string& why) {
        if (error)
            *error = why;
        return false;
    };
    // Statements from offset 8 (behind the header and the reserved word), then the texts.
    std::vector<uint32_t> statementAt;
    // Sizing pass: a statement can name a text that lies behind it, so text offsets must be known
    // before writing starts. A first statement with one register and one target takes 1 + 1 + 2 =
    // 4 bytes, which puts the next at 12.
    uint32_t at = 8;
    for (const Statement& s : m_statements) {
        statementAt.push_back(at);
        at += 1;
        for (const MissionOperand& o : s.operands)
            at += OperandSize(o.kind);
    }
    std::vector<uint32_t> textAt;
    for (const std::vector<uint8_t>& t : m_texts) {
        textAt.push_back(at);
        at += static_cast<uint32_t>(t.size());
    }
    // The area begins behind the 4-byte header and is rounded up to whole units: a lone two-byte
    // statement ends at 10, giving (10 - 4 + 3) / 4 = 2. The count must fit the header's 16-bit
    // field.
    const uint32_t units = (at - 4 + 3) / 4;
    if (units > 0xFFFF)
        return fail("the statement area passes 65,535 units");

    // A failure after this point leaves a partly filled image, so callers must go by the result.
    image.clear();
    PutU16(image, units);
    PutU16(image, m_registers);
    PutU32(image, 0);
    for (const Statement& s : m_statements) {
        image.push_back(s.opcode);
        for (const MissionOperand& o : s.operands) {
            switch (o.kind) {
            case MissionOperand::Kind::Byte: image.push_back(static_cast<uint8_t>(o.value)); break;
            case MissionOperand::Kind::Literal: PutU32(image, static_cast<uint32_t>(o.value)); break;
            case MissionOperand::Kind::Target:
                if (o.value < 0 || static_cast<size_t>(o.value) >= m_labels.size())
                    return fail("a jump names an unknown label");
                if (m_labels[static_cast<size_t>(o.value)] < 0)
                    return fail("a jump names a label never placed");
                // The statement index goes in, not an offset; the table at the end maps the index
                // to its place.
                PutU16(image, static_cast<uint32_t>(m_labels[static_cast<size_t>(o.value)]));
                break;
            case MissionOperand::Kind::Text:
                if (o.value < 0 || static_cast<size_t>(o.value) >= textAt.size())
                    return fail("a statement names an unknown text");
                PutU32(image, textAt[static_cast<size_t>(o.value)]);
                break;
            }
        }
    }
    for (const std::vector<uint8_t>& t : m_texts)
        image.insert(image.end(), t.begin(), t.end());
    // Zero padding puts the table at exactly 4 + 4 * units, which is offset 12 for 2 units.
    image.resize(4 + 4 * static_cast<size_t>(units), 0);
    for (uint32_t offset : statementAt)
        PutU32(image, offset);
    return true;
}

std::string MissionFileName(uint16_t number, char letter) {
    char name[32];
    // Number 1 with letter s gives missions/000001_s.kvm. A uint16_t has at most five digits, so
    // the buffer is large enough.
    std::snprintf(name, sizeof name, "missions/%06u_%c.kvm", static_cast<unsigned>(number), letter);
    return name;
}

bool WriteMissionImage(const std::vector<uint8_t>& image, const std::string& folder, uint16_t number,
                       char letter, std::string* error) {
    namespace fs = std::filesystem;
    // Taking the error code keeps create_directories from throwing. It is not examined, because a
    // missing folder makes the open below fail.
    std::error_code ec;
    fs::create_directories(fs::path(folder) / "missions", ec);
    const fs::path path = fs::path(folder) / MissionFileName(number, letter);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    if (!out) {
        if (error)
            *error = "cannot write " + path.string();
        return false;
    }
    return true;
}

bool WriteMissionFile(const MissionProgram& program, const std::string& folder, uint16_t number, char letter,
                      std::string* error) {
    std::vector<uint8_t> image;
    return program.Encode(image, error) && WriteMissionImage(image, folder, number, letter, error);
}

MissionProgram MakeFixtureMission() {
    // Registers: 0 first delay, 1 payment, 2 wait, 3 repeat days, 4 player, 5 letter, 6 home
    // town, 7 today, 8 trader count, 9 a day, 10 no ship.
    MissionProgram p(11);
    // Made up front so that jumps can name places further down; Encode needs each one bound by the
    // time it runs.
    const uint32_t start = p.NewLabel();
    const uint32_t write = p.NewLabel();
    const uint32_t later = p.NewLabel();
    const uint32_t after = p.NewLabel();
    p.SetRegister(0, FixtureMission::kFirstDelayTicks);
    p.SetRegister(1, FixtureMission::kPayment);
    p.SetRegister(2, FixtureMission::kWaitTicks);
    p.SetRegister(3, FixtureMission::kRepeatDays);
    p.SetRegister(9, 256);
    p.SetRegister(10, -1);
    p.Wait(0, start);
    // Without a local player yet (the game's first steps) it looks again a day later.
    p.Bind(start);
    p.Op(8, {Reg(4)});
    p.Op(40, {Reg(10), Reg(8)});
    // Both targets lie ahead: later becomes statement 10, the wait just below, and write becomes
    // statement 11.
    p.Op(23, {Reg(4), Reg(8), p.Target(write), p.Target(later)});
    p.Bind(later);
    p.Wait(9, start);
    p.Bind(write);
    p.Op(7, {Reg(4), Reg(6)});
    p.Op(5, {Reg(7)});
    // Built as raw bytes because a zero sits in the middle of the text. AddTextBytes adds no
    // terminator, so the last push_back supplies it. The bytes 4, 6, 1 and 7 match register
    // numbers listed above; keep them in step when registers are renumbered.
    std::vector<uint8_t> text;
    auto add = [&text](const std::string& s) { text.insert(text.end(), s.begin(), s.end()); };
    add("A gift of the council");
    text.push_back(0);
    add("%1");
    text.push_back(4);
    add("trader, the council of %t");
    text.push_back(6);
    add(" sends you %B");
    text.push_back(1);
    add(" coins on %D");
    text.push_back(7);
    add(".");
    text.push_back(0);
    const uint32_t letter = p.AddTextBytes(text);
    p.Op(247, {Lit8(0), Reg(6), Lit8(1), Reg(1), Reg(4), Reg(5), Lit8(0), Lit8(0), p.Text(letter)});
    p.Op(248, {Reg(4), Reg(1)});
    p.Wait(2, after);
    p.Bind(after);
    p.Repeat(3);
    return p;
}
