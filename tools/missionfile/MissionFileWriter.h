#pragma once
// Mission files of our own: a program of statements (an opcode byte and its operands), labels
// that jumps name, and texts that statements name by file offset. The writer lays them out as
// the game reads them: the header (statement area size in 4-byte units, register count), the
// statement area (four reserved bytes, the statements, the texts, zero padding) and the table
// of statement offsets, and writes the file under the game's name into a game folder.
#include <cstdint>
#include <string>
#include <vector>

// One operand of a statement.
struct MissionOperand {
    enum class Kind : uint8_t {
        Byte,     // one byte: a register or a literal byte
        Target,   // two bytes: the program position of a label
        Literal,  // four bytes: a 32-bit literal
        Text,     // four bytes: the file offset of a text of the program
    };
    Kind kind = Kind::Byte;
    int64_t value = 0;  // byte, label, literal or text id
};

// Operands by what they stand for.
inline MissionOperand Reg(uint8_t r) { return {MissionOperand::Kind::Byte, r}; }
inline MissionOperand Lit8(uint8_t b) { return {MissionOperand::Kind::Byte, b}; }
inline MissionOperand Lit32(int32_t v) { return {MissionOperand::Kind::Literal, v}; }

class MissionProgram {
public:
    explicit MissionProgram(uint16_t registers) : m_registers(registers) {}

    // A label not yet placed; Bind places it at the next statement.
    uint32_t NewLabel();
    void Bind(uint32_t label);
    // A label placed at the next statement.
    uint32_t Here();
    MissionOperand Target(uint32_t label) const { return {MissionOperand::Kind::Target, label}; }

    // A text of the program (its terminator is added); the id names it in Text operands.
    uint32_t AddText(const std::string& text);
    // Raw bytes placed among the texts (for texts with embedded bytes: escapes, answers).
    uint32_t AddTextBytes(const std::vector<uint8_t>& bytes);
    MissionOperand Text(uint32_t id) const { return {MissionOperand::Kind::Text, id}; }

    // A statement; its program position.
    uint16_t Op(uint8_t opcode, const std::vector<MissionOperand>& operands = {});

    // The set-up: register := literal (opcode 10), then its stop form.
    uint16_t SetRegister(uint8_t r, int32_t value) { return Op(10, {Reg(r), Lit32(value)}); }
    // Stop forms: wait until the tick in r (0); wait the ticks in r, then go on at the label
    // (253); repeat after the days in r (254); end (255).
    uint16_t WaitUntil(uint8_t r) { return Op(0, {Reg(r)}); }
    uint16_t Wait(uint8_t r, uint32_t label) { return Op(253, {Reg(r), Target(label)}); }
    uint16_t Repeat(uint8_t r) { return Op(254, {Reg(r)}); }
    uint16_t End() { return Op(255); }

    uint16_t StatementCount() const { return static_cast<uint16_t>(m_statements.size()); }

    // The file image; false (with the reason) when a label is unplaced, a text or label id is
    // unknown, or the statement area passes 65,535 units.
    bool Encode(std::vector<uint8_t>& image, std::string* error) const;

private:
    struct Statement {
        uint8_t opcode;
        std::vector<MissionOperand> operands;
    };
    uint16_t m_registers;
    std::vector<Statement> m_statements;
    std::vector<int32_t> m_labels;  // program position, -1 unplaced
    std::vector<std::vector<uint8_t>> m_texts;
};

// "missions/NNNNNN_c.kvm": the number with six digits, the letter.
std::string MissionFileName(uint16_t number, char letter);
// Writes the image as the mission of that number and letter into the game folder (its
// "missions" folder is made when missing).
bool WriteMissionImage(const std::vector<uint8_t>& image, const std::string& folder, uint16_t number,
                       char letter, std::string* error);
bool WriteMissionFile(const MissionProgram& program, const std::string& folder, uint16_t number, char letter,
                      std::string* error);

// The fixture free-play mission the driver runs (letter "s", number 1): on a tick near the
// game's start it writes the local player a letter, pays a sum, waits some days and repeats.
// Its figures are named here so the driver and the tests expect the same.
struct FixtureMission {
    static constexpr uint16_t kNumber = 1;
    static constexpr char kLetter = 's';
    static constexpr int32_t kFirstDelayTicks = 10 * 256;  // after the game's start
    static constexpr int32_t kPayment = 1000;
    static constexpr int32_t kWaitTicks = 20 * 256;
    static constexpr int32_t kRepeatDays = 30;
};
MissionProgram MakeFixtureMission();
